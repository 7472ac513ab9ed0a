// The headless audio layer: scripted drivers, the real mixer advanced by the virtual clock.
#include "platform/headless/audio.h"

#include <algorithm>

namespace platform::headless {

// The clock is handed on to playback_, so the pace of mixing follows whatever this function
// returns.
HeadlessAudio::HeadlessAudio(std::function<int64_t()> clock, std::vector<std::string> drivers,
                             bool openal_available)
    : MixerAudio(kRate),
      playback_(std::move(clock)),
      drivers_(std::move(drivers)),
      openal_available_(openal_available) {}

std::vector<std::string> HeadlessAudio::AudioDrivers() { return drivers_; }

bool HeadlessAudio::AudioDriverExists(const std::string& name) {
  return std::find(drivers_.begin(), drivers_.end(), name) != drivers_.end();
}

bool HeadlessAudio::SetAudioDriver(const std::string& name) {
  if (!AudioDriverExists(name)) return false;
  driver_ = name;
  return true;
}

bool HeadlessAudio::EnableOpenALAudio() {
  // Counted even when the answer is false, so refused attempts show up too.
  ++openal_enable_calls_;
  return openal_available_;
}

int HeadlessAudio::LoadSound(const std::string& path) {
  int sound = MixerAudio::LoadSound(path);
  // A result of 0 gets no entry, so SoundPath answers "" for it.
  if (sound != 0) sound_paths_[sound] = path;
  return sound;
}

void HeadlessAudio::FreeSound(int sound) {
  MixerAudio::FreeSound(sound);
  sound_paths_.erase(sound);
}

int HeadlessAudio::AllocChannel() {
  // This counts calls, whatever the base class then answers.
  ++channels_allocated_;
  return MixerAudio::AllocChannel();
}

std::optional<ChannelInfo> HeadlessAudio::ChannelState(int channel) {
  // The mixer is brought up to the clock's present time before it is read; otherwise the state
  // would date from the last catch-up.
  CatchUp();
  return mixer().Inspect(channel);
}

void HeadlessAudio::RecordOutput(std::vector<float>* out) {
  // Output due before this call is mixed first, so it doesn't land in `out`, which must stay alive
  // until recording stops.
  CatchUp();
  playback_.RecordTo(out);
}

std::string HeadlessAudio::SoundPath(int sound) const {
  auto it = sound_paths_.find(sound);
  return it == sound_paths_.end() ? std::string() : it->second;
}

}  // namespace platform::headless

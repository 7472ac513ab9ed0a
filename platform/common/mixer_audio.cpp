// Forwards the audio interface's sound and channel calls to the mixer.
#include "platform/common/mixer_audio.h"

#include <algorithm>
#include <new>

namespace platform {

int MixerAudio::LoadSound(const std::string& path) {
  try {
    return mixer_.AddSound(LoadSoundFile(path, &failure_));
  } catch (const std::bad_alloc&) {
    failure_ = {false, "out of memory"};
    return 0;
  }
}

void MixerAudio::FreeSound(int sound) {
  CatchUp();
  mixer_.FreeSound(sound);
}

int MixerAudio::AllocChannel() {
  CatchUp();
  return mixer_.AllocChannel();
}

void MixerAudio::CueSound(int sound, int channel) {
  CatchUp();
  mixer_.Cue(sound, channel);
}

void MixerAudio::ResumeChannel(int channel) {
  CatchUp();
  mixer_.Resume(channel);
}

void MixerAudio::StopChannel(int channel) {
  CatchUp();
  mixer_.Stop(channel);
}

bool MixerAudio::ChannelPlaying(int channel) {
  CatchUp();
  return mixer_.Playing(channel);
}

void MixerAudio::SetChannelVolume(int channel, float volume) {
  CatchUp();
  mixer_.SetVolume(channel, volume);
}

void MixerAudio::SetChannelPan(int channel, float pan) {
  CatchUp();
  mixer_.SetPan(channel, pan);
}

void MixerAudio::SetChannelRate(int channel, float rate) {
  CatchUp();
  mixer_.SetRate(channel, rate);
}

void MixerAudio::SetChannelDucking(int channel, bool ducks) {
  CatchUp();
  mixer_.SetDucking(channel, ducks);
}

void SilentPlayback::Restart(const Mixer& mixer) {
  started_ = true;
  origin_ms_ = clock_();
  rate_ = mixer.device_rate();
  frames_done_ = 0;
}

void SilentPlayback::CatchUp(Mixer& mixer) {
  int64_t now = clock_();
  // A clock that went back, or a new output rate, starts a new count.
  if (!started_ || now < origin_ms_ || rate_ != mixer.device_rate()) {
    Restart(mixer);
    return;
  }
  int64_t due = (now - origin_ms_) * rate_ / 1000;
  if (record_) {
    // In slices, so that a long stretch of time never needs a frame count beyond an int.
    constexpr int64_t kSlice = 1 << 16;
    for (int64_t done = frames_done_; done < due; done += kSlice) {
      const int n = static_cast<int>(std::min(kSlice, due - done));
      const size_t at = record_->size();
      record_->resize(at + 2 * static_cast<size_t>(n));
      mixer.Mix(record_->data() + at, n);
    }
  } else {
    mixer.Skip(due - frames_done_);
  }
  frames_done_ = due;
}

}  // namespace platform

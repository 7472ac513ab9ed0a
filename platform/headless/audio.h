// The headless audio layer: silent, but it runs the real mixer against the virtual clock, so
// channels start, play for their sound's real length and end as they would on a device.
// Tests script the driver list and read back every channel's state.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/common/mixer_audio.h"

namespace platform::headless {

class HeadlessAudio : public MixerAudio {
 public:
  // `clock` gives the virtual milliseconds. `drivers` is the list AudioDrivers() offers;
  // `openal_available` is what EnableOpenALAudio() answers.
  explicit HeadlessAudio(std::function<int64_t()> clock,
                         std::vector<std::string> drivers = {"dummy"},
                         bool openal_available = false);

  std::vector<std::string> AudioDrivers() override;
  bool AudioDriverExists(const std::string& name) override;
  // True for a listed name, which then becomes driver(); an unknown name changes nothing.
  bool SetAudioDriver(const std::string& name) override;
  bool EnableOpenALAudio() override;

  int LoadSound(const std::string& path) override;
  void FreeSound(int sound) override;
  int AllocChannel() override;

  // --- For tests ---
  // The channel's state at the current virtual time; nothing for a handle never given out.
  std::optional<ChannelInfo> ChannelState(int channel);
  // AllocChannel() calls so far.
  int channels_allocated() const { return channels_allocated_; }
  // Sounds loaded and not freed.
  int sounds_loaded() const { return mixer().sound_count(); }
  // The file a sound handle was loaded from; "" for none.
  std::string SoundPath(int sound) const;
  // The driver last set successfully; "" while none.
  const std::string& driver() const { return driver_; }
  int openal_enable_calls() const { return openal_enable_calls_; }
  // From now on the mixer's output is appended to `out` (stereo frames at 44.1 kHz) as the
  // clock moves on, as a device would play it; nullptr stops recording.
  void RecordOutput(std::vector<float>* out);

 protected:
  void CatchUp() override { playback_.CatchUp(mixer()); }

 private:
  static constexpr int kRate = 44100;

  SilentPlayback playback_;
  std::vector<std::string> drivers_;
  bool openal_available_;
  std::string driver_;
  int openal_enable_calls_ = 0;
  int channels_allocated_ = 0;
  std::unordered_map<int, std::string> sound_paths_;
};

}  // namespace platform::headless

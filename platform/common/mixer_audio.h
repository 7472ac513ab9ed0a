// The sound and channel half of the audio interface, over our mixer. The back-ends add the
// drivers and decide what moves the mixer on: a device thread, or a clock when silent.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/common/mixer.h"

namespace platform {

class MixerAudio : public Audio {
 public:
  int LoadSound(const std::string& path) override;
  const Failure& LastFailure() const override { return failure_; }
  void FreeSound(int sound) override;
  int AllocChannel() override;
  void CueSound(int sound, int channel) override;
  void ResumeChannel(int channel) override;
  void StopChannel(int channel) override;
  // A cued channel that was not resumed yet counts as playing (see Mixer::Playing).
  bool ChannelPlaying(int channel) override;
  void SetChannelVolume(int channel, float volume) override;
  void SetChannelPan(int channel, float pan) override;
  void SetChannelRate(int channel, float rate) override;
  void SetChannelDucking(int channel, bool ducks) override;
  size_t SampleBytes() const { return mixer_.SampleBytes(); }

 protected:
  explicit MixerAudio(int device_rate) : mixer_(device_rate) {}
  // Runs before every sound and channel call, so that state changes land at the right time.
  virtual void CatchUp() {}
  Mixer& mixer() { return mixer_; }
  const Mixer& mixer() const { return mixer_; }

 private:
  Mixer mixer_;
  Failure failure_;
};

// Plays a mixer into nowhere by a millisecond clock, so that without a device sounds still
// end after their real length. Skipping costs a few operations per channel, not per frame.
class SilentPlayback {
 public:
  explicit SilentPlayback(std::function<int64_t()> clock) : clock_(std::move(clock)) {}
  // Counts from now on: what passed before is not played.
  void Restart(const Mixer& mixer);
  void CatchUp(Mixer& mixer);
  // While `out` is set, the time that passes is mixed and appended to it (stereo frames,
  // left and right) instead of skipped; nullptr goes back to skipping.
  void RecordTo(std::vector<float>* out) { record_ = out; }

 private:
  std::function<int64_t()> clock_;
  bool started_ = false;
  int64_t origin_ms_ = 0;
  int rate_ = 0;
  int64_t frames_done_ = 0;
  std::vector<float>* record_ = nullptr;
};

}  // namespace platform

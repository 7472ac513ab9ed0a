// Our software mixer, shared by the real and the headless audio back-ends: sounds held as
// float samples, channels that play them with volume, pan and rate, and a stereo float
// output with a limiter instead of hard clipping.
//
// Thread safety: every call locks one mutex, so the device thread may call Mix() while
// the game calls the rest. Mix() never allocates.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/common/sound_decode.h"

namespace platform {

// What a channel is doing, for the back-ends' inspection.
struct ChannelInfo {
  int sound = 0;  // the sound last cued; 0 when none or freed
  float volume = 1;
  float pan = 0;
  float rate = 1;
  bool ducks = false;     // turns the other channels down while it plays
  bool paused = false;    // cued and not yet resumed
  bool sounding = false;  // resumed and not yet stopped or at the end
};

class Mixer {
 public:
  // Channels kept at once. Beyond this, allocating takes over the channel that has been
  // idle longest; the game forgets most of its channels (the music allocates one per note).
  static constexpr int kMaxChannels = 1024;

  explicit Mixer(int device_rate = 44100);
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;
  ~Mixer();

  // Output frames per second; a change applies from the next Mix().
  void SetDeviceRate(int rate);
  int device_rate() const;

  // A sound handle (never 0), or 0 for an empty sound.
  int AddSound(DecodedSound sound);
  // Bytes of samples held by the loaded sounds.
  size_t SampleBytes() const;
  // Stops the channels playing it first, so no channel is ever left pointing at it.
  void FreeSound(int sound);

  // Channel handles count up from 1 and are not handed out twice.
  int AllocChannel();
  // Puts `sound` on `channel` from its start, paused. An unknown sound leaves the channel
  // idle. A channel handle that was taken over comes back with default volume, pan and rate.
  void Cue(int sound, int channel);
  // Starts a cued channel; a stopped or finished channel stays silent.
  void Resume(int channel);
  void Stop(int channel);
  // True while the channel holds a sound that is still to be heard: cued (paused) or
  // playing. The game only asks in order to cut a channel before reusing it, and a cued
  // channel is just as much in use. Stopping a cued channel makes it false.
  bool Playing(int channel) const;
  // Clamped to their ranges; NaN is ignored. Changes apply from the next mixed frame.
  void SetVolume(int channel, float volume);  // 0..1
  // Pan is a linear balance: at 0 both sides play at full volume (a centred effect is as
  // loud as the game asked), and moving toward one side fades the other linearly, so -1 is
  // left only and 1 right only. Stereo sounds keep their own left and right.
  void SetPan(int channel, float pan);        // -1..1
  // Rate 2 plays an octave up, twice as fast; rates above 0 are kept within 1/64..64. At
  // rate 0 (or below) a sound does not move, so a playing channel ends at once.
  void SetRate(int channel, float rate);
  // While a ducking channel plays, the channels that don't duck (the music) are turned down
  // by kDuckDecibels, eased in over a few milliseconds and out over kDuckRelease seconds, so
  // an effect is heard over the music without the music's level changing between effects.
  void SetDucking(int channel, bool ducks);
  static constexpr float kDuckDecibels = 7;
  static constexpr double kDuckAttack = 0.005, kDuckRelease = 0.15;

  std::optional<ChannelInfo> Inspect(int channel) const;
  int sound_count() const;

  // Writes `frames` stereo frames (left, right) to `out`, playing every started channel.
  void Mix(float* out, int frames);
  // Moves every started channel on by `frames` without producing output, exactly as Mix()
  // would (silent back-ends use it so sounds end on time).
  void Skip(int64_t frames);

 private:
  struct Sound;
  struct Channel;

  Channel* Find(int handle);
  const Channel* Find(int handle) const;
  Channel& TakeSlot();
  uint64_t Step(const Channel& c) const;
  void MixChannel(Channel& c, float* out, int frames);
  void Limit(float* out, int frames);
  void AddDucked(float* out, const float* bus, int frames, bool ducking);

  mutable std::mutex mutex_;
  int device_rate_;
  std::unordered_map<int, std::unique_ptr<Sound>> sounds_;
  std::vector<Channel> channels_;
  std::unordered_map<int, size_t> slot_of_;  // channel handle -> index in channels_
  int next_sound_ = 1;
  int next_channel_ = 1;
  uint64_t clock_ = 0;       // counts channel uses, to find the one idle longest
  float limiter_gain_ = 1;   // current gain reduction of the output limiter
  float duck_gain_ = 1;      // current gain of the channels that don't duck
  std::vector<float> bus_;   // one chunk of those channels, mixed apart to be ducked
};

}  // namespace platform

// The audio layer: drivers by name, sounds decoded from WAV and OGG, and channels with
// rate, pan and volume, mixed by our own software mixer.
#pragma once
#include <string>
#include <vector>

#include "platform/failure.h"

namespace platform {

class Audio {
 public:
  virtual ~Audio() = default;

  // Names of the drivers the system offers, in its order.
  virtual std::vector<std::string> AudioDrivers() = 0;
  virtual bool AudioDriverExists(const std::string& name) = 0;
  // Opens the audio device on that driver; false when it cannot (the game stays silent).
  virtual bool SetAudioDriver(const std::string& name) = 0;
  // Kept for drivers that need enabling first; true when such drivers can be used.
  virtual bool EnableOpenALAudio() = 0;

  // A WAV or OGG Vorbis file; 0 when missing or damaged, and then LastFailure() says why.
  virtual int LoadSound(const std::string& path) = 0;
  virtual const Failure& LastFailure() const = 0;
  virtual void FreeSound(int sound) = 0;

  // A new channel handle (never 0).
  virtual int AllocChannel() = 0;
  // Puts `sound` on `channel` from its start, paused.
  virtual void CueSound(int sound, int channel) = 0;
  virtual void ResumeChannel(int channel) = 0;
  virtual void StopChannel(int channel) = 0;
  virtual bool ChannelPlaying(int channel) = 0;
  virtual void SetChannelVolume(int channel, float volume) = 0;  // 0 to 1
  virtual void SetChannelPan(int channel, float pan) = 0;        // -1 left to 1 right
  virtual void SetChannelRate(int channel, float rate) = 0;      // 1 = normal pitch
  // A ducking channel turns the others (the music) down a few decibels while it plays.
  virtual void SetChannelDucking(int channel, bool ducks) = 0;
};

}  // namespace platform

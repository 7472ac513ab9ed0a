// The real audio layer: SDL's audio drivers and device, fed by our mixer from SDL's audio
// thread. Without a working device the game stays playable and silent: channels are then
// played into nowhere by the wall clock, so they still end on time.
#pragma once
#include <SDL.h>

#include <string>
#include <vector>

#include "platform/common/mixer_audio.h"

namespace platform::sdl {

class SdlAudio : public MixerAudio {
 public:
  SdlAudio();
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // SDL's drivers in its order of preference, less the one that writes to a file.
  std::vector<std::string> AudioDrivers() override;
  bool AudioDriverExists(const std::string& name) override;
  // Starts SDL's audio on that driver and opens the default device; on failure the game
  // stays silent and the previous device, if any, is gone.
  bool SetAudioDriver(const std::string& name) override;
  // We have no OpenAL drivers.
  bool EnableOpenALAudio() override { return false; }

 protected:
  void CatchUp() override;

 private:
  static void Fill(void* self, Uint8* stream, int len);
  void Close();

  SilentPlayback silent_;
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
};

}  // namespace platform::sdl

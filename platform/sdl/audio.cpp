// SDL audio: driver list and selection, the device and its callback.
#include "platform/sdl/audio.h"

#include <algorithm>

namespace platform::sdl {
namespace {

constexpr int kRate = 48000;
constexpr int kBufferFrames = 1024;  // about 21 ms: short enough for effects, safe from gaps

// SDL's "disk" driver writes the sound to a file in the working folder instead of playing
// it; nobody choosing a driver in the options wants that. Its "dummy" driver stays: an
// honest silent choice, and one that runs the device thread on any machine.
bool Offered(const char* name) { return name && std::string(name) != "disk"; }

}  // namespace

SdlAudio::SdlAudio()
    : MixerAudio(kRate), silent_([] { return static_cast<int64_t>(SDL_GetTicks64()); }) {}

SdlAudio::~SdlAudio() { Close(); }

std::vector<std::string> SdlAudio::AudioDrivers() {
  std::vector<std::string> names;
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    const char* name = SDL_GetAudioDriver(i);
    if (Offered(name)) names.emplace_back(name);
  }
  return names;
}

bool SdlAudio::AudioDriverExists(const std::string& name) {
  auto names = AudioDrivers();
  return std::find(names.begin(), names.end(), name) != names.end();
}

void SdlAudio::Close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    silent_.Restart(mixer());
  }
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }
}

bool SdlAudio::SetAudioDriver(const std::string& name) {
  CatchUp();  // what played silently so far is settled before a device takes over
  Close();
  if (!AudioDriverExists(name)) return false;
  SDL_SetHint(SDL_HINT_AUDIODRIVER, name.c_str());
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  subsystem_ = true;
  const char* current = SDL_GetCurrentAudioDriver();
  if (!current || name != current) {
    Close();
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kBufferFrames;
  want.callback = &SdlAudio::Fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  // SDL converts to whatever the device takes, except the rate, which our mixer follows.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    Close();
    return false;
  }
  mixer().SetDeviceRate(have.freq);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::CatchUp() {
  if (device_ == 0) silent_.CatchUp(mixer());
}

void SdlAudio::Fill(void* self, Uint8* stream, int len) {
  auto* audio = static_cast<SdlAudio*>(self);
  audio->mixer().Mix(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

}  // namespace platform::sdl

// Sound effects on a rotating pool of channels, and a channel for background music.
#include "functions/sound.h"

#include <cstdint>

#include "platform/platform.h"
#include "state/settings.h"

namespace {

SoundState Mixer;

// Effects play 4 dB over the volume product, and duck the music under them by another 7 dB
// (see Mixer::SetDucking): their samples peak where the music's loud notes do, and a step
// landing has to stand 4 to 6 dB above those to be heard every time.
constexpr float kEffectLift = 1.6f;

// Clamps into lo..hi; NaN (which compares false both ways) becomes lo.
float Clamp(float v, float lo, float hi) {
  if (!(v >= lo)) return lo;
  return v > hi ? hi : v;
}

// Two percentages as a 0..1 factor: their product in integers, the rest in floating point.
// A hand-edited setup file can hold any number, hence the 64-bit product and the clamp.
float VolumeOf(int percent_a, int percent_b) {
  const int64_t product = static_cast<int64_t>(percent_a) * percent_b;
  return Clamp(static_cast<float>(product) / 100.0f / 100.0f, 0, 1);
}

// Advances LChan through 21..255, 20, 21... and returns a channel for it that is free to
// cue: a finished channel is reused, a playing one is cut and replaced by a new one.
int NextPoolChannel() {
  ++Mixer.LChan;
  if (Mixer.LChan > kPoolLast) Mixer.LChan = kPoolFirst;
  int& chan = Mixer.Channel[Mixer.LChan];
  auto& snd = platform::Snd();
  if (chan != 0 && snd.ChannelPlaying(chan)) {
    snd.StopChannel(chan);
    chan = 0;
  }
  if (chan == 0) chan = snd.AllocChannel();
  return chan;
}

// Cues `sound` on `chan` and starts it; an empty sound handle (a missing file) plays nothing.
// An effect ducks the music while it plays.
void Start(int sound, int chan, float volume, float pan, float rate, bool effect) {
  if (sound == 0) return;
  auto& snd = platform::Snd();
  snd.CueSound(sound, chan);
  snd.SetChannelDucking(chan, effect);
  snd.SetChannelVolume(chan, volume);
  snd.SetChannelPan(chan, pan);
  snd.SetChannelRate(chan, rate);
  snd.ResumeChannel(chan);
}

}  // namespace

const SoundState& Sound = Mixer;

float SfxVolume() {
  return VolumeOf(Settings.Options[kOptSoundVolume], Settings.Options[kOptMasterVolume]);
}

float MusicVolume() {
  return VolumeOf(Settings.Options[kOptMusicVolume], Settings.Options[kOptMasterVolume]);
}

void PlaySFX(int fn, float frf, float fvf, float fpf) {
  const int* opt = Settings.Options;
  if (opt[kOptSoundVolume] <= 0 || fn < 0 || fn > kSfxLast || Sound.sfx[fn] == 0) return;
  const int chan = NextPoolChannel();
  const float volume = Clamp(SfxVolume() * Clamp(fvf, 0, 1) * kEffectLift, 0, 1);
  Start(Sound.sfx[fn], chan, volume, Clamp(fpf, -1, 1), Clamp(frf, 0.25f, 4), true);
}

void PlayOnPool(int sound, float volume) {
  const int chan = NextPoolChannel();
  Start(sound, chan, volume, 0, 1, true);
}

void PlayJingle(int sound) {
  auto& snd = platform::Snd();
  int& chan = Mixer.Channel[kJingleChannel];
  chan = snd.AllocChannel();
  if (chan != 0 && sound != 0) {
    snd.CueSound(sound, chan);
    snd.SetChannelVolume(chan, SfxVolume());
    snd.ResumeChannel(chan);
  }
}

void SetSoundEffect(int fn, int sound) {
  if (fn >= 1 && fn <= kSfxLast) Mixer.sfx[fn] = sound;
}

void DropSoundEffect(int fn) {
  if (fn < 1 || fn > kSfxLast) return;
  if (Sound.sfx[fn] != 0) platform::Snd().FreeSound(Sound.sfx[fn]);
  Mixer.sfx[fn] = 0;
}

void ApplyVolumes() {
  auto& snd = platform::Snd();
  const int jingle = Sound.Channel[kJingleChannel];
  if (jingle != 0 && snd.ChannelPlaying(jingle)) snd.SetChannelVolume(jingle, SfxVolume());
  if (Sound.MusicChannel != 0 && snd.ChannelPlaying(Sound.MusicChannel))
    snd.SetChannelVolume(Sound.MusicChannel, MusicVolume());
}

void PlayMusic(int fn) {
  if (Settings.Options[kOptMusicVolume] <= 0) return;
  auto& snd = platform::Snd();
  if (Sound.MusicChannel != 0) {
    snd.StopChannel(Sound.MusicChannel);
    Mixer.MusicChannel = 0;
  }
  Mixer.MusicChannel = snd.AllocChannel();
  Start(fn, Sound.MusicChannel, MusicVolume(), 0, 1, false);
}

void ResetSoundState() { Mixer = SoundState{}; }

// Sound effects on a rotating pool of channels, and background music.
#pragma once

// Sound effects by number: effect n is the game folder's file "nnn.wav" (1 to 200).
enum SoundEffect : int {
  kSfxCrumble = 3,  // a tile crumbled
  kSfxFall = 4,     // the figure fell into a hole
  kSfxLifeLost = 5, // a crumble cost a life (over that crumble's own sound)
  kSfxChime = 98,   // a menu choice, the start of a game, a finished level
  kSfxClick = 99,   // a step landed
};
constexpr int kSfxLast = 200;

// The channel table: entries 0 to 19 the music voices (kept by the music engine, below
// this layer, as Music.Channel), 20 to 255 the effect pool, 256 the jingle.
constexpr int kMusicVoiceFirst = 0, kMusicVoiceLast = 19;
constexpr int kPoolFirst = 20, kPoolLast = 255;
constexpr int kJingleChannel = 256;

struct SoundState {
  int sfx[kSfxLast + 1] = {};  // sound effect n at entry n
  int Channel[260] = {};       // see kMusicVoiceFirst, kPoolFirst, kJingleChannel
  float ChannelVol[260] = {};
  int LChan = kPoolFirst;  // pool entry used last
  int MusicChannel = 0;
};

// Read-only: the calls below change it.
extern const SoundState& Sound;

// The sound-effect volume times the master volume, and the music volume times the master
// volume, as 0..1 factors.
float SfxVolume();
float MusicVolume();

// Plays sound effect fn (1 to 200) once on the next pool channel at 1.6 times the effect
// volume times fvf, at most 1, ducking the music while it sounds; rate, volume and pan are clamped.
// Silent when the effect volume is 0 or the sound is missing.
void PlaySFX(int fn, float frf, float fvf, float fpf);
// Plays sound handle `sound` once on the next pool channel at `volume`, centred, at its own
// rate, even at volume 0, ducking the music as an effect does; an empty handle plays nothing.
void PlayOnPool(int sound, float volume);
// Plays sound handle `sound` as the jingle, on a channel of its own at the effect volume.
void PlayJingle(int sound);
// Sound effect fn (1 to 200) plays sound handle `sound` from now on.
void SetSoundEffect(int fn, int sound);
// Frees the sound of effect fn (1 to 200), which then plays nothing.
void DropSoundEffect(int fn);
// Brings the channels that are still sounding (the jingle, the music) to the current
// volumes; the options panel calls it whenever a volume changes.
void ApplyVolumes();
// Plays sound handle fn as music on a channel of its own (unless the music volume is 0).
void PlayMusic(int fn);

// No effect loaded and no channel taken, as at the start of a run (for tests); frees no sounds.
void ResetSoundState();

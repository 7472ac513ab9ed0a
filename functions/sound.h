// Sound effects on a rotating pool of channels, badges and background music.
#pragma once
#include <string>

struct SoundState {
  int sfx[201] = {};          // sound effect n at entry n
  int Channel[260] = {};      // 0-19 music voices, 20-255 effect pool, 256 the jingle
  float ChannelVol[260] = {};
  int LChan = 20;             // pool entry used last
  int MusicChannel = 0;
  int Mybadges = 0;           // badge bits earned in this game
  std::string BadgeT[16];
};

extern SoundState Sound;

void PlaySFX(int fn, float frf, float fvf, float fpf);
void GiveBadge(int fn);
void PlayMusic(int fn);

// Asset loading: fonts, icon strips, logos, sounds and the game's images.
#pragma once
#include <string>

#include "platform/icon_strip.h"  // the frames of the icon strip, CommonIcons

// The faces of UseFont.
enum FontFace : int { kFaceMain = 1, kFaceSub = 2, kFaceTitle = 3 };
// The size steps of UseFont, by their size in pixels at the full scale.
enum FontStep : int {
  kStep8 = 0,
  kStep12,
  kStep18,
  kStep24,
  kStep32,
  kStep40,
  kStep52,
  kStep64,
  kStep96
};
// The Font entries, by face and size in pixels at the full scale (PlanFonts).
enum FontSlot : int {
  kFontMain24 = 1,
  kFontMain16 = 2,
  kFontText16 = 3,  // the main face at 16 again: comments and the score tables
  kFontMain20 = 4,
  kFontSub96 = 5,
  kFontSub72 = 6,
  kFontSub32 = 7,
  kFontMain32 = 8,
  kFontMain14 = 9,
  kFontTitle112 = 10,
  kFontTitle96 = 11,
  kFontTitle32 = 12,
  kFontTitle20 = 13,
};

struct AssetState {
  int Font[20] = {};    // by FontSlot
  int Fontb[100] = {};  // (face - 1) x 10 + step, see UseFont
  std::string MainFont = "SVBasicManual";
  std::string SubFont = "Blue Highway";
  int CommonIconsF = 0;  // the icon strip (platform/icon_strip.h), filtered
  int CommonIcons = 0;   // the same strip, crisp
  int logo = 0;
  int SiteLogo = 0;
  int BadgeGet = 0;      // sound: the jingle
  int BadgeIcons = 0;
  int gamelogo = 0;
  int Wah = 0;           // the player, 8 frames of 64 x 64
  int BG = 0;            // the tiles, 8 frames of 64 x 64
  int Crumble = 0;       // a tile breaking up, 4 frames of 64 x 64
};

// Read-only: the loaders below change it, and UseStandIns for tests.
extern const AssetState& Assets;

// A font to load: face file and size in pixels.
struct FontChoice {
  std::string file;
  int size = 0;
};

// What LoadCommon loads for a screen `scrw` pixels wide: the main face, the Font entries
// 1 to 13 and the Fontb entries (face - 1) x 10 + step. Entries not loaded stay empty.
struct FontPlan {
  std::string MainFont;
  FontChoice Font[20];
  FontChoice Fontb[100];
};
FontPlan PlanFonts(int scrw);

// The framework's shared assets and the local scores. Needs the game folder as the working
// folder and an open display; ends in the game folder.
void LoadCommon();
// The engine test, the instruments and the game's own images.
void LoadGame();
// The game's own images only (the last step of LoadGame).
void LoadGameImages();
// Makes font face f (FontFace) at size step s (FontStep) the current font; a face or step
// out of range means the first.
void UseFont(int f, int s);

// Takes `stand_ins` in place of the loaded handles: for tests, which draw and play without
// the asset files. Frees nothing; the next load replaces them as it replaces its own.
void UseStandIns(const AssetState& stand_ins);
// No asset loaded, as at the start of a run (for tests); frees nothing.
void ResetAssetState();

// Asset loading: fonts, icon strips, logos, sounds and the game's images.
#pragma once
#include <string>

// Written only by functions/assets.cpp.
struct AssetState {
  int Font[20] = {};
  int Fontb[100] = {};  // (face - 1) x 10 + step
  std::string MainFont = "SVBasicManual";
  std::string SubFont = "Blue Highway";
  int CommonIconsF = 0;  // 64 frames of 16 x 16, filtered; frame 63 is the pointer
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

extern AssetState Assets;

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
// Makes font face f (1 to 3) at size step s (0 to 8) the current font.
void UseFont(int f, int s);

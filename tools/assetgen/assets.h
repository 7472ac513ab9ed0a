// The asset makers, one per output file group. Each writes its files into the given folder
// ("Files/Common" or the game folder "Files/117") and throws std::runtime_error on failure.
#pragma once

#include <string>

#include "image.h"
#include "text.h"

namespace assetgen {

// The shipped font files, by the names the game loads them under.
struct GameFonts {
  std::string main;     // SVBasicManual.ttf: small text
  std::string mainHd;   // November.ttf: small text on larger screens
  std::string sub;      // Blue Highway.ttf: bold display
  std::string fancy;    // Acknowledge TT QVX.ttf: decorative
};
GameFonts FontPaths(const std::string& commonDir);

// Copies the fonts and their licences out of the installed Debian font packages.
void InstallFonts(const std::string& commonDir);
// Checks that every shipped font opens and covers the Latin-1 codes 32-126 and 160-255.
void CheckFonts(const std::string& commonDir);

void MakeTiles(const std::string& gameDir, const FontFace& digits);
void MakePlayer(const std::string& gameDir);
void MakeCrumble(const std::string& gameDir, const FontFace& digits);
// The player's cheering frame of Wah.png (64 x 64), for the desktop icons.
Image PaintCheeringPlayer();
// The desktop icons 48.png, 128.png and 256.png: the player cheering on a fresh tile.
void MakeDesktopIcons(const std::string& iconDir);
void MakeBadges(const std::string& gameDir);
void MakeGameLogo(const std::string& gameDir, const GameFonts& fonts);
void MakeIcons(const std::string& commonDir, const FontFace& bold);
void MakeCommonLogos(const std::string& commonDir, const GameFonts& fonts);
void MakeSoundEffects(const std::string& gameDir);
void MakeJingle(const std::string& commonDir);
// The music engine's instrument samples and song description files, in the game folder's
// "music/" folder (which must exist).
void MakeInstruments(const std::string& musicDir);
void MakeSongs(const std::string& musicDir);

}  // namespace assetgen

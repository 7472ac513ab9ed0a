// assetgen: writes the game's images, sounds and fonts into an assets/Files tree.
//   assetgen <Files folder> [--fonts] [--only images|sounds] [--icons <icon folder>]
// --fonts copies the font files from the installed Debian packages first; without it the
// fonts already in Common/ are used (they are committed, and the images are drawn with them).
// --icons also writes the installed game's desktop icons (packaging/icons) with the images.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "assets.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: assetgen <Files folder> [--fonts] [--only images|sounds] [--icons DIR]\n");
    return 2;
  }
  const std::string files = argv[1];
  bool fonts = false;
  std::string only, icons;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fonts") == 0) fonts = true;
    else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) only = argv[++i];
    else if (std::strcmp(argv[i], "--icons") == 0 && i + 1 < argc) icons = argv[++i];
    else {
      std::fprintf(stderr, "assetgen: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  const std::string common = files + "/Common", game = files + "/" GAME_FOLDER_NAME;
  try {
    using namespace assetgen;
    if (fonts) InstallFonts(common);
    if (only.empty() || only == "images") {
      CheckFonts(common);
      GameFonts paths = FontPaths(common);
      FontFace digits(paths.sub);
      MakeTiles(game, digits);
      MakePlayer(game);
      MakeCrumble(game, digits);
      MakeIcons(common, digits);
      MakeBadges(game);
      MakeGameLogo(game, paths);
      MakeCommonLogos(common, paths);
      if (!icons.empty()) MakeDesktopIcons(icons);
    }
    if (only.empty() || only == "sounds") {
      MakeSoundEffects(game);
      MakeJingle(common);
      std::filesystem::create_directories(game + "/music");
      MakeInstruments(game + "/music");
      MakeSongs(game + "/music");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
  return 0;
}

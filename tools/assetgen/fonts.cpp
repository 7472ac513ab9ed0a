// The game's four font faces: which freely licensed Debian font is shipped under each name the
// game loads, copied byte for byte with its licence beside it, and a Latin-1 coverage check.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "assets.h"

namespace assetgen {

namespace {

struct ShippedFont {
  const char* file;      // name the game loads
  const char* source;    // installed file
  const char* package;   // Debian package providing it
  const char* realName;
  const char* author;
  bool apache;           // Apache-2.0: its text is appended to the licence file
};

// Order matters here, because FontPaths fills GameFonts by position from entries 0 to 3. Moving a
// row would hand a different face to every user of that struct.
const ShippedFont kFonts[] = {
    {"SVBasicManual.ttf", "/usr/share/fonts/truetype/open-sans/OpenSans-Semibold.ttf", "fonts-open-sans",
     "Open Sans Semibold", "Steve Matteson (Ascender Corporation, for Google)", true},
    {"November.ttf", "/usr/share/fonts/truetype/lato/Lato-Semibold.ttf", "fonts-lato", "Lato Semibold",
     "Lukasz Dziedzic (tyPoland)", false},
    {"Blue Highway.ttf", "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Bold.ttf",
     "fonts-roboto-unhinted", "Roboto Condensed Bold", "Christian Robertson (Google)", true},
    {"Acknowledge TT QVX.ttf", "/usr/share/fonts/truetype/leckerli-one/LeckerliOne-Regular.ttf",
     "fonts-leckerli-one", "Leckerli One", "Gesine Todt", false},
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path + " (install the Debian font packages, see README.md)");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Truncation lets a rerun replace an earlier copy. A failed open leaves the stream in a failed
// state, so the test after the write reports a bad path as well.
void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Drops the last four characters, so each name in kFonts needs a dot and a three-letter extension:
// "November.ttf" has 12 characters and gives "November".
std::string Stem(const char* file) {
  std::string s = file;
  return s.substr(0, s.size() - 4);
}

}  // namespace

// Only joins strings and opens nothing, so it can be called before the fonts are installed.
GameFonts FontPaths(const std::string& commonDir) {
  return {commonDir + "/" + kFonts[0].file, commonDir + "/" + kFonts[1].file, commonDir + "/" + kFonts[2].file,
          commonDir + "/" + kFonts[3].file};
}

void InstallFonts(const std::string& commonDir) {
  const std::string licences = commonDir + "/fonts-licences";
  // Also creates commonDir if it is absent. This has to come first, since opening an output stream
  // does not create directories.
  std::filesystem::create_directories(licences);
  for (const ShippedFont& f : kFonts) {
    WriteFile(commonDir + "/" + f.file, ReadFile(f.source));
    std::string text = std::string(f.file) + " is the font " + f.realName + " by " + f.author +
                       ", unchanged apart from its file name,\nas shipped by the Debian package " + f.package +
                       ". Its copyright and licence follow.\n\n" +
                       ReadFile(std::string("/usr/share/doc/") + f.package + "/copyright");
    if (f.apache) text += "\n\nThe Apache License, Version 2.0:\n\n" + ReadFile("/usr/share/common-licenses/Apache-2.0");
    WriteFile(licences + "/" + Stem(f.file) + ".txt", text);
  }
}

// Reads the copies in commonDir, not the Debian originals, so InstallFonts must have run before
// it.
void CheckFonts(const std::string& commonDir) {
  for (const ShippedFont& f : kFonts) {
    FontFace face(commonDir + "/" + f.file);
    // The gap from 127 to 159 holds control codes, which need no glyphs.
    if (!face.Covers(32, 126) || !face.Covers(160, 255))
      throw std::runtime_error(std::string(f.file) + " does not cover Latin-1");
  }
}

}  // namespace assetgen

// Fuzz targets for the game's own files: the setup file, the score file and its scrambler.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "functions/scores.h"
#include "functions/setup_file.h"
#include "fuzz/targets/input.h"
#include "fuzz/targets/targets.h"
#include "platform/files.h"
#include "state/app.h"
#include "state/settings.h"

namespace fuzz {

namespace {
std::string scratch;  // the folder "Setup.ini" is written to, with a trailing '/'

void RemoveScratch() {
  std::remove((scratch + "Setup.ini").c_str());
  rmdir(scratch.c_str());
}
}  // namespace

// "Setup.ini" is read from the current folder, so the input is written to a folder of its
// own, entered only for the read.
int FuzzSetup(const uint8_t* data, size_t size) {
  if (scratch.empty()) {
    char folder[] = "/tmp/vornic-fuzz-setup-XXXXXX";
    if (!mkdtemp(folder)) Fail("setup: no scratch folder");
    scratch = std::string(folder) + "/";
    std::atexit(RemoveScratch);
    SetAuxDrivers({"DirectSound", "OpenAL", "FreeAudio"});
  }
  std::FILE* f = std::fopen((scratch + "Setup.ini").c_str(), "wb");
  if (!f) Fail("setup: cannot write Setup.ini");
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  const std::string before = platform::CurrentDir();
  platform::ChangeDir(scratch);
  SetDefaultSettings();
  ReadSetup();
  platform::ChangeDir(before);
  const int* Options = Settings.Options;
  for (int slot = kOptMasterVolume; slot <= kOptMusicVolume; ++slot)
    if (Options[slot] < 0 || Options[slot] > 100) Fail("setup: volume outside 0 to 100");
  if (Options[kOptWidth] < 0 || Options[kOptHeight] < 0) Fail("setup: negative display size");
  for (int slot = 0; slot <= 100; ++slot)
    if (Settings.KeyV[slot] < 0) Fail("setup: negative control code");
  return 0;
}

int FuzzScores(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    GetUniqueKey();
    return true;
  }();
  (void)ready;
  DecodeScoreFile(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}

// A key (its length from the first byte) and a text: the text is unscrambled as it is, and
// scrambled and unscrambled again, which must give it back.
int FuzzUnscramble(const uint8_t* data, size_t size) {
  Input in(data, size);
  const std::string key = in.Text(40);
  const std::string text = in.Rest();
  Unscramble(text, key);
  if (Unscramble(Scramble(text, key), key) != text) Fail("unscramble: no round trip");
  return 0;
}

}  // namespace fuzz

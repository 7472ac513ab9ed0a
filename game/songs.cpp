// The game's songs: track names (song files in the game folder's music/) and tempos, given
// as the length of two steps in milliseconds.
#include "game/songs.h"

#include "game/difficulty.h"
#include "music/song_reader.h"
#include "state/app.h"

namespace {
constexpr int kClockSeed = -1;
constexpr int kDefaultTempo = 250;
struct Track {
  const char* name;
  int tempo;
};
constexpr Track kTitle = {"title", 300};
// By difficulty: Easy, Medium, Hard.
constexpr Track kGame[kDifficulties] = {{"stroll", 240}, {"quarry", 240}, {"quarry", 220}};
}  // namespace

int TrackTempo(const std::string& track) {
  if (track == kTitle.name) return kTitle.tempo;
  for (const Track& t : kGame)
    if (track == t.name) return t.tempo;
  return kDefaultTempo;
}

void PlayTitleSong() { QRVM_NewSong(kTitle.name, kClockSeed, kTitle.tempo); }

void PlayGameSong(int difficulty) {
  const Track& track = kGame[difficulty >= kEasy && difficulty <= kHard ? difficulty : kEasy];
  QRVM_NewSong(track.name, kClockSeed, track.tempo);
}

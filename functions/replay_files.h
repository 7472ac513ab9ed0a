// The replays of the local score records: one file per record in the game folder's
// "replays/", beside the score file, named from the record's time stamp, difficulty and
// score. The game's side writes them (game/play_record.cpp); the score tables remove a
// record's replay when the record leaves them; the Hiscore tab and the upload read them.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "functions/scores.h"

// The folder, "replays/" (under GameWritePath).
std::string ReplayFolder();
// The file of `record`'s replay, under GameWritePath: "replays/STAMP_MODE_SCORE.rpl", with
// "dailyYYYYMMDD" for the MODE of a daily run's record.
std::string ReplayPath(const Scores& record);

// Writes the replay of a record that has just joined the tables, atomically, making the
// folder when it is missing; the bytes are also kept in memory as the last game's replay.
// False when the file could not be written.
bool SaveReplay(const ScoreRef& record, std::string_view bytes);
// The replay bytes of `record`: the last game's from memory, else its file. Nothing for a
// record with no replay (an online record, one from before replays, or a file gone).
std::optional<std::string> ReplayOf(const Scores& record);
// True when the record has a replay file.
bool HasReplay(const Scores& record);
// Deletes the record's replay file (the record has left the tables).
void ForgetReplay(const Scores& record);
// The replay and record of the game finished last in this run; nothing before the first.
struct LastReplay {
  ScoreRef record;
  std::string bytes;
};
const LastReplay& LastGameReplayBytes();
// Forgets the last game's replay (for tests).
void ResetReplayFiles();

// Replay files beside the score file.
#include "functions/replay_files.h"

#include "platform/files.h"
#include "state/app.h"
#include "state/debug_log.h"

namespace {
// SaveReplay keeps the newest replay in memory and writes it to disk; ReplayOf looks in that
// memory first and then in the file. HasReplay asks only about the file, through a cache of one
// answer, which saving and deleting must clear. Records are matched by the same three values that
// make up the file name.
LastReplay last;
// The last record HasReplay answered for, and its answer: the score table asks every frame
// for the record in its box. Kept until a replay is written or deleted.
struct Known {
  Scores record;
  bool has = false;
  bool valid = false;
};
Known known;

bool SameRecord(const Scores& a, const Scores& b) {
  return a.Timestamp == b.Timestamp && a.GameMode == b.GameMode && a.Score == b.Score;
}
}  // namespace

std::string ReplayFolder() {
  return "replays/";
}

std::string ReplayPath(const Scores& record) {
  // A daily run's file names its day.
  const std::string mode = record.GameMode == kDailyTableMode
                               ? "daily" + std::to_string(record.Level)
                               : std::to_string(record.GameMode);
  return GameWritePath(ReplayFolder() + std::to_string(record.Timestamp) + "_" + mode + "_" +
                       std::to_string(record.Score) + ".rpl");
}

bool SaveReplay(const ScoreRef& record, std::string_view bytes) {
  // Kept before the disk is touched, so ReplayOf can still answer when the folder or the file
  // cannot be written.
  last = LastReplay{record, std::string(bytes)};
  known = Known{};
  const std::string folder = GameWritePath(ReplayFolder());
  if (platform::FileType(folder) != 2 && !platform::CreateDir(folder)) {
    Debug("Replay not kept: the folder " + folder + " cannot be made");
    return false;
  }
  if (!platform::SaveFileAtomically(ReplayPath(*record), bytes)) {
    Debug("Replay not kept: " + ReplayPath(*record) + " cannot be written");
    return false;
  }
  return true;
}

std::optional<std::string> ReplayOf(const Scores& record) {
  if (last.record && SameRecord(*last.record, record)) return last.bytes;
  // A record with a negative difficulty has no file; only the memory above can answer for it.
  if (record.GameMode < 0) return std::nullopt;
  const auto bytes = platform::ReadBytes(ReplayPath(record));
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool HasReplay(const Scores& record) {
  if (!known.valid || !SameRecord(known.record, record)) {
    // A missing file is remembered as well, so repeated questions about one record do not go back
    // to the disk.
    known = Known{record, record.GameMode >= 0 && platform::FileType(ReplayPath(record)) == 1, true};
  }
  return known.has;
}

void ForgetReplay(const Scores& record) {
  if (record.GameMode < 0) return;
  // last is left alone, so ReplayOf still returns the last game's bytes after its file is deleted.
  known = Known{};
  if (platform::FileType(ReplayPath(record)) == 1) platform::DeleteFile(ReplayPath(record));
}

const LastReplay& LastGameReplayBytes() {
  return last;
}

void ResetReplayFiles() {
  last = LastReplay{};
  known = Known{};
}

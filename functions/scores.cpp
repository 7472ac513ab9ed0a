// Score records, their text form and the score file "nuscores.dat".
#include "functions/scores.h"

#include <utility>

#include "functions/account.h"
#include "functions/score_keys.h"
#include "functions/text.h"
#include "platform/files.h"
#include "state/app.h"
#include "state/debug_log.h"

namespace {

ScoreState Board;

// In the game folder, or the player's own copy of it when the game writes apart.
std::string ScoreFile() {
  return GameWritePath("nuscores.dat");
}
constexpr int kMaxDamagedCopies = 99;

// Lines end at a line feed, a zero byte or the end of the data; carriage returns drop out.
std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\n' || c == '\0') {
      if (i + 1 < bytes.size()) lines.emplace_back();
    } else if (c != '\r') {
      lines.back() += c;
    }
  }
  return lines;
}

// Keeps the score file as it is beside it, readable only by its owner, under the first
// free name of nuscores.dat.bad, nuscores.dat.bad2 ... nuscores.dat.bad99; an earlier copy
// is never replaced. Once every name is taken no further copy is kept, and the log says so.
bool KeepDamagedFile() {
  const std::string path = ScoreFile();
  if (platform::FileType(path) == 0) return true;  // nothing left to keep
  auto bytes = platform::ReadBytes(path);
  if (!bytes) return false;
  std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  for (int n = 1; n <= kMaxDamagedCopies; ++n) {
    const std::string name = path + ".bad" + (n == 1 ? "" : std::to_string(n));
    if (platform::FileType(name) != 0) continue;
    if (!platform::SaveNewFile(name, data, platform::FileAccess::kOwnerOnly)) return false;
    Debug("Damaged score file kept as " + name);
    return true;
  }
  Debug("Damaged score file not kept: " + std::to_string(kMaxDamagedCopies) +
        " copies are kept already");
  return true;
}

}  // namespace

const ScoreState& Scoreboard = Board;

bool DecodedScores::Damaged() const { return !account_ok || !dropped.empty(); }

DecodedScores DecodeScoreFile(std::string_view bytes) {
  DecodedScores out;
  std::vector<std::string> lines = SplitLines(bytes);
  std::string account = Unscramble(lines[0], RegKey);
  out.account_ok = account != "XXX";
  if (out.account_ok) {
    out.RegName = SplitText(account, "|", 1);
    out.RegPass = SplitText(account, "|", 2);
  }
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].size() <= 2) continue;
    int number = static_cast<int>(i + 1);
    if (ScoreRef r = ParseRecord(Unscramble(lines[i]))) {
      out.records.emplace_back(number, r);
    } else {
      out.dropped.push_back(number);
    }
  }
  return out;
}

void LoadScores() {
  if (std::exchange(Board.KeepInMemory, false)) {
    Debug("Scores kept in memory: the score file is older");
    return;
  }
  Board.Loaded = true;
  const std::string path = ScoreFile();
  if (platform::FileType(path) == 0) return;
  auto bytes = platform::ReadBytes(path);
  if (!bytes) {
    // Keep what is in memory, and don't let the next save replace a file nobody has read.
    Debug("Score file could not be read");
    Board.KeepDamaged = true;
    return;
  }
  DecodedScores file = DecodeScoreFile(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  SetRegName(file.RegName);
  SetRegPass(file.RegPass);
  ScoreList records;
  for (auto& [line, record] : file.records) records.push_back(record);
  if (!file.records.empty()) SetMyName(file.records.front().second->Name);
  ReplaceRecords(std::move(records));
  // An empty file has nothing worth keeping.
  Board.KeepDamaged = !bytes->empty() && file.Damaged();
}

bool SaveScores() {
  const std::string path = ScoreFile();
  std::vector<std::string> lines;
  lines.push_back(Scramble(Account.RegName + "|" + Account.RegPass, RegKey));
  SortScores(Board.Highscores);
  for (const ScoreRef& r : Scoreboard.Highscores) {
    if (r->GameMode >= 0) lines.push_back(Scramble(RecordText(*r)));
  }
  if (!Scoreboard.Loaded && platform::FileType(path) != 0) {
    Debug("Scores not saved: the score file was never read");
    return false;
  }
  if (Scoreboard.KeepDamaged) {
    if (!KeepDamagedFile()) {
      Debug("Scores not saved: the damaged score file could not be kept");
      return false;
    }
    Board.KeepDamaged = false;
  }
  if (!platform::SaveFileAtomically(path, platform::JoinCrLf(lines),
                                    platform::FileAccess::kOwnerOnly)) {
    Debug("Scores could not be saved");
    return false;
  }
  Board.Loaded = true;
  return true;
}

void AddRecord(const ScoreRef& record) {
  Board.High = record;
  Board.Highscores.push_back(record);
  SortScores(Board.Highscores);
}

void ReplaceRecords(ScoreList records) {
  Board.Highscores = std::move(records);
  SortScores(Board.Highscores);
}

void DropRecord(const ScoreRef& record) {
  Board.Highscores.remove(record);
  Board.AltScores.remove(record);
}

void AddOnlineRecords(const std::vector<Scores>& table) {
  for (const Scores& r : table) Board.AltScores.push_back(std::make_shared<Scores>(r));
  SortScores(Board.AltScores);
}

void DropOnlineTable(int mode, int level, int flags) {
  Board.AltScores.remove_if([&](const ScoreRef& r) {
    return r->GameMode == mode && r->Level == level && r->GameFlags == flags;
  });
}

ScoreRef BestRecordOf(const ScoreList& list, int mode, int level) {
  ScoreRef best;
  for (const ScoreRef& r : list)
    if (r->GameMode == mode && r->Level == level && (!best || r->Score > best->Score)) best = r;
  return best;
}

void SaveScoresBeforeReload() {
  // Games played since the file was last written would be lost by the reload, so when the
  // save fails the reload keeps the list.
  if (!SaveScores()) Board.KeepInMemory = true;
}

void ResetScoreState() { Board = ScoreState{}; }

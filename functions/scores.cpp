// Score records, their text form and the score file "nuscores.dat".
#include "functions/scores.h"

#include <climits>

#include "functions/score_keys.h"
#include "functions/text.h"
#include "platform/files.h"
#include "state/app.h"
#include "state/debug_log.h"

ScoreState Scoreboard;

namespace {

const std::string kScoreFile = "nuscores.dat";
constexpr int kBestSlots = 30;

// Leading decimal digits with an optional sign; 0 when there are none. Saturates rather
// than overflowing on absurdly long digit runs.
int64_t ToInt64(const std::string& s) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    int digit = s[i] - '0';
    if (v > (INT64_MAX - digit) / 10) {
      v = INT64_MAX;
      break;
    }
    v = v * 10 + digit;
  }
  return negative ? -v : v;
}

// The 32-bit fields keep the absolute value of the number read.
int AbsInt(const std::string& s) {
  int64_t v = ToInt64(s);
  if (v < 0) v = -v;
  return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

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

// The record of one unscrambled line, or nothing when the text holds no fields.
ScoreRef ParseRecord(const std::string& text) {
  size_t marker = text.find(BestMarker);
  std::string fields = text.substr(0, marker);
  std::string best =
      marker == std::string::npos ? "" : text.substr(marker + std::string_view(BestMarker).size());
  if (fields.find('|') == std::string::npos) return nullptr;
  auto r = std::make_shared<Scores>();
  r->Score = ToInt64(SplitText(fields, "|", 1));
  r->Name = Trim(SplitText(fields, "|", 2));
  r->Badges = AbsInt(SplitText(fields, "|", 3));
  r->Timestamp = ToInt64(SplitText(fields, "|", 4));
  r->Level = AbsInt(SplitText(fields, "|", 5));
  r->GameMode = AbsInt(SplitText(fields, "|", 6));
  r->GameFlags = AbsInt(SplitText(fields, "|", 7));
  r->Quit = AbsInt(SplitText(fields, "|", 8));
  for (int k = 1; k <= kBestSlots; ++k) r->Best[k] = AbsInt(SplitText(best, "|", k));
  return r;
}

// Keeps the score file as it is beside it, under the first free name of nuscores.dat.bad,
// nuscores.dat.bad2 and so on, so an earlier damaged copy is never overwritten.
bool KeepDamagedFile() {
  if (platform::FileType(kScoreFile) == 0) return true;  // nothing left to keep
  auto bytes = platform::ReadBytes(kScoreFile);
  if (!bytes) return false;
  std::string name = kScoreFile + ".bad";
  for (int n = 2; n <= 99 && platform::FileType(name) != 0; ++n) {
    name = kScoreFile + ".bad" + std::to_string(n);
  }
  std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (!platform::SaveFileAtomically(name, data)) return false;
  Debug("Damaged score file kept as " + name);
  return true;
}

}  // namespace

int Scores::Compare(const Scores& other) const {
  if (Timestamp > other.Timestamp) return -1;
  if (Timestamp < other.Timestamp) return 1;
  return 0;
}

void SortScores(ScoreList& list) {
  list.sort([](const ScoreRef& a, const ScoreRef& b) { return a->Compare(*b) < 0; });
}

std::string RecordFields(const Scores& r) {
  return std::to_string(r.Score) + "|" + r.Name + "|" + std::to_string(r.Badges) + "|" +
         std::to_string(r.Timestamp) + "|" + std::to_string(r.Level) + "|" +
         std::to_string(r.GameMode) + "|" + std::to_string(r.GameFlags) + "|" +
         std::to_string(r.Quit);
}

std::string BestValues(const Scores& r, const std::string& separator) {
  std::string out;
  for (int k = 1; k <= kBestSlots; ++k) {
    if (k > 1) out += separator;
    out += std::to_string(r.Best[k]);
  }
  return out;
}

std::string RecordText(const Scores& r) { return RecordFields(r) + BestMarker + BestValues(r); }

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
  Scoreboard.Loaded = true;
  if (platform::FileType(kScoreFile) == 0) return;
  auto bytes = platform::ReadBytes(kScoreFile);
  if (!bytes) {
    // Keep what is in memory, and don't let the next save replace a file nobody has read.
    Debug("Score file could not be read");
    Scoreboard.KeepDamaged = true;
    return;
  }
  DecodedScores file = DecodeScoreFile(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  App.RegName = file.RegName;
  App.RegPass = file.RegPass;
  Scoreboard.Highscores.clear();
  for (auto& [line, record] : file.records) Scoreboard.Highscores.push_back(record);
  if (!file.records.empty()) App.MyName = file.records.front().second->Name;
  SortScores(Scoreboard.Highscores);
  // An empty file has nothing worth keeping.
  Scoreboard.KeepDamaged = !bytes->empty() && file.Damaged();
}

void SaveScores() {
  std::vector<std::string> lines;
  lines.push_back(Scramble(App.RegName + "|" + App.RegPass, RegKey));
  SortScores(Scoreboard.Highscores);
  for (const ScoreRef& r : Scoreboard.Highscores) {
    if (r->GameMode >= 0) lines.push_back(Scramble(RecordText(*r)));
  }
  if (!Scoreboard.Loaded && platform::FileType(kScoreFile) != 0) {
    Debug("Scores not saved: the score file was never read");
    return;
  }
  if (Scoreboard.KeepDamaged) {
    if (!KeepDamagedFile()) {
      Debug("Scores not saved: the damaged score file could not be kept");
      return;
    }
    Scoreboard.KeepDamaged = false;
  }
  if (platform::SaveFileAtomically(kScoreFile, platform::JoinCrLf(lines))) {
    Scoreboard.Loaded = true;
  } else {
    Debug("Scores could not be saved");
  }
}

// Messages to the score server and the readers of its replies.
#include "functions/online_messages.h"

#include <climits>
#include <cstdint>

#include "functions/account.h"
#include "functions/score_keys.h"
#include "functions/text.h"
#include "state/app.h"

namespace {

constexpr int kMotdLines = 19;
constexpr int kRecordFields = 8;

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == separator)
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

// The first `count` lines of `text`, stopping early at its end.
std::vector<std::string> FirstLines(const std::string& text, size_t count) {
  std::vector<std::string> out;
  size_t start = 0;
  while (out.size() < count && start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// |field| as an int, at most INT_MAX - 1 (so that -(value + 1) still fits).
int AbsInt(const std::string& field) {
  const int64_t v = ToInt64(field);
  if (v >= INT_MAX || v <= -static_cast<int64_t>(INT_MAX)) return INT_MAX - 1;
  return static_cast<int>(v < 0 ? -v : v);
}

std::string Field(const std::vector<std::string>& fields, size_t n) {
  return n <= fields.size() ? fields[n - 1] : std::string();
}

Scores ReadRecord(const std::string& line, const std::string& best) {
  const auto f = Split(line, '|');
  Scores r;
  r.Score = ToInt64(Field(f, 1));
  r.Name = Trim(Field(f, 2));
  r.Badges = AbsInt(Field(f, 3));
  r.Timestamp = ToInt64(Field(f, 4));
  r.Level = AbsInt(Field(f, 5));
  r.GameMode = -(AbsInt(Field(f, 6)) + 1);
  r.GameFlags = AbsInt(Field(f, 7));
  r.Quit = AbsInt(Field(f, kRecordFields));
  const auto b = Split(best, '|');
  for (int i = 1; i <= kBestSlots; ++i) r.Best[i] = AbsInt(Field(b, i));
  return r;
}

}  // namespace

std::string AccountBlock() {
  return Scramble(Account.RegName + "|" + Account.RegPass, RegKey);
}

std::string LoginMessage() {
  return Scramble(Account.RegName + "|" + AccountBlock());
}

std::string UploadMessage(const Scores& r) {
  const std::string record = RecordFields(r) + "|" + BestMarker + "|" + BestValues(r);
  return Scramble(Account.RegName + "|" + AccountBlock() + "|" + record);
}

LoginReply ReadLoginReply(const std::string& body) {
  LoginReply out;
  out.ok = body.compare(0, 16, "Password Correct") == 0 || body.compare(0, 8, "Welcome!") == 0;
  if (!out.ok) return out;
  out.motd = SplitText(body, "|", 2, 0);
  // Line by line up to the first empty one. (Reading the lines with SplitText would repeat a
  // single line: its field 2 of a text without separators is the whole text.)
  const std::string text = Trim(out.motd);
  if (text.empty()) return out;
  for (const std::string& line : Split(text, '\n')) {
    if (line.empty()) break;
    if (static_cast<int>(out.lines.size()) < kMotdLines) out.lines.push_back(Trim(line));
  }
  return out;
}

bool TableMissing(const std::string& body) {
  return Upper(body).find("<HEAD>") != std::string::npos;
}

std::vector<Scores> ReadScoreTable(const std::string& body) {
  std::vector<Scores> out;
  const auto lines = FirstLines(body, 2 * kOnlineTableSize);
  for (size_t n = 0; n < static_cast<size_t>(kOnlineTableSize); ++n) {
    const std::string first = n * 2 < lines.size() ? lines[n * 2] : std::string();
    if (first.find('|') == std::string::npos) continue;
    const std::string second = n * 2 + 1 < lines.size() ? lines[n * 2 + 1] : std::string();
    out.push_back(ReadRecord(first, second));
  }
  return out;
}

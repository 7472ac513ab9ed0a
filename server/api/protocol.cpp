// The score server's reading of the game's messages and the texts it answers with.
#include "server/api/protocol.h"

#include <cctype>

#include "functions/score_keys.h"
#include "game/daily_date.h"
#include "server/net/http_head.h"
#include "server/wipe.h"

namespace scored {

namespace {

// The game replaces these by "_" in the account name and password before every request, so
// a name holding one can only come from something other than the game.
constexpr std::string_view kAccountFieldCharacters = "*\"'-+&?{}[]~#\\/:;";

constexpr int kRecordFields = 8;
constexpr int64_t kInt32Max = 2147483647;
constexpr int64_t kInt64Max = INT64_MAX;

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t p = text.find(separator, start);
    parts.push_back(text.substr(start, p == std::string_view::npos ? p : p - start));
    if (p == std::string_view::npos) return parts;
    start = p + 1;
  }
}

// Unscrambles with the game key (an empty key) or `key`; nothing when a check fails.
std::optional<std::string> Open(std::string_view hex, const std::string& key) {
  if (!IsScrambledHex(hex)) return std::nullopt;
  std::string scrambled(hex);
  std::string plain = Unscramble(scrambled, key);
  Wipe(scrambled);
  if (plain == "XXX") return std::nullopt;
  return plain;
}

// Wipes the text it holds when it goes.
struct WipedText {
  std::optional<std::string> text;
  ~WipedText() {
    if (text) Wipe(*text);
  }
};

// "name|block[|rest]": the outer name, the account inside the block (whose name must be the
// outer one) and what follows the block.
std::optional<Account> OpenAccount(std::string_view hex, std::string* rest) {
  WipedText outer{Open(hex, "")};
  if (!outer.text) return std::nullopt;
  std::string_view text = *outer.text;
  size_t bar = text.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  std::string_view name = text.substr(0, bar);
  std::string_view block = text.substr(bar + 1);
  size_t end = block.find('|');
  if (rest) {
    if (end == std::string_view::npos) return std::nullopt;
    *rest = std::string(block.substr(end + 1));
    block = block.substr(0, end);
  } else if (end != std::string_view::npos) {
    return std::nullopt;
  }
  WipedText inner{Open(block, RegKey)};
  if (!inner.text) return std::nullopt;
  std::string_view account = *inner.text;
  size_t inner_bar = account.find('|');
  if (inner_bar == std::string::npos || account.substr(0, inner_bar) != name) return std::nullopt;
  return Account{std::string(name), std::string(account.substr(inner_bar + 1))};
}

// Whether a field of the form `body` is named `name`.
bool Named(std::string_view body, std::string_view name) {
  for (std::string_view pair : Split(body, '&')) {
    if (pair.substr(0, pair.find('=')) == name) return true;
  }
  return false;
}

}  // namespace

bool IsScrambledHex(std::string_view text) {
  if (text.empty() || text.size() % 2 != 0) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

bool ReadDecimal(std::string_view text, int64_t lo, int64_t hi, int64_t* out) {
  bool negative = !text.empty() && text[0] == '-';
  std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty() || digits.size() > 19) return false;
  if (digits[0] == '0' && (digits.size() > 1 || negative)) return false;
  uint64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');  // 19 digits fit in 64 unsigned bits
  }
  if (v > static_cast<uint64_t>(kInt64Max)) return false;
  int64_t value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  if (value < lo || value > hi) return false;
  *out = value;
  return true;
}

bool NameAllowed(std::string_view name) {
  if (name.size() < kMinNameLength || name.size() > kMaxNameLength) return false;
  if (name.front() == ' ' || name.back() == ' ') return false;
  for (char c : name) {
    if (c < ' ' || c > '~' || c == '|') return false;
    if (kAccountFieldCharacters.find(c) != std::string_view::npos) return false;
  }
  return !ReadsAsNoTable(name);
}

bool ReadsAsNoTable(std::string_view text) {
  constexpr std::string_view kHead = "<HEAD>";
  for (size_t i = 0; i + kHead.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < kHead.size() && std::toupper(static_cast<unsigned char>(text[i + k])) == kHead[k]) ++k;
    if (k == kHead.size()) return true;
  }
  return false;
}

bool PasswordAllowed(std::string_view password) { return password.size() >= kMinPasswordLength; }

std::optional<Account> ReadLogin(std::string_view hex) { return OpenAccount(hex, nullptr); }

std::optional<Upload> ReadUpload(std::string_view hex) {
  std::string text;
  std::optional<Account> account = OpenAccount(hex, &text);
  if (!account) return std::nullopt;
  std::optional<Scores> record = ReadRecordText(text, account->name);
  if (!record) {
    Wipe(account->password);
    return std::nullopt;
  }
  return Upload{std::move(*account), std::move(*record)};
}

std::optional<VerifiedForm> ReadVerifiedForm(std::string_view body) {
  std::optional<std::string_view> week = QueryValue(body, "Week"), input = QueryValue(body, "Input"),
                                  replay = QueryValue(body, "Replay");
  if (!week || !input || !replay) return std::nullopt;
  return VerifiedForm{*week, *input, *replay};
}

std::optional<DailyForm> ReadDailyForm(std::string_view body) {
  std::optional<std::string_view> day = QueryValue(body, "Day"), input = QueryValue(body, "Input");
  if (!day || !input) return std::nullopt;
  // QueryValue reads a repeated field as none: only one never named reads as empty.
  std::optional<std::string_view> replay = QueryValue(body, "Replay");
  if (!replay && Named(body, "Replay")) return std::nullopt;
  return DailyForm{*day, *input, replay.value_or("")};
}

bool ReadDay(std::string_view text, int* day) {
  int64_t n = 0;
  if (text.size() != 8 || !ReadDecimal(text, 0, 99999999, &n) || !ValidDailyDate(static_cast<int>(n))) {
    return false;
  }
  *day = static_cast<int>(n);
  return true;
}

std::optional<std::string> ReadReplayHex(std::string_view hex) {
  if (hex.empty() || hex.size() % 2 != 0 || hex.size() > 2 * kMaxVerifiedReplayBytes) return std::nullopt;
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string bytes(hex.size() / 2, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int high = digit(hex[2 * i]), low = digit(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[i] = static_cast<char>(high * 16 + low);
  }
  return bytes;
}

std::string ReplayHex(std::string_view bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * bytes.size());
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

std::optional<Scores> ReadRecordText(std::string_view text, std::string_view name) {
  std::vector<std::string_view> parts = Split(text, '|');
  if (parts.size() != kRecordFields + 1 + kBestSlots) return std::nullopt;
  if (parts[kRecordFields] != BestMarker || !NameAllowed(name)) return std::nullopt;
  // Score, (name), Badges, Timestamp, Level, GameMode, GameFlags, Quit.
  constexpr int kLevel = 4, kMode = 5;
  const int64_t highest[kRecordFields] = {kMaxScore, 0, kInt32Max, kInt64Max, kInt32Max,
                                          kDailyTableMode, 0, 1};
  int64_t v = 0, level = 0, mode = 0;
  for (int i = 0; i < kRecordFields; ++i) {
    if (i != 1 && !ReadDecimal(parts[i], 0, highest[i], &v)) return std::nullopt;
    if (i == 0 && v % kScoreStep != 0) return std::nullopt;
    if (i == kLevel) level = v;
    if (i == kMode) mode = v;
  }
  // A daily run's level is its day; on a difficulty the game writes level 0.
  if (mode == kDailyTableMode ? !ValidDailyDate(static_cast<int>(level)) : level != 0) {
    return std::nullopt;
  }
  for (int k = 1; k <= kBestSlots; ++k) {
    if (!ReadDecimal(parts[kRecordFields + k], 0, kInt32Max, &v)) return std::nullopt;
  }
  // The game's own reader makes the record; the text must be exactly what it writes back.
  const std::string marker = std::string("|") + BestMarker + "|";
  std::string line(text);
  line.replace(line.find(marker), marker.size(), BestMarker);
  ScoreRef r = ParseRecord(line);
  if (!r || RecordFields(*r) + marker + BestValues(*r) != text) return std::nullopt;
  // The account decides the name a score is ranked under: nobody posts under another
  // player's name, and a player who typed no name (or another) still gets theirs.
  r->Name = std::string(name);
  return *r;
}

int64_t TableKey(const Scores& r) {
  return r.GameMode + 100 * static_cast<int64_t>(r.Level) + 1000 * static_cast<int64_t>(r.GameFlags);
}

std::string TableLines(const Scores& r) { return RecordFields(r) + "\n" + BestValues(r); }

std::string LoginReply(bool new_account, const std::vector<std::string>& motd) {
  std::string out = std::string(new_account ? kWelcome : kPasswordCorrect) + "|";
  for (size_t i = 0; i < motd.size(); ++i) {
    if (i > 0) out += "\n";
    out += motd[i];
  }
  return out + "|";
}

std::optional<std::vector<std::string>> ReadMotd(std::string_view bytes, std::string* error) {
  std::vector<std::string> lines;
  for (std::string_view line : Split(bytes, '\n')) {
    std::string text;
    for (char c : line) {
      if (c == '\r') continue;
      if (c == '|' || static_cast<unsigned char>(c) < ' ' || c == 127) {
        *error = "line " + std::to_string(lines.size() + 1) + " holds \"|\" or a control character";
        return std::nullopt;
      }
      text += c;
    }
    lines.push_back(text.empty() ? " " : text);
  }
  while (!lines.empty() && lines.back() == " ") lines.pop_back();
  if (lines.size() > kMaxMotdLines) {
    *error = "more than " + std::to_string(kMaxMotdLines) + " lines";
    return std::nullopt;
  }
  return lines;
}

}  // namespace scored

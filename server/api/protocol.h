// What the score server reads from the game and writes back: the scrambled login and upload
// messages, the record text inside an upload, the score tables and the login answer. Pure
// text work with no I/O, so every check here is unit-tested and fuzzed.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "functions/scores.h"

namespace scored {

inline constexpr int kMinNameLength = 4;
inline constexpr int kMaxNameLength = 20;
inline constexpr int kMinPasswordLength = 4;
inline constexpr int kMaxMotdLines = 19;   // the game shows at most 19 lines
// A game scores 5000 less 50 per step left and 250 per crumbled tile for each level, in a
// 32-bit score: so a score is a multiple of 50 from 0 to the largest such 32-bit number.
inline constexpr int64_t kScoreStep = 50;
inline constexpr int64_t kMaxScore = 2147483600;
// The game writes level and flags 0 only, so its tables are those of the three difficulties.
inline constexpr int64_t kMaxTableKey = 2;
// The daily tables are kept under this week, no catalogue number, keyed by their day
// (YYYYMMDD): one table a day.
inline constexpr int kDailyWeek = -1;

// The answers the game recognises.
inline constexpr char kWelcome[] = "Welcome!";
inline constexpr char kPasswordCorrect[] = "Password Correct";
inline constexpr char kWrongPassword[] = "WRONG PASSWORD";

struct Account {
  std::string name;
  std::string password;
};

// An upload: the account it claims and the record, checked field by field.
struct Upload {
  Account account;
  Scores record;
};

// The messages below hold the password: the texts made from them on the way are wiped.

// Non-empty, even length, digits 0-9 and A-F only (what Scramble writes).
bool IsScrambledHex(std::string_view text);

// A decimal number as the game writes it: an optional "-", no leading zeros, no "-0"; true
// with `out` set when it lies within [lo, hi].
bool ReadDecimal(std::string_view text, int64_t lo, int64_t hi, int64_t* out);

// 4 to 20 characters from the printable ASCII range, none of the account-field characters the
// game replaces by "_", no "|", no space at either end, and nothing that reads as no table.
bool NameAllowed(std::string_view name);
// True when the game would take a reply holding `text` for "no table": it holds "<HEAD>" in
// any letter case.
bool ReadsAsNoTable(std::string_view text);
// At least 4 characters.
bool PasswordAllowed(std::string_view password);

// The login message: scrambled with the game key around "name|" + the account block, which
// is scrambled with the credential key around "name|password". Nothing when the hex is bad,
// a check fails or the two names differ.
std::optional<Account> ReadLogin(std::string_view hex);

// The upload message: as the login message with "|" + the record text after the block.
// Nothing when the message is malformed or the record fails a check: eight fields, the
// best-list marker, thirty Best values, each number in its range (a score a game can reach,
// difficulty 0 to 2 with level 0, or a daily run's kDailyTableMode with its day as the level;
// flags 0) and the text exactly as the game writes it. The record comes back under the
// account's name, whatever name it carried.
std::optional<Upload> ReadUpload(std::string_view hex);

// A verified upload carries the replay of its game, of at most this many bytes: a ten-minute
// game takes a few KiB, an hour's some tens. Sent as hexadecimal, it fits in kMaxBodyBytes.
inline constexpr size_t kMaxVerifiedReplayBytes = 64 * 1024;

// The form a verified upload posts: "Week=W&Input=MESSAGE&Replay=HEX", MESSAGE being the upload
// message above and HEX the replay's bytes as pairs of hexadecimal digits.
struct VerifiedForm {
  std::string_view week, input, replay_hex;
};
// The three fields, each once; nothing when one is missing or repeated.
std::optional<VerifiedForm> ReadVerifiedForm(std::string_view body);

// The form a daily upload posts: "Day=YYYYMMDD&Input=MESSAGE&Replay=HEX". The replay is
// empty when missing, which is refused with a reason of its own.
struct DailyForm {
  std::string_view day, input, replay_hex;
};
// Day and Input, each once (and Replay at most once); nothing otherwise.
std::optional<DailyForm> ReadDailyForm(std::string_view body);
// A day as the daily upload and its paths write it: eight digits YYYYMMDD naming a real day
// (ValidDailyDate); true with `day` set.
bool ReadDay(std::string_view text, int* day);
// The replay's bytes from its hexadecimal digits (either case); nothing for an odd count, a
// character that is no digit, no bytes or more than kMaxVerifiedReplayBytes.
std::optional<std::string> ReadReplayHex(std::string_view hex);
// The bytes as lowercase hexadecimal digits, which ReadReplayHex reads back.
std::string ReplayHex(std::string_view bytes);

// The record text of an upload ("fields|marker|best") checked as above; `name` is the
// account's, which the record takes.
std::optional<Scores> ReadRecordText(std::string_view text, std::string_view name);

// The table a record belongs to: difficulty + 100 x level + 1000 x flags.
int64_t TableKey(const Scores& r);

// Two lines per record, the eight fields then the thirty Best values, joined by line feeds
// with no blank line and no line feed at the end.
std::string TableLines(const Scores& r);

// "Welcome!|" or "Password Correct|", then the message of the day's lines joined by line
// feeds, then "|".
std::string LoginReply(bool new_account, const std::vector<std::string>& motd);

// The message of the day from a file's bytes: at most 19 lines, carriage returns dropped,
// trailing empty lines dropped, an empty line inside kept as one space (the game would stop
// at an empty line). An error message instead when a line holds "|" or a control character
// or there are more than 19 lines.
std::optional<std::vector<std::string>> ReadMotd(std::string_view bytes, std::string* error);

}  // namespace scored

// The score tables as web pages: the week's three tables, one table page by page, a player's
// ranks and records. Pure functions from the data read out of the store to a whole HTML page,
// so a test and a fuzz target drive them; everything that came from a player is escaped, and
// a page reads without script or images, in a text browser too.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "functions/scores.h"

namespace scored {

// Rows of one table on the week's page, and on each page of a table of its own.
inline constexpr int64_t kWeekPageRows = 30;
inline constexpr int64_t kTablePageRows = 100;
// A player's records shown at most, over all weeks and tables.
inline constexpr int64_t kPlayerPageRows = 200;
// Weeks linked from a page at most, newest first.
inline constexpr int64_t kLinkedWeeks = 60;
// Days listed on the daily tables' page at most, newest first.
inline constexpr int64_t kListedDays = 60;

// A record as ranked in its table.
struct RankedRecord {
  int week = 0;      // kDailyWeek for a daily table
  int64_t key = 0;   // the table: the difficulty (TableKey), or a daily table's day
  int64_t rank = 0;  // 1 for the best
  int64_t of = 0;    // records ranked in the table
  Scores record;     // the name is the account's
  bool verified = false;
  std::string replay;  // the digest of a verified record's replay (ReplayDigest); may be empty
  bool replay_kept = false;  // its bytes are served at ReplayPath
};

// A table, or the part of it a page shows.
struct TableRows {
  int week = 0;
  int64_t key = 0;
  int64_t of = 0;  // records ranked in it
  std::vector<RankedRecord> rows;
};

// The page of a week's tables (`key` < 0) or of one table, page by page; with `week`
// kDailyWeek, a day's table (`key` the day), page by page.
struct WeekView {
  int week = 0;
  int current_week = 0;  // the one the game plays
  int today = 0;         // the server's day (YYYYMMDD), linked from every page; 0: none
  int64_t key = -1;
  int64_t page = 1;  // of one table: its page, from 1
  std::vector<TableRows> tables;
  std::vector<int> weeks;  // weeks that have records, newest first, for the links
};

// A player's page: their records, best first in each table, with the rank of each.
struct PlayerView {
  std::string name;
  int current_week = 0;
  int today = 0;
  // By week (newest first), table, then rank; the daily tables' after, newest day first.
  std::vector<RankedRecord> records;
};

// A day that has records, and how many are ranked in its table.
struct DayCount {
  int day = 0;  // YYYYMMDD
  int64_t records = 0;
};
// The daily tables' page: the days with records, newest first.
struct DaysView {
  int current_week = 0;
  int today = 0;
  std::vector<DayCount> days;
};

std::string RenderWeek(const WeekView& view);
std::string RenderPlayer(const PlayerView& view);
std::string RenderDays(const DaysView& view);
// A page saying why nothing is shown, such as "No such player".
std::string RenderMessage(int current_week, std::string_view title, std::string_view text,
                          int today = 0);

// `text` with & < > " ' as character references: safe in an element and in a quoted attribute.
std::string EscapeHtml(std::string_view text);
// `text` as one path segment: every byte but letters, digits and - . _ ~ as %XX.
std::string EscapePathPart(std::string_view text);
// A path segment back to its bytes; nothing for a bad %XX or a decoded NUL.
bool UnescapePathPart(std::string_view part, std::string* out);

// "1st", "2nd", "3rd", "4th", "11th", "412th"; with thousands grouped ("1,001st").
std::string Ordinal(int64_t n);
// 5310 as "5,310".
std::string Grouped(int64_t n);
// "Easy", "Medium", "Hard", or "Table K" for a key of no difficulty.
std::string TableName(int64_t key);
// A record's time stamp (see functions/timedate.h) as "2010-03-14".
std::string StampDay(int64_t stamp);

// The path of a player's page, of a week's and of one table's page (a daily table's for
// kDailyWeek), and of a day's table.
std::string PlayerPath(std::string_view name);
std::string WeekPath(int week);
std::string TablePath(int week, int64_t key, int64_t page);
std::string DayPath(int day);
// The daily tables' page.
inline constexpr char kDaysPath[] = "/day";
// The path of a proven record's replay file, by its table and its digest.
std::string ReplayPath(int week, int64_t key, std::string_view digest);

}  // namespace scored

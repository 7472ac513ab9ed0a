// The web pages' requests: routes, reads and replies.
#include "server/web/site.h"

#include "functions/score_keys.h"
#include "game/daily_date.h"
#include "server/api/protocol.h"
#include "server/net/http_head.h"
#include "server/verify/replay_digest.h"
#include "server/web/pages.h"

namespace scored {

namespace {

constexpr char kHtml[] = "text/html; charset=utf-8";
constexpr std::string_view kWeek = "week/", kPlayer = "player/", kDay = "day";
constexpr std::string_view kReplays = "quorbit/replays/", kReplayEnd = ".rpl";
constexpr std::string_view kDailyReplays = "daily";
// Further than this a table's pages stop: ten thousand pages of a hundred ranks.
constexpr int64_t kMaxPage = 10000;
constexpr int64_t kMaxWeek = 999999;
// A name in a path longer than this is no account's.
constexpr size_t kMaxNameBytes = 64;

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// A row of Store::Read::kTableRows or kPlayerRows from `column` on: fields, best, verified,
// replay, rank, records ranked, whether the replay's bytes are kept.
std::optional<RankedRecord> ReadRanked(const std::vector<std::string>& row, size_t column) {
  if (row.size() < column + 7) return std::nullopt;
  ScoreRef record = ParseRecord(row[column] + BestMarker + row[column + 1]);
  RankedRecord out;
  if (!record || !ReadDecimal(row[column + 4], 1, INT64_MAX, &out.rank) ||
      !ReadDecimal(row[column + 5], 1, INT64_MAX, &out.of)) {
    return std::nullopt;
  }
  out.record = *record;
  out.verified = row[column + 2] != "0" && !row[column + 2].empty();
  out.replay = row[column + 3];
  out.replay_kept = row[column + 6] == "1";
  return out;
}

// A replay's path after kReplays: WEEK/KEY/DIGEST.rpl, the week and the key in decimal, or
// daily/DAY/DIGEST.rpl, the day as YYYYMMDD (kDailyWeek, the day as its key); the digest as
// ReplayDigest writes it (lowercase hexadecimal). False for anything else.
bool ReadReplayPath(std::string_view rest, int64_t* week, int64_t* key, std::string* digest) {
  const size_t first = rest.find('/');
  const size_t second = first == std::string_view::npos ? first : rest.find('/', first + 1);
  if (second == std::string_view::npos || rest.size() != second + 1 + kReplayDigestDigits + kReplayEnd.size() ||
      rest.substr(rest.size() - kReplayEnd.size()) != kReplayEnd) {
    return false;
  }
  const std::string_view table = rest.substr(0, first), part = rest.substr(first + 1, second - first - 1);
  int day = 0;
  if (table == kDailyReplays) {
    if (!ReadDay(part, &day)) return false;
    *week = kDailyWeek;
    *key = day;
  } else if (!ReadDecimal(table, 0, kMaxWeek, week) || !ReadDecimal(part, 0, kMaxTableKey, key)) {
    return false;
  }
  *digest = rest.substr(second + 1, kReplayDigestDigits);
  for (char c : *digest) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

class Site {
 public:
  Site(Store& store, int current_week, int today)
      : store_(store), current_week_(current_week), today_(today) {}

  std::string Reply(std::string_view path, std::string_view query) {
    if (path.empty()) return Week(current_week_, -1, 1);
    if (StartsWith(path, kReplays)) return Replay(path.substr(kReplays.size()));
    if (path == kDay) return Days();
    if (StartsWith(path, std::string(kDay) + "/")) {
      int day = 0;
      int64_t page = 1;
      if (!ParseDailyDate(path.substr(kDay.size() + 1), day) || !ReadPage(query, &page)) {
        return Missing("No such page", "There is no such day or page.");
      }
      return Week(kDailyWeek, day, page);
    }
    if (StartsWith(path, kPlayer)) return Player(path.substr(kPlayer.size()));
    if (StartsWith(path, kWeek)) {
      std::string_view rest = path.substr(kWeek.size());
      const size_t slash = rest.find('/');
      int64_t week = 0, key = -1, page = 1;
      if (!ReadDecimal(rest.substr(0, slash), 0, kMaxWeek, &week) ||
          (slash != std::string_view::npos &&
           !ReadDecimal(rest.substr(slash + 1), 0, kMaxTableKey, &key))) {
        return Missing("No such page", "There is no such week or table.");
      }
      if (!ReadPage(query, &page)) return Missing("No such page", "No such page.");
      return Week(static_cast<int>(week), key, page);
    }
    return Missing("No such page", "There is no such page.");
  }

  bool failed() const { return failed_; }

 private:
  // The page asked for (?page=P), 1 when none; false for a page that is no number of them.
  static bool ReadPage(std::string_view query, int64_t* page) {
    std::optional<std::string_view> asked = QueryValue(query, "page");
    return !asked || ReadDecimal(*asked, 1, kMaxPage, page);
  }

  // A week's tables (`key` < 0), one of its tables, or (kDailyWeek) the table of the day `key`.
  std::string Week(int week, int64_t key, int64_t page) {
    WeekView view;
    view.week = week;
    view.current_week = current_week_;
    view.today = today_;
    view.key = key;
    view.page = page;
    view.weeks = Weeks();
    const int64_t rows = key < 0 ? kWeekPageRows : kTablePageRows;
    for (int64_t k = key < 0 ? 0 : key; k <= (key < 0 ? kMaxTableKey : key); ++k) {
      TableRows& table = view.tables.emplace_back();
      table.week = week;
      table.key = k;
      for (const auto& row : Read(Store::Read::kTableRows,
                                  {std::to_string(week), std::to_string(k),
                                   std::to_string((page - 1) * rows), std::to_string(rows)})) {
        if (std::optional<RankedRecord> r = ReadRanked(row, 0)) {
          r->week = week;
          r->key = k;
          table.of = r->of;
          table.rows.push_back(std::move(*r));
        }
      }
    }
    return Page(200, RenderWeek(view));
  }

  std::string Player(std::string_view part) {
    PlayerView view;
    view.current_week = current_week_;
    view.today = today_;
    if (part.size() > 3 * kMaxNameBytes || !UnescapePathPart(part, &view.name) ||
        view.name.size() > kMaxNameBytes) {
      return Missing("No such player", "There is no such player.");
    }
    for (const auto& row : Read(Store::Read::kPlayerRows,
                                {view.name, std::to_string(kPlayerPageRows)})) {
      int64_t week = 0, key = 0;
      std::optional<RankedRecord> r = ReadRanked(row, 2);
      if (!r || !ReadDecimal(row[0], kDailyWeek, kMaxWeek, &week) ||
          !ReadDecimal(row[1], 0, INT64_MAX, &key)) {
        continue;
      }
      r->week = static_cast<int>(week);
      r->key = key;
      view.records.push_back(std::move(*r));
    }
    return Page(view.records.empty() ? 404 : 200, RenderPlayer(view));
  }

  std::string Replay(std::string_view part) {
    int64_t week = 0, key = 0;
    std::string digest;
    if (!ReadReplayPath(part, &week, &key, &digest)) return Missing("No such replay", "There is no such replay.");
    const Store::Rows rows =
        Read(Store::Read::kReplay, {std::to_string(week), std::to_string(key), digest});
    std::optional<std::string> bytes;
    if (!rows.empty() && !rows[0].empty()) bytes = ReadReplayHex(rows[0][0]);
    if (failed_ || !bytes) return Missing("No such replay", "There is no such replay.");
    return HttpReply(200, "application/octet-stream", *bytes);
  }

  std::string Days() {
    DaysView view;
    view.current_week = current_week_;
    view.today = today_;
    for (const auto& row : Read(Store::Read::kDays, {std::to_string(kDailyWeek), std::to_string(kListedDays)})) {
      DayCount d;
      int64_t day = 0;
      if (row.size() < 2 || !ReadDecimal(row[0], 0, INT32_MAX, &day) ||
          !ReadDecimal(row[1], 1, INT64_MAX, &d.records)) {
        continue;
      }
      d.day = static_cast<int>(day);
      view.days.push_back(d);
    }
    return Page(200, RenderDays(view));
  }

  std::vector<int> Weeks() {
    std::vector<int> weeks;
    for (const auto& row : Read(Store::Read::kWeeks, {std::to_string(kLinkedWeeks + 1)})) {
      int64_t week = 0;
      if (!row.empty() && ReadDecimal(row[0], 0, kMaxWeek, &week)) weeks.push_back(static_cast<int>(week));
    }
    return weeks;
  }

  Store::Rows Read(Store::Read read, const std::vector<std::string>& values) {
    Store::Rows rows;
    if (!failed_ && !store_.ReadRows(read, values, &rows)) failed_ = true;
    return rows;
  }

  std::string Missing(std::string_view title, std::string_view text) {
    return Page(404, RenderMessage(current_week_, title, text, today_));
  }

  std::string Page(int status, const std::string& html) {
    if (failed_) {
      return HttpReply(503, kHtml,
                       RenderMessage(current_week_, "Database unavailable",
                                     "The score tables can't be read just now: try again soon.",
                                     today_));
    }
    return HttpReply(status, kHtml, html);
  }

  Store& store_;
  const int current_week_;
  const int today_;
  bool failed_ = false;
};

}  // namespace

bool IsWebPath(std::string_view path) {
  return path.empty() || StartsWith(path, kReplays) || StartsWith(path, kWeek) || StartsWith(path, kPlayer) || path == kDay ||
         StartsWith(path, std::string(kDay) + "/");
}

std::string WebReply(Store& store, int current_week, int today, std::string_view path,
                     std::string_view query, bool* failed) {
  Site site(store, current_week, today);
  std::string reply = site.Reply(path, query);
  *failed = site.failed();
  return reply;
}

}  // namespace scored

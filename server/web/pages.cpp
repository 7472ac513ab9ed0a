// The score tables as web pages: plain HTML with a small inline stylesheet, tables that fit a
// phone's width, no script, and nothing from a player written without escaping.
#include "server/web/pages.h"

#include <algorithm>

#include "game/daily_date.h"
#include "server/api/protocol.h"
#include "state/number_text.h"

namespace scored {

namespace {

constexpr char kStyle[] =
    "body{font:16px/1.4 sans-serif;margin:0 auto;max-width:56em;padding:0 .75em;color:#222;"
    "background:#fafaf7}"
    "header{border-bottom:2px solid #385;margin-bottom:.5em}"
    "h1{font-size:1.5em;margin:.4em 0}h1 a{color:#385;text-decoration:none}"
    "h2{font-size:1.2em;margin:1.2em 0 .3em}"
    "nav{margin:.3em 0 .6em;font-size:.95em}nav span{margin-right:.8em}"
    "a{color:#245fa8}"
    ".wrap{overflow-x:auto}"
    "table{border-collapse:collapse;width:100%}"
    "th,td{padding:.3em .45em;text-align:left;border-bottom:1px solid #ddd;white-space:nowrap}"
    "td.name{white-space:normal;word-break:break-all}"
    "th{background:#e8efe9}td.n,th.n{text-align:right}"
    "tr:nth-child(even) td{background:#f1f1ec}"
    ".proof{color:#1d7a32;font-weight:bold}"
    ".note{color:#666;font-size:.9em}"
    "footer{margin:2em 0 1em;color:#666;font-size:.85em}"
    "@media(max-width:30em){body{font-size:14px;padding:0 .3em}th,td{padding:.25em .3em}"
    ".date{display:none}}";

// A day of the stamps' calendar: twelve 31-day months, counting from day 0 of month 0.
constexpr int64_t kDay = 86400, kDaysInMonth = 31, kMonths = 12;

std::string Link(std::string_view path, std::string_view text) {
  return "<a href=\"" + EscapeHtml(path) + "\">" + std::string(text) + "</a>";
}

std::string Head(std::string_view title) {
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>" + EscapeHtml(title) + "</title><style>" + kStyle + "</style></head>\n<body>\n";
}

// The links every page carries: this week, the past weeks that have records, the daily tables.
std::string Navigation(int current_week, int today, const std::vector<int>& weeks) {
  std::string out = "<header><h1>" + Link("/", "Vornic score tables") + "</h1>\n<nav>";
  out += "<span>" + Link(WeekPath(current_week), "This week (" + std::to_string(current_week) + ")") +
         "</span>";
  std::string past;
  int64_t linked = 0;
  for (int week : weeks) {
    if (week == current_week || linked == kLinkedWeeks) continue;
    ++linked;
    past += " " + Link(WeekPath(week), std::to_string(week));
  }
  if (!past.empty()) out += "<span>Past weeks:" + past + "</span>";
  out += "<span>Daily run: ";
  if (today != 0) out += Link(DayPath(today), "today (" + DailyDateText(today) + ")") + " ";
  out += Link(kDaysPath, "all days") + "</span></nav></header>\n<main>\n";
  return out;
}

std::string Foot() {
  return "</main>\n<footer>Scores of the game's online tables. A record marked "
         "<span class=\"proof\">&#10003; proven</span> was checked by playing the replay of its "
         "game on this server.</footer>\n</body></html>\n";
}

std::string Proof(const RankedRecord& r) {
  if (!r.verified) return "<td></td>";
  std::string title = "proven by the replay of its game";
  if (!r.replay.empty()) title += ", digest " + r.replay.substr(0, 16);
  const std::string mark =
      "<span class=\"proof\" title=\"" + EscapeHtml(title) + "\">&#10003; proven</span>";
  if (r.replay.empty() || !r.replay_kept) return "<td>" + mark + "</td>";
  return "<td>" + mark + " " + Link(ReplayPath(r.week, r.key, r.replay), "replay") + "</td>";
}

// The rows of a table; `with_names`: a week's table, or else a player's own records.
std::string Rows(const std::vector<RankedRecord>& rows, bool with_names) {
  std::string out = "<div class=\"wrap\"><table>\n<thead><tr><th class=\"n\">Rank</th>";
  if (with_names) out += "<th>Name</th>";
  // No level column: this game's records hold no level reached (their Level is always 0).
  out += "<th class=\"n\">Score</th><th class=\"date\">Date</th>"
         "<th>Proof</th></tr></thead>\n<tbody>\n";
  for (const RankedRecord& r : rows) {
    out += "<tr><td class=\"n\">" + Grouped(r.rank) + "</td>";
    if (with_names) {
      out += "<td class=\"name\">" + Link(PlayerPath(r.record.Name), EscapeHtml(r.record.Name)) +
             "</td>";
    }
    out += "<td class=\"n\">" + Grouped(r.record.Score) + "</td><td class=\"date\">" +
           StampDay(r.record.Timestamp) + "</td>" + Proof(r) + "</tr>\n";
  }
  return out + "</tbody></table></div>\n";
}

std::string Records(int64_t n) { return Grouped(n) + (n == 1 ? " record" : " records"); }

// "Daily run of 2027-01-03", or the difficulty's name of a week's table.
std::string TableTitle(int week, int64_t key) {
  if (week != kDailyWeek) return TableName(key);
  return "Daily run of " + DailyDateText(static_cast<int>(key));
}

// Where a player's record is ranked: "Week 117, Easy" or "Daily run of 2027-01-03", the table
// linked at the page holding `rank` (0: unlinked).
std::string Ranked(int week, int64_t key, int64_t rank) {
  const std::string title = TableTitle(week, key);
  const std::string table =
      rank > 0 ? Link(TablePath(week, key, 1 + (rank - 1) / kTablePageRows), title) : title;
  return week == kDailyWeek ? table : "Week " + std::to_string(week) + ", " + table;
}

std::string TableSection(const WeekView& view, const TableRows& table) {
  std::string out = "<section><h2>" +
                    Link(TablePath(table.week, table.key, 1), TableTitle(table.week, table.key)) +
                    "</h2>\n";
  if (table.rows.empty()) {
    if (view.key < 0 || view.page == 1) return out + "<p class=\"note\">No records yet.</p>\n</section>\n";
    // Past the last page the table's size is not known: back to its first.
    return out + "<p class=\"note\">No records on this page. " +
           Link(TablePath(table.week, table.key, 1), "The best ranks") + "</p>\n</section>\n";
  }
  out += "<p class=\"note\">" + Records(table.of) + "</p>\n" + Rows(table.rows, true);
  const int64_t shown = table.rows.back().rank;
  if (view.key < 0) {
    if (shown < table.of) {
      out += "<p>" + Link(TablePath(table.week, table.key, 1), "All " + Records(table.of)) + "</p>\n";
    }
    return out + "</section>\n";
  }
  std::string pages;
  if (view.page > 1) {
    pages += Link(TablePath(table.week, table.key, view.page - 1), "&larr; Better ranks") + " ";
  }
  if (shown < table.of) {
    pages += Link(TablePath(table.week, table.key, view.page + 1), "Further ranks &rarr;");
  }
  if (!pages.empty()) out += "<p>" + pages + "</p>\n";
  return out + "</section>\n";
}

}  // namespace

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string EscapePathPart(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' ||
        b == '.' || b == '_' || b == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

bool UnescapePathPart(std::string_view part, std::string* out) {
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  out->clear();
  for (size_t i = 0; i < part.size(); ++i) {
    char c = part[i];
    if (c == '%') {
      if (i + 2 >= part.size()) return false;
      const int high = digit(part[i + 1]), low = digit(part[i + 2]);
      if (high < 0 || low < 0) return false;
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    if (c == '\0') return false;
    *out += c;
  }
  return true;
}

std::string Grouped(int64_t n) { return GroupedDigits(n); }

std::string Ordinal(int64_t n) { return Grouped(n) + OrdinalSuffix(n); }

std::string TableName(int64_t key) {
  static const char* const kNames[] = {"Easy", "Medium", "Hard"};
  if (key >= 0 && key < 3) return kNames[key];
  return "Table " + std::to_string(key);
}

std::string StampDay(int64_t stamp) {
  // As the game's own date text: whole days shifted so that month and day count from 0.
  const int64_t d = std::max<int64_t>(0, stamp / kDay - 32);
  auto two = [](int64_t v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
  std::string year = "0000" + std::to_string(d / (kDaysInMonth * kMonths));
  return year.substr(year.size() - 4) + "-" + two((d / kDaysInMonth) % kMonths + 1) + "-" +
         two(d % kDaysInMonth + 1);
}

std::string PlayerPath(std::string_view name) { return "/player/" + EscapePathPart(name); }

std::string WeekPath(int week) { return "/week/" + std::to_string(week); }

std::string TablePath(int week, int64_t key, int64_t page) {
  std::string path = week == kDailyWeek ? DayPath(static_cast<int>(key))
                                        : WeekPath(week) + "/" + std::to_string(key);
  return page > 1 ? path + "?page=" + std::to_string(page) : path;
}

std::string DayPath(int day) { return std::string(kDaysPath) + "/" + DailyDateText(day); }

std::string ReplayPath(int week, int64_t key, std::string_view digest) {
  const std::string table = week == kDailyWeek ? std::string("daily") : std::to_string(week);
  return "/quorbit/replays/" + table + "/" + std::to_string(key) + "/" + EscapePathPart(digest) +
         ".rpl";
}

std::string RenderWeek(const WeekView& view) {
  std::string title = "Week " + std::to_string(view.week);
  if (view.key >= 0) title = TableName(view.key) + ", " + title;
  if (view.week == view.current_week) title += " (this week)";
  if (view.week == kDailyWeek) {
    title = TableTitle(view.week, view.key) + (view.key == view.today ? " (today)" : "");
  }
  std::string out = Head(title + " - Vornic") + Navigation(view.current_week, view.today, view.weeks);
  out += "<h2>" + EscapeHtml(title) + "</h2>\n";
  if (view.key >= 0 && view.page > 1) out += "<p class=\"note\">Page " + Grouped(view.page) + "</p>\n";
  for (const TableRows& table : view.tables) out += TableSection(view, table);
  return out + Foot();
}

std::string RenderPlayer(const PlayerView& view) {
  const std::string name = EscapeHtml(view.name);
  std::string out = Head(view.name + " - Vornic") + Navigation(view.current_week, view.today, {});
  out += "<h2>" + name + "</h2>\n";
  if (view.records.empty()) {
    return out + "<p>No ranked records of " + name + ".</p>\n" + Foot();
  }
  // The standing in each table is that of the best record there, the first one listed.
  out += "<ul>\n";
  for (size_t i = 0; i < view.records.size(); ++i) {
    const RankedRecord& r = view.records[i];
    if (i > 0 && view.records[i - 1].week == r.week && view.records[i - 1].key == r.key) continue;
    out += "<li>" + Ranked(r.week, r.key, r.rank) + ": <strong>" + Ordinal(r.rank) +
           "</strong> of " + Grouped(r.of) + "</li>\n";
  }
  out += "</ul>\n";
  for (size_t i = 0; i < view.records.size();) {
    size_t end = i;
    while (end < view.records.size() && view.records[end].week == view.records[i].week &&
           view.records[end].key == view.records[i].key) {
      ++end;
    }
    const RankedRecord& first = view.records[i];
    out += "<section><h2>" + Ranked(first.week, first.key, 0) + "</h2>\n" +
           Rows(std::vector<RankedRecord>(view.records.begin() + static_cast<long>(i),
                                          view.records.begin() + static_cast<long>(end)),
                false) +
           "</section>\n";
    i = end;
  }
  return out + Foot();
}

std::string RenderDays(const DaysView& view) {
  std::string out = Head("Daily runs - Vornic") + Navigation(view.current_week, view.today, {});
  out += "<h2>Daily runs</h2>\n<p class=\"note\">One game a day, the same for every player: "
         "Medium's rules, levels made from the date.</p>\n";
  if (view.days.empty()) return out + "<p>No daily run has records yet.</p>\n" + Foot();
  out += "<ul>\n";
  for (const DayCount& d : view.days) {
    out += "<li>" + Link(DayPath(d.day), DailyDateText(d.day)) + (d.day == view.today ? " (today)" : "") +
           ": " + Records(d.records) + "</li>\n";
  }
  return out + "</ul>\n" + Foot();
}

std::string RenderMessage(int current_week, std::string_view title, std::string_view text,
                          int today) {
  return Head(std::string(title) + " - Vornic") + Navigation(current_week, today, {}) + "<h2>" +
         EscapeHtml(title) + "</h2>\n<p>" + EscapeHtml(text) + "</p>\n" + Foot();
}

}  // namespace scored

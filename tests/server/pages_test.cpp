// The score server's web pages as pure functions of their data: ranks, counts and dates in the
// words a player reads, escaping of everything a player chose, the links between the pages,
// the tags of every page closed in order, and the size a page can reach; and the figures of
// /metrics in the Prometheus text format.
#include "server/web/pages.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

#include "server/api/metrics.h"
#include "server/api/protocol.h"

namespace {

using scored::RankedRecord;

// Names an account, or an older server's row, may hold.
const char* const kHostileNames[] = {
    "<script>alert(1)</script>", "\"onmouseover=\"x", "a&b", "'quote'", "</td></tr></table>",
    "<svg onload=alert()>",      "&lt;already&gt;",
};

RankedRecord Row(const std::string& name, int64_t rank, int64_t of, bool verified = false) {
  RankedRecord r;
  r.week = 117;
  r.rank = rank;
  r.of = of;
  r.record.Name = name;
  r.record.Score = 100000 - 50 * rank;
  // 2027-01-02 on the stamps' calendar (twelve months of 31 days, from 1).
  r.record.Timestamp = ((2027 * 12 * 31) + 31 + 2) * 86400LL + 3600;
  r.verified = verified;
  if (verified) r.replay = "00112233445566778899aabbccddeeff";
  r.replay_kept = verified;
  return r;
}

scored::WeekView Week(const std::vector<RankedRecord>& rows, int64_t key = -1, int64_t page = 1) {
  scored::WeekView view;
  view.week = 117;
  view.current_week = 117;
  view.key = key;
  view.page = page;
  view.weeks = {117, 116, 115};
  for (int64_t k = key < 0 ? 0 : key; k <= (key < 0 ? 2 : key); ++k) {
    scored::TableRows& table = view.tables.emplace_back();
    table.week = 117;
    table.key = k;
    if (k == std::max<int64_t>(key, 0)) {
      table.rows = rows;
      table.of = rows.empty() ? 0 : rows.back().of;
    }
  }
  return view;
}

// The page's elements opened and closed in order: nothing from a player opened or closed one.
// Empty when they are; else what is wrong.
std::string Unbalanced(const std::string& page) {
  static const char* const kVoid[] = {"meta", "!DOCTYPE", "br"};
  std::vector<std::string> open;
  for (size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
    const size_t end = page.find('>', at);
    if (end == std::string::npos) return "a tag without its end";
    const std::string tag = page.substr(at + 1, end - at - 1);
    const bool closing = !tag.empty() && tag[0] == '/';
    const std::string name = tag.substr(closing, tag.find_first_of(" >", closing) - closing);
    if (std::find(std::begin(kVoid), std::end(kVoid), name) != std::end(kVoid)) continue;
    if (name == "style" && !closing) {
      at = page.find("</style>", end);
      if (at == std::string::npos) return "an open style";
      continue;
    }
    if (!closing) {
      open.push_back(name);
    } else if (open.empty() || open.back() != name) {
      return "</" + name + "> closes " + (open.empty() ? "nothing" : "<" + open.back() + ">");
    } else {
      open.pop_back();
    }
  }
  return open.empty() ? "" : "<" + open.back() + "> left open";
}

TEST(WebPageText, FiguresNamesAndDatesReadAsAPlayerWritesThem) {
  const struct {
    int64_t n;
    const char* ordinal;
    const char* grouped;
  } figures[] = {
      {1, "1st", "1"},         {2, "2nd", "2"},         {3, "3rd", "3"},
      {4, "4th", "4"},         {11, "11th", "11"},      {12, "12th", "12"},
      {13, "13th", "13"},      {21, "21st", "21"},      {102, "102nd", "102"},
      {111, "111th", "111"},   {412, "412th", "412"},   {1001, "1,001st", "1,001"},
      {5310, "5,310th", "5,310"}, {1234567, "1,234,567th", "1,234,567"},
  };
  for (const auto& f : figures) {
    EXPECT_EQ(scored::Ordinal(f.n), f.ordinal);
    EXPECT_EQ(scored::Grouped(f.n), f.grouped);
  }
  EXPECT_EQ(scored::Grouped(-1500), "-1,500");
  EXPECT_EQ(scored::Grouped(0), "0");

  EXPECT_EQ(scored::StampDay(Row("a", 1, 1).record.Timestamp), "2027-01-02");
  EXPECT_EQ(scored::StampDay(((2010 * 12 * 31) + 3 * 31 + 14) * 86400LL), "2010-03-14");
  EXPECT_EQ(scored::StampDay(-5), "0000-01-01");
  EXPECT_EQ(scored::TableName(0), "Easy");
  EXPECT_EQ(scored::TableName(2), "Hard");
  EXPECT_EQ(scored::TableName(7), "Table 7");
}

TEST(WebPageText, EscapingForHtmlAndPaths) {
  const struct {
    const char* text;
    const char* html;
    const char* path;
  } cases[] = {
      {"Anna", "Anna", "Anna"},
      {"<script>", "&lt;script&gt;", "%3Cscript%3E"},
      {"a&b \"c\" 'd'", "a&amp;b &quot;c&quot; &#39;d&#39;", "a%26b%20%22c%22%20%27d%27"},
      {"x/../y?z#w", "x/../y?z#w", "x%2F..%2Fy%3Fz%23w"},
      {"100%", "100%", "100%25"},
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9", "%C3%A9t%C3%A9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scored::EscapeHtml(c.text), c.html);
    EXPECT_EQ(scored::EscapePathPart(c.text), c.path);
    std::string back;
    EXPECT_TRUE(scored::UnescapePathPart(c.path, &back)) << c.path;
    EXPECT_EQ(back, c.text);
  }
  std::string back;
  EXPECT_TRUE(scored::UnescapePathPart("%3cb%3E", &back));
  EXPECT_EQ(back, "<b>");
  for (const char* bad : {"%", "%4", "a%zz", "%00", "x%0"}) {
    EXPECT_FALSE(scored::UnescapePathPart(bad, &back)) << bad;
  }
}

// Whatever a name holds, it is text on every page: the page's tags are its own, its links
// keep the name inside one path segment, and a page with hostile names has exactly the markup
// of the same page with plain ones.
TEST(WebPages, EverythingFromAPlayerIsEscaped) {
  for (const char* name : kHostileNames) {
    SCOPED_TRACE(name);
    const std::string html = scored::EscapeHtml(name);
    const std::string link = "href=\"/player/" + scored::EscapePathPart(name) + "\"";
    std::vector<RankedRecord> rows = {Row(name, 1, 2, true), Row("Plain", 2, 2)};
    rows[0].replay = std::string("\"><script>") + name;  // linked as well as shown
    scored::PlayerView player;
    player.name = name;
    player.current_week = 117;
    player.records = {Row(name, 412, 5310, true)};
    for (const std::string& page :
         {scored::RenderWeek(Week(rows)), scored::RenderWeek(Week(rows, 0, 2)),
          scored::RenderPlayer(player),
          scored::RenderMessage(117, name, std::string("No records of ") + name)}) {
      EXPECT_EQ(page.find("<script"), std::string::npos);
      EXPECT_EQ(page.find("<svg"), std::string::npos);
      EXPECT_NE(page.find(html), std::string::npos);
      EXPECT_EQ(Unbalanced(page), "");
    }
    EXPECT_NE(scored::RenderWeek(Week(rows)).find(link), std::string::npos);
  }
}

TEST(WebPages, AWeeksPageShowsEachTableWithRanksProofAndLinks) {
  std::vector<RankedRecord> rows;
  for (int64_t rank = 1; rank <= scored::kWeekPageRows; ++rank) {
    rows.push_back(Row("P" + std::to_string(rank), rank, 40, rank == 2));
  }
  const std::string page = scored::RenderWeek(Week(rows));
  EXPECT_EQ(Unbalanced(page), "");
  for (const char* expected :
       {"<title>Week 117 (this week) - Vornic</title>", "<a href=\"/week/117/0\">Easy</a>",
        "<a href=\"/week/117/1\">Medium</a>", "<a href=\"/week/117/2\">Hard</a>",
        "<a href=\"/week/116\">116</a>", "<a href=\"/week/115\">115</a>",
        "Daily run: <a href=\"/day\">all days</a>", "40 records", "<a href=\"/week/117/0\">All 40 records</a>",
        "<td class=\"n\">1</td><td class=\"name\"><a href=\"/player/P1\">P1</a></td>"
        "<td class=\"n\">99,950</td><td class=\"date\">2027-01-02</td><td></td></tr>",
        "<th class=\"n\">Score</th><th class=\"date\">Date</th>",
        "digest 0011223344556677\">&#10003; proven</span> <a href=\"/quorbit/replays/117/0/"
        "00112233445566778899aabbccddeeff.rpl\">replay</a></td>",
        "No records yet.",
        "<meta name=\"viewport\""}) {
    EXPECT_NE(page.find(expected), std::string::npos) << expected;
  }
  // The proof mark is on the verified record's row alone.
  const size_t second = page.find("/player/P2\""), third = page.find("/player/P3\"");
  EXPECT_NE(page.substr(second, third - second).find("proven</span>"), std::string::npos);
  EXPECT_EQ(page.substr(third).find("proven</span></td>"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find(">Level<"), std::string::npos);  // the records hold no level reached

  // A record proven before replays were kept shows its mark without a link to nothing.
  rows[1].replay_kept = false;
  const std::string older = scored::RenderWeek(Week(rows));
  EXPECT_NE(older.find("0011223344556677\">&#10003; proven</span></td>"), std::string::npos);
  EXPECT_EQ(older.find("/quorbit/replays/"), std::string::npos);
}

// A table of its own goes page by page: a link to better ranks past the first page, to
// further ranks while there are more.
TEST(WebPages, ATablesPagesLinkToTheirNeighbours) {
  const struct {
    int64_t page, first, last, of;
    bool better, further;
  } cases[] = {
      {1, 1, 100, 250, false, true},
      {2, 101, 200, 250, true, true},
      {3, 201, 250, 250, true, false},
      {1, 1, 7, 7, false, false},
  };
  for (const auto& c : cases) {
    std::vector<RankedRecord> rows;
    for (int64_t rank = c.first; rank <= c.last; ++rank) rows.push_back(Row("P", rank, c.of));
    const std::string page = scored::RenderWeek(Week(rows, 1, c.page));
    SCOPED_TRACE(c.page);
    EXPECT_EQ(Unbalanced(page), "");
    EXPECT_NE(page.find("Medium, Week 117"), std::string::npos);
    EXPECT_EQ(page.find("/week/117/0\""), std::string::npos);  // the other tables are not on it
    const std::string better =
        "href=\"" + scored::TablePath(117, 1, c.page - 1) + "\">&larr; Better ranks";
    const std::string further =
        "href=\"" + scored::TablePath(117, 1, c.page + 1) + "\">Further ranks &rarr;";
    EXPECT_EQ(page.find(better) != std::string::npos, c.better);
    EXPECT_EQ(page.find(further) != std::string::npos, c.further);
  }
  EXPECT_EQ(scored::TablePath(117, 1, 1), "/week/117/1");
  EXPECT_EQ(scored::TablePath(117, 1, 3), "/week/117/1?page=3");
}

TEST(WebPages, APlayersPageGivesTheirRankInEachTableAndTheirRecords) {
  scored::PlayerView player;
  player.name = "Anna";
  player.current_week = 117;
  player.records = {Row("Anna", 412, 5310, true), Row("Anna", 900, 5310), Row("Anna", 1, 1)};
  player.records[2].week = 116;
  player.records[2].key = 2;
  const std::string page = scored::RenderPlayer(player);
  EXPECT_EQ(Unbalanced(page), "");
  for (const char* expected :
       {"<h2>Anna</h2>",
        "Week 117, <a href=\"/week/117/0?page=5\">Easy</a>: <strong>412th</strong> of 5,310",
        "Week 116, <a href=\"/week/116/2\">Hard</a>: <strong>1st</strong> of 1",
        "<h2>Week 117, Easy</h2>", "<h2>Week 116, Hard</h2>", "<td class=\"n\">900</td>"}) {
    EXPECT_NE(page.find(expected), std::string::npos) << expected;
  }
  // One standing per table: the second record of Easy is listed, not ranked again.
  EXPECT_EQ(page.find("900th"), std::string::npos);

  player.records.clear();
  const std::string none = scored::RenderPlayer(player);
  EXPECT_NE(none.find("No ranked records of Anna."), std::string::npos);
  EXPECT_EQ(Unbalanced(none), "");
}

// A day's table, the list of days and a player's daily ranks: titled by the day, linked at
// /day/YYYY-MM-DD (by page) with each replay at its daily path, today's run linked from every
// page, and the days newest first with their counts.
TEST(WebPages, TheDailyTablesAreTitledAndLinkedByTheirDays) {
  constexpr int kToday = 20270103;
  std::vector<RankedRecord> rows;
  for (int64_t rank = 101; rank <= 102; ++rank) rows.push_back(Row("P" + std::to_string(rank), rank, 250, true));
  for (RankedRecord& r : rows) {
    r.week = scored::kDailyWeek;
    r.key = kToday;
  }
  scored::WeekView day;
  day.week = scored::kDailyWeek;
  day.current_week = 117;
  day.today = kToday;
  day.key = kToday;
  day.page = 2;
  day.weeks = {117};
  day.tables.push_back({scored::kDailyWeek, kToday, 250, rows});
  const std::string table = scored::RenderWeek(day);
  EXPECT_EQ(Unbalanced(table), "");
  for (const char* expected :
       {"<title>Daily run of 2027-01-03 (today) - Vornic</title>",
        "Daily run: <a href=\"/day/2027-01-03\">today (2027-01-03)</a> <a href=\"/day\">all days</a>",
        "<h2><a href=\"/day/2027-01-03\">Daily run of 2027-01-03</a></h2>", "250 records",
        "<td class=\"n\">101</td><td class=\"name\"><a href=\"/player/P101\">P101</a></td>",
        "<a href=\"/quorbit/replays/daily/20270103/00112233445566778899aabbccddeeff.rpl\">replay</a>",
        "<a href=\"/day/2027-01-03\">&larr; Better ranks</a>",
        "<a href=\"/day/2027-01-03?page=3\">Further ranks &rarr;</a>"}) {
    EXPECT_NE(table.find(expected), std::string::npos) << expected << "\n" << table;
  }
  day.today = 20270104;
  EXPECT_NE(scored::RenderWeek(day).find("<title>Daily run of 2027-01-03 - Vornic</title>"),
            std::string::npos);
  EXPECT_EQ(scored::TablePath(scored::kDailyWeek, kToday, 1), "/day/2027-01-03");
  EXPECT_EQ(scored::DayPath(20280229), "/day/2028-02-29");

  scored::DaysView days;
  days.current_week = 117;
  days.today = kToday;
  days.days = {{kToday, 1}, {20261231, 1234}};
  const std::string list = scored::RenderDays(days);
  EXPECT_EQ(Unbalanced(list), "");
  const size_t newest = list.find("<li><a href=\"/day/2027-01-03\">2027-01-03</a> (today): 1 record</li>");
  const size_t older = list.find("<li><a href=\"/day/2026-12-31\">2026-12-31</a>: 1,234 records</li>");
  EXPECT_NE(newest, std::string::npos) << list;
  EXPECT_NE(older, std::string::npos) << list;
  EXPECT_LT(newest, older);
  days.days.clear();
  EXPECT_NE(scored::RenderDays(days).find("No daily run has records yet."), std::string::npos);

  scored::PlayerView player;
  player.name = "P101";
  player.current_week = 117;
  player.today = kToday;
  player.records = {Row("P101", 3, 40), rows[0]};
  const std::string page = scored::RenderPlayer(player);
  EXPECT_EQ(Unbalanced(page), "");
  for (const char* expected :
       {"Week 117, <a href=\"/week/117/0\">Easy</a>: <strong>3rd</strong> of 40",
        "<li><a href=\"/day/2027-01-03?page=2\">Daily run of 2027-01-03</a>: <strong>101st</strong> of 250",
        "<h2>Daily run of 2027-01-03</h2>"}) {
    EXPECT_NE(page.find(expected), std::string::npos) << expected << "\n" << page;
  }
}

// The largest pages the server makes: a table page of names that escape longest, and a
// player's page of all its records.
TEST(WebPages, PagesStayWithinTheirSize) {
  constexpr size_t kMaxPageBytes = 128 * 1024;
  std::vector<RankedRecord> rows;
  for (int64_t rank = 1; rank <= scored::kTablePageRows; ++rank) {
    rows.push_back(Row(std::string(20, '&'), rank, 1000000000, true));
  }
  EXPECT_LT(scored::RenderWeek(Week(rows, 0, 2)).size(), kMaxPageBytes);
  scored::PlayerView player;
  player.name = std::string(20, '&');
  for (int64_t n = 1; n <= scored::kPlayerPageRows; ++n) {
    player.records.push_back(Row(player.name, n, 1000000000, true));
    player.records.back().key = n % 3;
    player.records.back().week = static_cast<int>(n);
  }
  EXPECT_LT(scored::RenderPlayer(player).size(), kMaxPageBytes);
}

// The exposition's samples by series ("name{labels}"); its HELP and TYPE lines apart.
std::map<std::string, double> Samples(const std::string& text) {
  std::map<std::string, double> samples;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t space = line.rfind(' ');
    samples[line.substr(0, space)] = std::stod(line.substr(space + 1));
  }
  return samples;
}

TEST(ServerMetrics, RequestsLatencyChecksAndConnectionsAreCounted) {
  using std::chrono::microseconds;
  using scored::Endpoint;
  scored::Metrics metrics;
  metrics.Answered(Endpoint::kTable, 200, microseconds(300));
  metrics.Answered(Endpoint::kTable, 200, microseconds(300));
  metrics.Answered(Endpoint::kTable, 503, microseconds(30000));
  metrics.Answered(Endpoint::kLogin, 299, microseconds(7000000));  // past the last bucket
  metrics.Answered(Endpoint::kUnread, 503, microseconds(0));
  metrics.Checked(scored::Verdict::kProven);
  metrics.Checked(scored::Verdict::kNotProven);
  metrics.Checked(scored::Verdict::kNotProven);
  metrics.StoreFailed();
  const std::string text = metrics.Text({5, 3, 1});
  std::map<std::string, double> s = Samples(text);
  const std::string table = "vornic_scored_request_duration_seconds_bucket{endpoint=\"table\",le=\"";
  const std::map<std::string, double> expected = {
      {"vornic_scored_requests_total{endpoint=\"table\",status=\"200\"}", 2},
      {"vornic_scored_requests_total{endpoint=\"table\",status=\"503\"}", 1},
      {"vornic_scored_requests_total{endpoint=\"login\",status=\"0\"}", 1},
      {"vornic_scored_requests_total{endpoint=\"unread\",status=\"503\"}", 1},
      {table + "0.0001\"}", -1},  // no such bucket
      {table + "0.0005\"}", 2},
      {table + "0.025\"}", 2},
      {table + "0.05\"}", 3},
      {table + "+Inf\"}", 3},
      {"vornic_scored_request_duration_seconds_count{endpoint=\"table\"}", 3},
      {"vornic_scored_request_duration_seconds_bucket{endpoint=\"login\",le=\"5\"}", 0},
      {"vornic_scored_request_duration_seconds_bucket{endpoint=\"login\",le=\"+Inf\"}", 1},
      {"vornic_scored_replay_checks_total{verdict=\"proven\"}", 1},
      {"vornic_scored_replay_checks_total{verdict=\"not_proven\"}", 2},
      {"vornic_scored_replay_checks_total{verdict=\"refused\"}", 0},
      {"vornic_scored_store_errors_total", 1},
      {"vornic_scored_open_connections", 5},
      {"vornic_scored_reading_heads", 3},
      {"vornic_scored_reading_bodies", 1},
  };
  for (const auto& [series, value] : expected) {
    auto it = s.find(series);
    if (value < 0) {
      EXPECT_EQ(it, s.end()) << series;
    } else {
      ASSERT_NE(it, s.end()) << series << "\n" << text;
      EXPECT_EQ(it->second, value) << series;
    }
  }
  EXPECT_NEAR(s["vornic_scored_request_duration_seconds_sum{endpoint=\"table\"}"], 0.0306, 1e-9);
  // Endpoints nobody asked for have no series.
  EXPECT_EQ(text.find("endpoint=\"verify\""), std::string::npos);
  for (const char* type : {"# TYPE vornic_scored_requests_total counter",
                           "# TYPE vornic_scored_request_duration_seconds histogram",
                           "# TYPE vornic_scored_open_connections gauge"}) {
    EXPECT_NE(text.find(type), std::string::npos) << type;
  }
}

TEST(ServerMetrics, AReplysStatusIsReadFromItsStatusLine) {
  const struct {
    const char* reply;
    int status;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\n\r\nScore Saved", 200}, {"HTTP/1.1 503 Service Unavailable\r\n", 503},
      {"HTTP/1.1 20", 0}, {"", 0}, {"HTTP/1.1 2x0 OK", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(scored::ReplyStatus(c.reply), c.status) << c.reply;
}

}  // namespace

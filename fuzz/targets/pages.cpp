// Fuzz target for the score server's web pages: names, digests and figures from the input,
// as an older server or a hostile account could have left them in the database, rendered
// into a week's page, a table's page, a player's page and a day's table (and days and counts
// into the days' page), and a path part read back. What
// came from a player must add no markup: the page holds as many < > " ' as the same page with
// every name and digest replaced by letters.
#include <algorithm>
#include <string>

#include "fuzz/targets/input.h"
#include "fuzz/targets/targets.h"
#include "server/api/protocol.h"
#include "server/web/pages.h"

namespace fuzz {

namespace {

// The markup characters of a page.
std::string Markup(const std::string& page) {
  std::string out;
  std::copy_if(page.begin(), page.end(), std::back_inserter(out),
               [](char c) { return c == '<' || c == '>' || c == '"' || c == '\''; });
  return out;
}

scored::RankedRecord Row(Input& in, const std::string& name, const std::string& replay) {
  scored::RankedRecord r;
  r.week = in.Int();
  r.key = in.Byte() % 5;
  r.rank = 1 + (in.Int() & 0xffffff);
  r.of = r.rank + (in.Int() & 0xffff);
  r.record.Name = name;
  r.record.Score = in.Int();
  r.record.Level = in.Int();
  r.record.Timestamp = static_cast<int64_t>(in.Int()) * 97;
  const int proof = in.Byte();
  r.verified = proof & 1;
  r.replay_kept = (proof & 2) != 0;  // linked by its digest, which comes from the fuzzer
  r.replay = replay;
  return r;
}

// A week's, a table's and a player's page of the same rows, and the rows as a day's table.
std::string Pages(const std::vector<scored::RankedRecord>& rows, int week, int64_t key,
                  int64_t page, int day) {
  scored::WeekView view;
  view.week = week;
  view.current_week = week + 1;
  view.weeks = {week, week + 1, week - 1};
  view.key = key;
  view.page = page;
  scored::TableRows& table = view.tables.emplace_back();
  table.week = week;
  table.key = std::max<int64_t>(0, key);
  table.rows = rows;
  table.of = rows.empty() ? 0 : rows.back().of;
  scored::PlayerView player;
  player.name = rows.empty() ? "" : rows.front().record.Name;
  player.current_week = week;
  player.records = rows;
  player.today = day;
  scored::WeekView daily = view;
  daily.week = scored::kDailyWeek;
  daily.key = day;
  daily.today = day;
  daily.tables.front().week = scored::kDailyWeek;
  daily.tables.front().key = day;
  return scored::RenderWeek(view) + scored::RenderPlayer(player) + scored::RenderWeek(daily);
}

}  // namespace

int FuzzPages(const uint8_t* data, size_t size) {
  Input in(data, size);
  const int week = in.Int() % 1000000;
  const int64_t key = static_cast<int64_t>(in.Byte() % 4) - 1;
  const int64_t page = 1 + in.Byte();
  const int day = in.Int();  // a day as a database row may hold it, real or not
  std::vector<scored::RankedRecord> rows, plain;
  for (int n = in.Byte() % 8; n > 0; --n) {
    const std::string name = in.Text(40), replay = in.Text(40);
    Input again = in;  // the same figures for the plain row
    rows.push_back(Row(in, name, replay));
    plain.push_back(Row(again, std::string(name.size(), 'n'), std::string(replay.size(), 'r')));
  }
  if (Markup(Pages(rows, week, key, page, day)) != Markup(Pages(plain, week, key, page, day)))
    Fail("pages: text from a player added markup to a page");
  // The days' page holds no text of a player's: whatever days and counts, its tags close.
  scored::DaysView days;
  days.today = day;
  for (int n = in.Byte() % 8; n > 0; --n) days.days.push_back({in.Int(), in.Int()});
  const std::string listed = scored::RenderDays(days);
  if (std::count(listed.begin(), listed.end(), '<') != std::count(listed.begin(), listed.end(), '>'))
    Fail("pages: the days' page has a tag without its end");

  const std::string part = in.Rest();
  const std::string escaped = scored::EscapePathPart(part);
  std::string back;
  if (escaped.find_first_of("/?#<>\"'& ") != std::string::npos)
    Fail("pages: a path part kept a character of a URL's or HTML's syntax");
  if (part.find('\0') == std::string::npos &&
      (!scored::UnescapePathPart(escaped, &back) || back != part))
    Fail("pages: a path part did not read back as it was escaped");
  if (scored::UnescapePathPart(part, &back) && back.find('\0') != std::string::npos)
    Fail("pages: a path part read back holding a NUL");
  return 0;
}

}  // namespace fuzz

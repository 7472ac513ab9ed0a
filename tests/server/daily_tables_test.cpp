// The real vornic-scored's daily tables: true replays of the day's run uploaded to
// daily.php, ranked in the day's table, its leader's replay and each ranked replay served; every
// refusal (no replay, a daily record sent as a week's upload, a replay of another day or of a
// difficulty, a day outside the window of yesterday to tomorrow, no date at all); and the
// window's edges by the server's settable today. On SQLite and on PostgreSQL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/daily_date.h"
#include "server/testkit/game_client.h"
#include "server/testkit/server_process.h"
#include "server/testkit/true_replays.h"
#include "server/verify/replay_digest.h"
#include "either_store.h"
#include "temp_dir.h"

namespace {

using namespace scored::testkit;
using server_test::Kind;
using server_test::KindName;
using server_test::TempDir;

constexpr int kWeek = 117;
constexpr int kToday = 20270103;
constexpr char kTodayText[] = "2027-01-03";
constexpr char kPassword[] = "pass word";
constexpr char kNeedsReplay[] = "a daily score needs the replay of its game";

std::string RawForm(const std::string& day, const std::string& name, const Scores& r,
                    const std::string& replay_field) {
  return "Day=" + day + "&Input=" + UploadInput(name, kPassword, UploadRecordText(r)) + replay_field;
}

class DailyTables : public server_test::EitherStore {
 protected:
  void StartToday(const char* today = kTodayText) {
    ASSERT_NO_FATAL_FAILURE(Start({"--today", today}));
    for (const char* name : {"Anna_D", "Bo_D", "Cleo_D"}) {
      ASSERT_EQ(GameGet(server_->port(), LoginGet(kWeek, name, kPassword)).status, 200);
    }
  }
  Reply Daily(const std::string& name, const TrueGame& game, int day = kToday) {
    return GamePost(server_->port(), kDailyPage, DailyForm(day, name, kPassword, game.record, game.bytes));
  }
  Reply Get(const std::string& path) { return GameGet(server_->port(), path); }
  TableRows Table(int day = kToday) { return RankedRows(Get(DailyTableGet(day)).body); }
};

INSTANTIATE_TEST_SUITE_P(Sqlite, DailyTables, testing::Values(Kind::kSqlite), KindName);
INSTANTIATE_TEST_SUITE_P(Postgres, DailyTables, testing::Values(Kind::kPostgres), KindName);

// Two players' true runs of the day: ranked best first in the day's table, the game's table
// text (two lines a record, the day as the level), the leader's replay the best run's bytes,
// each ranked replay at its path; the week's tables untouched, and other days empty.
TEST_P(DailyTables, AProvenRunIsRankedAndServedWithItsReplays) {
  ASSERT_NO_FATAL_FAILURE(StartToday());
  const TrueGame walked = DailyGame(kToday, true), quit = DailyGame(kToday, false);
  ASSERT_EQ(walked.error, "");
  ASSERT_EQ(quit.error, "");
  ASSERT_GT(walked.record.Score, quit.record.Score);
  EXPECT_EQ(Get("/quorbit/daily/20270103/leader.rpl").status, 404);

  EXPECT_EQ(Daily("Bo_D", quit).body, "Score Saved");
  EXPECT_EQ(Daily("Anna_D", walked).body, "Score Saved");
  const TableRows ranked = {{"Anna_D", walked.record.Score}, {"Bo_D", 0}};
  EXPECT_EQ(Table(), ranked);
  // The same run again is kept once; by another player it is refused.
  EXPECT_EQ(Daily("Anna_D", walked).body, "Score Saved");
  EXPECT_EQ(Daily("Cleo_D", walked).body,
            "score not proven: this replay is already ranked for another player");
  EXPECT_EQ(Table(), ranked);

  const Reply text = Get(DailyTableGet(kToday));
  EXPECT_EQ(text.status, 200);
  Scores anna = walked.record;
  anna.Name = "Anna_D";
  EXPECT_EQ(text.body.substr(0, text.body.find('\n')), RecordFields(anna));
  EXPECT_NE(text.body.find("|" + std::to_string(kToday) + "|3|"), std::string::npos) << text.body;

  const Reply leader = Get("/quorbit/daily/20270103/leader.rpl");
  EXPECT_EQ(leader.status, 200);
  EXPECT_NE(leader.raw.find("Content-Type: application/octet-stream"), std::string::npos);
  EXPECT_EQ(leader.raw.substr(leader.raw.size() - walked.bytes.size()), walked.bytes);
  for (const TrueGame* game : {&walked, &quit}) {
    const Reply replay = Get("/quorbit/replays/daily/20270103/" + scored::ReplayDigest(game->bytes) + ".rpl");
    EXPECT_EQ(replay.status, 200);
    EXPECT_EQ(replay.raw.substr(replay.raw.size() - game->bytes.size()), game->bytes);
  }

  for (const char* missing : {"/quorbit/tables/117/1.txt", "/quorbit/daily/20270102.txt",
                              "/quorbit/daily/20270102/leader.rpl", "/quorbit/daily/20270230.txt",
                              "/quorbit/daily/2027013.txt", "/quorbit/daily/20270103.rpl",
                              "/quorbit/daily/020270103.txt", "/quorbit/daily/20270103/other.rpl"}) {
    const Reply reply = Get(missing);
    EXPECT_EQ(reply.status, 404) << missing;
    EXPECT_NE(reply.body.find("<HEAD>"), std::string::npos) << missing;
  }
}

// The day's pages on the real server, and the operator's commands on a daily table: /day lists
// the day, its page ranks both players with their replays, a player's page gives the daily
// rank, the front page links today's run; a record removed and an account banned take their
// rows and replays with them, and the game's table and the leader's replay are what is left.
TEST_P(DailyTables, ThePagesShowTheDayAndTheOperatorsCommandsReachIt) {
  ASSERT_NO_FATAL_FAILURE(StartToday());
  const TrueGame walked = DailyGame(kToday, true), quit = DailyGame(kToday, false),
                 again = DailyGame(kToday, false, 11);
  ASSERT_EQ(Daily("Anna_D", walked).body, "Score Saved");
  ASSERT_EQ(Daily("Bo_D", quit).body, "Score Saved");
  Scores cleo = again.record;
  cleo.Timestamp = 777;
  ASSERT_EQ(GamePost(server_->port(), kDailyPage, DailyForm(kToday, "Cleo_D", kPassword, cleo, again.bytes)).body,
            "Score Saved");
  auto replay_path = [](const TrueGame& game) {
    return "/quorbit/replays/daily/20270103/" + scored::ReplayDigest(game.bytes) + ".rpl";
  };
  const struct {
    const char* path;
    std::vector<std::string> expected;
  } pages[] = {
      {"/", {"<a href=\"/day/2027-01-03\">today (2027-01-03)</a>"}},
      {"/day", {"<li><a href=\"/day/2027-01-03\">2027-01-03</a> (today): 3 records</li>"}},
      {"/day/2027-01-03",
       {"<title>Daily run of 2027-01-03 (today) - Vornic</title>",
        "<a href=\"/player/Anna_D\">Anna_D</a>", "<a href=\"/player/Bo_D\">Bo_D</a>",
        "<a href=\"" + replay_path(walked) + "\">replay</a>",
        "<a href=\"" + replay_path(quit) + "\">replay</a>"}},
      {"/player/Bo_D",
       {"<a href=\"/day/2027-01-03\">Daily run of 2027-01-03</a>: <strong>2nd</strong> of 3"}},
  };
  for (const auto& p : pages) {
    const Reply page = Get(p.path);
    EXPECT_EQ(page.status, 200) << p.path;
    for (const std::string& e : p.expected) EXPECT_NE(page.raw.find(e), std::string::npos) << p.path << ": " << e;
  }
  EXPECT_LT(Get("/day/2027-01-03").raw.find("Anna_D"), Get("/day/2027-01-03").raw.find("Bo_D"));

  ServerProcess::Ran ran = ServerProcess::Admin(db_, {"remove-record", "Cleo_D", "777", "--reason", "test"});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  ran = ServerProcess::Admin(db_, {"ban", "Anna_D", "--reason", "a bot"});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_EQ(Table(), (TableRows{{"Bo_D", 0}}));
  EXPECT_EQ(Get(replay_path(walked)).status, 404);
  EXPECT_EQ(Get(replay_path(again)).status, 404);
  EXPECT_EQ(Get(replay_path(quit)).status, 200);
  const Reply leader = Get("/quorbit/daily/20270103/leader.rpl");
  EXPECT_EQ(leader.raw.substr(leader.raw.size() - quit.bytes.size()), quit.bytes);
}

// Every refusal, with the table left as it was (one record of Bo's) and nothing kept.
TEST_P(DailyTables, EachRefusalSaysWhyAndKeepsNothing) {
  ASSERT_NO_FATAL_FAILURE(StartToday());
  const TrueGame today = DailyGame(kToday, false), yesterday = DailyGame(20270102, false, 7);
  const TrueGame easy = EasyGameOfTwoLevels();
  for (const TrueGame* game : {&today, &yesterday, &easy}) ASSERT_EQ(game->error, "");
  ASSERT_EQ(Daily("Bo_D", today).body, "Score Saved");
  const TableRows before = {{"Bo_D", 0}};

  // Anna's record of today, in each of the ways a request can go wrong.
  Scores mine = today.record;
  mine.Timestamp += 1;
  Scores medium = mine;  // the daily run's record written as one of Medium's
  medium.GameMode = 1;
  medium.Level = 0;
  Scores ahead = mine;
  ahead.Level = 20270105;
  Scores behind = mine;
  behind.Level = 20261231;
  const std::string replay = "&Replay=" + HexBytes(DailyGame(kToday, false, 9).bytes);
  const struct {
    const char* what;
    std::string page, form;  // a GET when `page` is empty: `form` is its path
    int status;
    std::string body;
  } cases[] = {
      {"no replay", kDailyPage, RawForm("20270103", "Anna_D", mine, ""), 403, kNeedsReplay},
      {"an empty replay", kDailyPage, RawForm("20270103", "Anna_D", mine, "&Replay="), 403,
       kNeedsReplay},
      {"the replay twice", kDailyPage, RawForm("20270103", "Anna_D", mine, replay + replay), 400,
       "bad score"},
      {"a classic upload", "", UploadGet(kWeek, "Anna_D", kPassword, mine), 403, kNeedsReplay},
      {"a GET of the daily upload", "", "/quorbit/daily.php?Day=20270103", 405,
       "method not allowed"},
      {"a week's verified upload", scored::testkit::kVerifiedPage,
       VerifiedForm(kWeek, "Anna_D", kPassword, mine, today.bytes), 403, kNeedsReplay},
      {"yesterday's run for today", kDailyPage,
       DailyForm(kToday, "Anna_D", kPassword, mine, yesterday.bytes), 403,
       "score not proven: the replay is of the daily run of 2027-01-02, not of the daily run of "
       "2027-01-03"},
      {"a game on Easy for today", kDailyPage,
       DailyForm(kToday, "Anna_D", kPassword, mine, easy.bytes), 403,
       "score not proven: the replay is of a game on a difficulty, not of the daily run of "
       "2027-01-03"},
      {"the daily run as Medium's", scored::testkit::kVerifiedPage,
       VerifiedForm(kWeek, "Anna_D", kPassword, medium, today.bytes), 403,
       "score not proven: the replay is of the daily run of 2027-01-03, not of a game on a "
       "difficulty"},
      {"the record of another day", kDailyPage,
       DailyForm(20270102, "Anna_D", kPassword, mine, yesterday.bytes), 400,
       "bad score: not a record of the daily run of 2027-01-02"},
      {"a day closed", kDailyPage, DailyForm(20261231, "Anna_D", kPassword, behind, today.bytes),
       403, "the daily run of 2026-12-31 is closed"},
      {"a day not begun", kDailyPage, DailyForm(20270105, "Anna_D", kPassword, ahead, today.bytes),
       403, "the daily run of 2027-01-05 has not begun"},
      {"no such day", kDailyPage, RawForm("20270230", "Anna_D", mine, replay), 400,
       "bad day: not a date written YYYYMMDD"},
      {"a day with dashes", kDailyPage, RawForm("2027-01-03", "Anna_D", mine, replay), 400,
       "bad day: not a date written YYYYMMDD"},
      {"no day", kDailyPage,
       "Input=" + UploadInput("Anna_D", kPassword, UploadRecordText(mine)) + replay, 400,
       "bad score"},
  };
  for (const auto& c : cases) {
    const Reply reply = c.page.empty() ? Get(c.form) : GamePost(server_->port(), c.page, c.form);
    EXPECT_EQ(reply.status, c.status) << c.what;
    EXPECT_EQ(reply.body, c.body) << c.what;
  }
  EXPECT_EQ(Table(), before);
  for (int day : {20270102, 20261231, 20270105}) EXPECT_EQ(Get(DailyTableGet(day)).status, 404) << day;
  EXPECT_EQ(Get(TableGet(kWeek, 1)).status, 404);

  // The daily uploads counted as their own endpoint, their checks with the verified uploads'.
  const std::string metrics = Get("/metrics").raw;
  for (const char* line : {"vornic_scored_requests_total{endpoint=\"daily\",status=\"200\"} 1\n",
                           "vornic_scored_requests_total{endpoint=\"daily\",status=\"403\"} 6\n",
                           "vornic_scored_requests_total{endpoint=\"daily\",status=\"400\"} 5\n",
                           "vornic_scored_requests_total{endpoint=\"verify\",status=\"403\"} 2\n",
                           "vornic_scored_requests_total{endpoint=\"upload\",status=\"403\"} 1\n",
                           "vornic_scored_replay_checks_total{verdict=\"proven\"} 1\n",
                           "vornic_scored_replay_checks_total{verdict=\"not_proven\"} 3\n"}) {
    EXPECT_NE(metrics.find(line), std::string::npos) << line << metrics;
  }
}

// The days open are yesterday, today and tomorrow by the server's today, over the ends of a
// month and a year (and a leap day): the day before and the day after those are refused.
TEST(DailyWindow, YesterdayTodayAndTomorrowAreOpenAndNoOtherDay) {
  const struct {
    const char* today;
    int closed, first, last, not_begun;
  } cases[] = {
      {"2027-01-01", 20261230, 20261231, 20270102, 20270103},
      {"2028-02-29", 20280227, 20280228, 20280301, 20280302},
      {"2027-03-01", 20270227, 20270228, 20270302, 20270303},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.today);
    TempDir dir;
    std::string error;
    auto server = ServerProcess::Start(dir.File("scores.db"), {"--rate", "0", "--today", c.today}, &error);
    ASSERT_TRUE(server) << error;
    const int port = server->port();
    ASSERT_EQ(GameGet(port, LoginGet(kWeek, "Anna_W", kPassword)).status, 200);
    auto upload = [&](int day) {
      const TrueGame game = DailyGame(day, false);
      EXPECT_EQ(game.error, "");
      return GamePost(port, kDailyPage, DailyForm(day, "Anna_W", kPassword, game.record, game.bytes));
    };
    int today = 0;
    ASSERT_TRUE(ParseDailyDate(c.today, today));
    for (int day : {c.first, today, c.last}) {
      EXPECT_EQ(upload(day).body, "Score Saved") << day;
      EXPECT_EQ(RankedRows(GameGet(port, DailyTableGet(day)).body).size(), 1u) << day;
    }
    EXPECT_EQ(upload(c.closed).body, "the daily run of " + DailyDateText(c.closed) + " is closed");
    EXPECT_EQ(upload(c.not_begun).body,
              "the daily run of " + DailyDateText(c.not_begun) + " has not begun");
  }
}

// --today takes a real day only.
TEST(DailyWindow, TheServerRefusesATodayThatIsNoDay) {
  TempDir dir;
  for (const char* bad : {"2027-02-30", "20270103", "yesterday"}) {
    const ServerProcess::Refusal refusal = ServerProcess::StartRefused(dir.File("scores.db"), {"--today", bad});
    EXPECT_EQ(refusal.exit_code, 1) << bad;
    EXPECT_NE(refusal.error.find("--today takes a day written YYYY-MM-DD"), std::string::npos)
        << refusal.error;
  }
}

}  // namespace

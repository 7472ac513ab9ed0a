// The real vornic-scored's web pages, metrics and health check, on SQLite and on PostgreSQL:
// the week's tables and a player's page with ranks past the 30 served, the game's own table
// unchanged beside them, hostile names (an account's, and an older server's row with quotes
// and ampersands) served as text, /metrics passing promtool and counting what was asked,
// --metrics-from, /healthz going 503 while the database is away and 200 once it is back; and
// the pages drawn by headless Chromium at a phone's and a desktop's width, their screenshots
// kept in build/test-artefacts/.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "functions/scores.h"
#include "game/daily_date.h"
#include "game/replay.h"
#include "server/testkit/game_client.h"
#include "server/testkit/postgres_cluster.h"
#include "server/testkit/server_process.h"
#include "server/testkit/true_replays.h"
#include "server/web/pages.h"
#include "either_store.h"

namespace {

using namespace scored::testkit;
using Clock = std::chrono::steady_clock;

constexpr int kWeek = 117;
constexpr char kPassword[] = "pass word";
// Players of the Easy table, ranked from the best: more than the game's table holds.
constexpr int kPlayers = 40;
// A name an account may take that a browser would read as markup.
constexpr char kMarkupName[] = "<svg onload=alert()>";
constexpr char kScriptName[] = "<script>x";

Scores Record(const std::string& name, int64_t score, int mode = 0) {
  Scores r;
  r.Score = score;
  r.Name = name;
  r.Timestamp = ((2027 * 12 * 31) + 31 + 2) * 86400LL + score;
  r.GameMode = mode;
  r.Best[30] = 1;
  return r;
}

std::string PlayerName(int i) { return "Player" + std::to_string(10 + i); }

struct Page {
  int status = 0;
  std::string head, body;
};

// A GET of `target` as a browser sends it, from `source` when given.
Page Get(int port, const std::string& target, const char* source = nullptr) {
  const std::string raw =
      Exchange(port, "GET " + target + " HTTP/1.1\r\nHost: scores.example\r\n\r\n", source);
  Page page;
  const size_t end = raw.find("\r\n\r\n");
  if (raw.size() < 12 || end == std::string::npos) return page;
  page.status = std::stoi(raw.substr(9, 3));
  page.head = raw.substr(0, end);
  page.body = raw.substr(end + 4);
  return page;
}

// Runs `program` with `args` (no shell), its standard input from `input` when given; its exit
// status, or -1 when it could not run, and what it wrote in `output`.
int RunTool(const std::vector<std::string>& command, const std::string& input, std::string* output) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], 1);
    dup2(pipe_fds[1], 2);
    const int in = input.empty() ? open("/dev/null", O_RDONLY) : open(input.c_str(), O_RDONLY);
    dup2(in, 0);
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  char buffer[4096];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) output->append(buffer, n);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool OnPath(const std::string& program) {
  std::string output;
  return RunTool({"sh", "-c", "command -v " + program}, "", &output) == 0;
}

using server_test::Kind;
using server_test::KindName;

class WebServer : public server_test::EitherStore {
 protected:
  std::string Upload(const std::string& name, const Scores& r) {
    EXPECT_EQ(GameGet(server_->port(), LoginGet(kWeek, name, kPassword)).status, 200) << name;
    return GameGet(server_->port(), UploadGet(kWeek, name, kPassword, r)).body;
  }
  // kPlayers on Easy, best first by their number; the markup names on Medium; a verified game
  // on Easy.
  void Fill() {
    for (int i = 1; i <= kPlayers; ++i) {
      ASSERT_EQ(Upload(PlayerName(i), Record(PlayerName(i), 100000 - 1000 * i)),
                i <= 30 ? "Score Saved" : "Score Saved (not in the top 30)");
    }
    ASSERT_EQ(Upload(kMarkupName, Record(kMarkupName, 3000, 1)), "Score Saved");
    ASSERT_EQ(Upload(kScriptName, Record(kScriptName, 2500, 1)), "Score Saved");
    const TrueGame game = EasyGameOfTwoLevels();
    ASSERT_EQ(game.error, "");
    ASSERT_EQ(GameGet(server_->port(), LoginGet(kWeek, "Verity", kPassword)).status, 200);
    ASSERT_EQ(GamePost(server_->port(), kVerifiedPage,
                       VerifiedForm(kWeek, "Verity", kPassword, game.record, game.bytes))
                  .body,
              "Score Saved (not in the top 30)");
  }
  Page Get(const std::string& target, const char* source = nullptr) {
    return ::Get(server_->port(), target, source);
  }
};

INSTANTIATE_TEST_SUITE_P(Sqlite, WebServer, testing::Values(Kind::kSqlite), KindName);
INSTANTIATE_TEST_SUITE_P(Postgres, WebServer, testing::Values(Kind::kPostgres), KindName);

// The front page, a table page by page and the players' pages tell every rank, past the 30
// the game's table holds, which stays as it was; names are served as text; pages that don't
// exist are 404 pages.
TEST_P(WebServer, PagesTellEveryRankAndTheGamesTableStaysAsItWas) {
  ASSERT_NO_FATAL_FAILURE(Start({}));
  ASSERT_NO_FATAL_FAILURE(Fill());
  const int of = kPlayers + 1;  // with Verity's 4400

  const Page front = Get("/");
  ASSERT_EQ(front.status, 200);
  EXPECT_NE(front.head.find("Content-Type: text/html; charset=utf-8"), std::string::npos);
  for (const std::string& expected :
       {std::string("<a href=\"/player/Player11\">Player11</a>"),
        "All " + std::to_string(of) + " records", std::string("&#10003; proven"),
        "<a href=\"/player/" + scored::EscapePathPart(kMarkupName) + "\">" +
            scored::EscapeHtml(kMarkupName) + "</a>",
        scored::EscapeHtml(kScriptName), std::string("<a href=\"/day\">all days</a>")}) {
    EXPECT_NE(front.body.find(expected), std::string::npos) << expected;
  }
  EXPECT_EQ(front.body.find("<svg"), std::string::npos);
  EXPECT_EQ(front.body.find("<script"), std::string::npos);
  // Rank 30 is on the front page, 31 not.
  EXPECT_NE(front.body.find("Player40"), std::string::npos);
  EXPECT_EQ(front.body.find("Player49"), std::string::npos);
  EXPECT_EQ(Get("/week/117").body, front.body);

  const Page easy = Get("/week/117/0");
  ASSERT_EQ(easy.status, 200);
  EXPECT_NE(easy.body.find("/player/Player50\">Player50</a>"), std::string::npos);

  // Verity's 4400 is below every player of the 40 (their least is 60,000).
  const struct {
    std::string target;
    std::string expected;
  } players[] = {
      {"/player/Player11", "<strong>1st</strong> of " + std::to_string(of)},
      {"/player/Player47", "<strong>37th</strong> of " + std::to_string(of)},
      {"/player/Verity", "<strong>41st</strong> of " + std::to_string(of)},
      {"/player/" + scored::EscapePathPart(kMarkupName), "<strong>1st</strong> of 2"},
  };
  for (const auto& p : players) {
    const Page page = Get(p.target);
    EXPECT_EQ(page.status, 200) << p.target;
    EXPECT_NE(page.body.find(p.expected), std::string::npos) << p.target << "\n" << page.body;
    EXPECT_EQ(page.body.find("<svg"), std::string::npos);
  }
  EXPECT_NE(Get("/player/Verity").body.find("&#10003; proven"), std::string::npos);

  const struct {
    const char* target;
    int status;
    const char* says;
  } missing[] = {
      {"/player/Nobody", 404, "No ranked records of Nobody."},
      {"/player/%zz", 404, "There is no such player."},
      {"/week/116", 200, "No records yet."},
      {"/week/abc", 404, "There is no such week or table."},
      {"/week/117/3", 404, "There is no such week or table."},
      {"/week/117/0?page=0", 404, "No such page."},
      {"/week/117/0?page=9", 200, "No records on this page."},
      {"/day", 200, "No daily run has records yet."},
      {"/day/2027-02-30", 404, "There is no such day or page."},
      {"/day/20270103", 404, "There is no such day or page."},
      {"/day/2027-01-03?page=0", 404, "There is no such day or page."},
      {"/day/2027-01-03", 200, "No records yet."},
  };
  for (const auto& m : missing) {
    const Page page = Get(m.target);
    EXPECT_EQ(page.status, m.status) << m.target;
    EXPECT_NE(page.body.find(m.says), std::string::npos) << m.target << "\n" << page.body;
  }

  // The game's requests are answered as before: its table holds the best 30, and what it
  // does not know stays the page it reads as "no table".
  const TableRows table = RankedRows(GameGet(server_->port(), TableGet(kWeek, 0)).body);
  ASSERT_EQ(table.size(), 30u);
  EXPECT_EQ(table.front().first, PlayerName(1));
  EXPECT_EQ(table.back().first, PlayerName(30));
  EXPECT_NE(GameGet(server_->port(), "/quorbit/nothing.php").raw.find("<HEAD>"), std::string::npos);
}

// The replay files the pages link, by their hrefs in `body`.
std::vector<std::string> ReplayLinks(const std::string& body) {
  std::vector<std::string> links;
  const std::string start = "<a href=\"/quorbit/replays/";
  for (size_t at = body.find(start); at != std::string::npos; at = body.find(start, at + 1)) {
    const size_t from = at + start.size() - std::string("/quorbit/replays/").size();
    links.push_back(body.substr(from, body.find('"', from) - from));
  }
  return links;
}

// Each proven record's page links its replay file, served byte for byte as the upload sent it
// (the game's replay reader takes it) until its record goes: pruned once its account has a
// better record past the 30, removed by the operator, or its account banned. Any other path
// of a replay is a 404.
TEST_P(WebServer, ProvenRecordsLinkTheirReplaysUntilTheRecordGoes) {
  ASSERT_NO_FATAL_FAILURE(Start({}));
  const int port = server_->port();
  // Hard's 30 served are taken, so the lost games below rank past them.
  for (int i = 1; i <= 30; ++i) {
    ASSERT_EQ(Upload(PlayerName(i), Record(PlayerName(i), 10000 + 50 * i, 2)), "Score Saved");
  }
  const struct {
    const char* name;
    TrueGame game;
    const char* saved;
  } proven[] = {
      {"Verity", EasyGameOfTwoLevels(), "Score Saved"},
      {"Prunie", HardGameLostAtOnce(5), "Score Saved (not in the top 30)"},
      {"Hardy", HardGameLostAtOnce(9), "Score Saved (not in the top 30)"},
  };
  std::map<std::string, std::string> links;  // by name
  for (const auto& p : proven) {
    ASSERT_EQ(p.game.error, "");
    ASSERT_EQ(GameGet(port, LoginGet(kWeek, p.name, kPassword)).status, 200);
    ASSERT_EQ(GamePost(port, kVerifiedPage,
                       VerifiedForm(kWeek, p.name, kPassword, p.game.record, p.game.bytes))
                  .body,
              p.saved)
        << p.name;
    const std::vector<std::string> found = ReplayLinks(Get(std::string("/player/") + p.name).body);
    ASSERT_EQ(found.size(), 1u) << p.name;
    links[p.name] = found[0];
    const Page replay = Get(found[0]);
    EXPECT_EQ(replay.status, 200) << found[0];
    EXPECT_NE(replay.head.find("Content-Type: application/octet-stream"), std::string::npos);
    EXPECT_EQ(replay.body, p.game.bytes) << p.name;
    const ReadReplay read = DecodeReplay(replay.body);
    EXPECT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.replay.score, p.game.replay.score) << p.name;
  }
  // The front page links the proven record it shows, and its tables have no level column.
  const Page front = Get("/");
  EXPECT_EQ(ReplayLinks(front.body), std::vector<std::string>{links["Verity"]});
  EXPECT_EQ(front.body.find(">Level<"), std::string::npos);
  EXPECT_EQ(ReplayLinks(Get("/week/117/2").body).size(), 2u);

  // Verity's path, /quorbit/replays/117/0/DIGEST.rpl, with one part made wrong at a time.
  const std::string good = links["Verity"];
  const std::string digest = good.substr(good.rfind('/') + 1, 64);
  std::string upper = digest;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string other = digest;
  other[0] = other[0] == '0' ? '1' : '0';
  for (const std::string& bad : {
           "/quorbit/replays/117/1/" + digest + ".rpl",   // another table
           "/quorbit/replays/116/0/" + digest + ".rpl",   // another week
           "/quorbit/replays/117/0/" + other + ".rpl",    // no such replay
           "/quorbit/replays/0117/0/" + digest + ".rpl",  // a leading zero
           "/quorbit/replays/117/3/" + digest + ".rpl",   // no such table
           "/quorbit/replays/117/-0/" + digest + ".rpl",
           "/quorbit/replays/117/0/" + upper + ".rpl",
           "/quorbit/replays/117/0/" + digest.substr(1) + ".rpl",
           "/quorbit/replays/117/0/" + digest + "0.rpl",
           "/quorbit/replays/117/0/" + digest + ".txt",
           "/quorbit/replays/117/0/" + digest,
           "/quorbit/replays/117/0/" + digest + ".rpl/",
           "/quorbit/replays/117/0/" + digest.substr(0, 62) + "'-.rpl",
           "/quorbit/replays/117/0/../0/" + digest + ".rpl",
           "/quorbit/replays/117/" + digest + ".rpl",
           "/quorbit/replays/117/0/0/" + digest + ".rpl",
           std::string("/quorbit/replays/"),
       }) {
    const Page page = Get(bad);
    EXPECT_EQ(page.status, 404) << bad;
    EXPECT_NE(page.body.find("There is no such replay."), std::string::npos) << bad;
  }
  EXPECT_EQ(Get(good).status, 200);  // none of those changed it

  // Prunie's better record makes the proven one no longer its best past the 30: it leaves.
  ASSERT_EQ(Upload("Prunie", Record("Prunie", 50, 2)), "Score Saved (not in the top 30)");
  // Verity's record removed by its time stamp, Hardy banned.
  ServerProcess::Ran ran = ServerProcess::Admin(
      db_, {"remove-record", "Verity", std::to_string(proven[0].game.record.Timestamp), "--reason",
            "test"});
  ASSERT_EQ(ran.exit_code, 0) << ran.err;
  ran = ServerProcess::Admin(db_, {"ban", "Hardy", "--reason", "test"});
  ASSERT_EQ(ran.exit_code, 0) << ran.err;
  for (const auto& [name, link] : links) EXPECT_EQ(Get(link).status, 404) << name;
  EXPECT_TRUE(ReplayLinks(Get("/week/117/2").body).empty());
}

// /metrics passes promtool and counts what was asked; both it and /healthz answer only the
// addresses given; /healthz is 503 while the database is away and 200 once it is back.
TEST_P(WebServer, MetricsAndHealthForTheOperator) {
  ASSERT_NO_FATAL_FAILURE(Start({"--metrics-from", "127.0.0.2", "--metrics-from", "127.0.0.3"}));
  ASSERT_NO_FATAL_FAILURE(Fill());
  for (int i = 0; i < 5; ++i) GameGet(server_->port(), TableGet(kWeek, 1));
  GamePost(server_->port(), kVerifiedPage, VerifiedForm(kWeek, "Verity", kPassword,
                                                        Record("Verity", 4450), "XYZ"));
  Get("/");

  EXPECT_EQ(Get("/metrics").status, 403);
  EXPECT_EQ(Get("/healthz").status, 403);
  EXPECT_EQ(Get("/healthz", "127.0.0.3").status, 200);
  const Page metrics = Get("/metrics", "127.0.0.2");
  ASSERT_EQ(metrics.status, 200);
  EXPECT_NE(metrics.head.find("Content-Type: text/plain; version=0.0.4"), std::string::npos);
  for (const char* expected : {
           "vornic_scored_requests_total{endpoint=\"table\",status=\"200\"} 5\n",
           "vornic_scored_requests_total{endpoint=\"metrics\",status=\"403\"} 1\n",
           "vornic_scored_requests_total{endpoint=\"healthz\",status=\"200\"} 1\n",
           "vornic_scored_requests_total{endpoint=\"page\",status=\"200\"} 1\n",
           "vornic_scored_requests_total{endpoint=\"verify\",status=\"200\"} 1\n",
           "vornic_scored_requests_total{endpoint=\"verify\",status=\"400\"} 1\n",
           "vornic_scored_replay_checks_total{verdict=\"proven\"} 1\n",
           "vornic_scored_store_errors_total 0\n",
           "vornic_scored_request_duration_seconds_count{endpoint=\"table\"} 5\n",
           "vornic_scored_open_connections ",
           "vornic_scored_reading_heads ",
       }) {
    EXPECT_NE(metrics.body.find(expected), std::string::npos) << expected << "\n" << metrics.body;
  }
  if (!OnPath("promtool")) {
    std::cerr << "promtool is not installed (Debian's package prometheus): the exposition is "
                 "not checked by it\n";
  } else {
    const std::string file = dir_.File("metrics.txt");
    std::ofstream(file) << metrics.body;
    std::string said;
    EXPECT_EQ(RunTool({"promtool", "check", "metrics"}, file, &said), 0) << said;
  }

  // The database goes away: SQLite's file moved out of its place (as root, taking its read
  // permission would not keep the test from reading it), PostgreSQL stopped.
  const std::string kept = dir_.File("kept.db");
  if (GetParam() == Kind::kSqlite) {
    ASSERT_EQ(rename(db_.c_str(), kept.c_str()), 0);
  } else {
    ASSERT_TRUE(cluster_->Stop());
  }
  const Page down = Get("/healthz", "127.0.0.2");
  EXPECT_EQ(down.status, 503);
  EXPECT_EQ(down.body, "database unavailable");
  EXPECT_NE(Get("/metrics", "127.0.0.2").body.find("vornic_scored_store_errors_total 1\n"),
            std::string::npos);
  if (GetParam() == Kind::kSqlite) {
    ASSERT_EQ(rename(kept.c_str(), db_.c_str()), 0);
  } else {
    ASSERT_TRUE(cluster_->Resume());
  }
  int status = 0;
  for (auto until = Clock::now() + std::chrono::seconds(5); Clock::now() < until;) {
    if ((status = Get("/healthz", "127.0.0.3").status) == 200) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(status, 200);
}

// --metrics-from takes numeric addresses only: a name would be looked up nowhere, and the
// server says so rather than serving its figures to nobody or to everyone.
TEST(WebServerOptions, MetricsFromTakesNumericAddressesOnly) {
  server_test::TempDir dir;
  for (const char* wrong : {"localhost", "127.0.0.0/8", ""}) {
    const ServerProcess::Refusal refusal =
        ServerProcess::StartRefused(dir.File("scores.db"), {"--metrics-from", wrong});
    EXPECT_EQ(refusal.exit_code, 1) << wrong;
    EXPECT_EQ(refusal.error.rfind("vornic-scored: --metrics-from takes a numeric IPv4 or IPv6 "
                                  "address\n", 0),
              0u)
        << refusal.error;
  }
}

// Rows an older server stored may hold what no account takes now (quotes, ampersands): the
// pages serve them as text too, and a link to their player finds them.
TEST(WebPagesOfOlderRows, QuotesAndAmpersandsAreServedAsText) {
  server_test::TempDir dir;
  const std::string db = dir.File("scores.db");
  std::string error;
  ASSERT_TRUE(ServerProcess::Start(db, {}, &error)) << error;  // makes the schema, then stops
  const std::string name = "a\"b&'c<i>";
  Scores r = Record(name, 5000);
  sqlite3* s = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &s), SQLITE_OK);
  sqlite3_stmt* insert = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(s,
                               "INSERT INTO scores(week, tkey, score, stamp, fields, best, "
                               "account) VALUES(117, 0, 5000, 1, ?1, ?2, ?3)",
                               -1, &insert, nullptr),
            SQLITE_OK);
  const std::string fields = RecordFields(r), best = BestValues(r);
  sqlite3_bind_text(insert, 1, fields.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(insert, 2, best.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(insert, 3, name.c_str(), -1, SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
  sqlite3_finalize(insert);
  sqlite3_close(s);

  auto server = ServerProcess::Start(db, {}, &error);
  ASSERT_TRUE(server) << error;
  const Page front = Get(server->port(), "/");
  const Page player = Get(server->port(), "/player/" + scored::EscapePathPart(name));
  for (const Page& page : {front, player}) {
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("a&quot;b&amp;&#39;c&lt;i&gt;"), std::string::npos) << page.body;
    EXPECT_EQ(page.body.find(name), std::string::npos);
    EXPECT_EQ(page.body.find("<i>"), std::string::npos);
  }
  EXPECT_NE(front.body.find("href=\"/player/a%22b%26%27c%3Ci%3E\""), std::string::npos);
  EXPECT_NE(player.body.find("<strong>1st</strong> of 1"), std::string::npos);
}

// Headless Chromium draws the front page and a player's page at a phone's and a desktop's
// width (the screenshots are kept to be looked at), and the page it builds holds the markup
// names as text: no element of theirs.
TEST(WebPagesInABrowser, ChromiumDrawsThePagesAndFindsNoMarkupFromNames) {
  if (!OnPath("chromium")) GTEST_SKIP() << "chromium is not installed (Debian's package chromium)";
  server_test::TempDir dir;
  std::string error;
  const int today = DailyDateOfDays(std::time(nullptr) / 86400);
  auto server = ServerProcess::Start(dir.File("scores.db"),
                                     {"--rate", "0", "--today", DailyDateText(today)}, &error);
  ASSERT_TRUE(server) << error;
  const int port = server->port();
  auto upload = [&](const std::string& name, const Scores& r) {
    GameGet(port, LoginGet(kWeek, name, kPassword));
    return GameGet(port, UploadGet(kWeek, name, kPassword, r)).body;
  };
  const char* const names[] = {"Anna_Lee", "Bodil", "Cleo", "Dimitri_Long_Name_20", kMarkupName,
                               kScriptName, "Evelyn"};
  int64_t score = 98000;
  for (int mode = 0; mode < 3; ++mode) {
    for (const char* name : names) {
      ASSERT_EQ(upload(name, Record(name, score, mode)), "Score Saved");
      score -= 1750;
    }
  }
  const TrueGame game = EasyGameOfTwoLevels();
  ASSERT_EQ(game.error, "");
  GameGet(port, LoginGet(kWeek, "Verity", kPassword));
  ASSERT_EQ(GamePost(port, kVerifiedPage, VerifiedForm(kWeek, "Verity", kPassword, game.record, game.bytes)).body,
            "Score Saved");
  // Today's daily run, one of them walked through its first level.
  int idle = 5;
  for (const char* name : {"Anna_Lee", kMarkupName, "Bodil", kScriptName}) {
    const TrueGame daily = DailyGame(today, idle == 5, idle);
    ++idle;
    ASSERT_EQ(daily.error, "");
    ASSERT_EQ(GamePost(port, kDailyPage, DailyForm(today, name, kPassword, daily.record, daily.bytes)).body,
              "Score Saved");
  }

  const std::string artefacts = VORNIC_ARTEFACTS_DIR;
  std::filesystem::create_directories(artefacts);
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  const std::vector<std::string> browser = {"chromium", "--headless", "--no-sandbox",
                                            "--disable-gpu", "--hide-scrollbars",
                                            "--user-data-dir=" + dir.File("chromium")};
  const struct {
    const char* name;
    std::string path;
  } pages[] = {{"front", "/"},
               {"player", "/player/Anna_Lee"},
               {"day", "/day/" + DailyDateText(today)},
               {"days", "/day"}};
  const struct {
    const char* name;
    const char* size;
  } widths[] = {{"phone", "390,844"}, {"desktop", "1440,900"}};
  for (const auto& page : pages) {
    for (const auto& width : widths) {
      const std::string shot =
          artefacts + "/web-" + page.name + "-" + width.name + ".png";
      std::filesystem::remove(shot);
      std::vector<std::string> command = browser;
      command.insert(command.end(), {"--screenshot=" + shot, std::string("--window-size=") + width.size,
                                     base + page.path});
      std::string said;
      EXPECT_EQ(RunTool(command, "", &said), 0) << said;
      EXPECT_GT(std::filesystem::exists(shot) ? std::filesystem::file_size(shot) : 0, 4096u) << shot;
    }
  }
  // The document as the browser built it, serialized again.
  std::vector<std::string> command = browser;
  command.insert(command.end(), {"--dump-dom", base + "/"});
  std::string dom;
  ASSERT_EQ(RunTool(command, "", &dom), 0) << dom;
  command.back() = base + "/day/" + DailyDateText(today);
  std::string day;
  ASSERT_EQ(RunTool(command, "", &day), 0) << day;
  dom += day;
  EXPECT_NE(dom.find("<table>"), std::string::npos) << dom;
  EXPECT_NE(dom.find(scored::EscapeHtml(kMarkupName)), std::string::npos) << dom;
  EXPECT_NE(dom.find(scored::EscapeHtml(kScriptName)), std::string::npos);
  EXPECT_EQ(dom.find("<svg"), std::string::npos);
  EXPECT_EQ(dom.find("<script"), std::string::npos);
}

}  // namespace

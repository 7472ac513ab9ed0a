// vornic-scored admin on the database of a running server, SQLite and PostgreSQL (a server of
// the test's own): a ban takes the account's records out of its tables and refuses it with
// the reason at the next request, unban lets it back; one record taken down; accounts listed
// by a plain substring; the audit of every action; tables of other keys pruned; a backup made
// while serving, served alike by a new server; the commands it refuses; and the cap on
// accounts registered by one address.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ctime>
#include <sstream>
#include <thread>

#include "game/daily_date.h"

#include "server/testkit/game_client.h"
#include "server/testkit/server_process.h"
#include "test_database.h"

namespace {

using namespace scored::testkit;

constexpr int kWeek = 117;
const std::string kPassword = "pass word";

// The names of a table's records, best first (its first field holds the score, the second
// the name).
std::vector<std::string> Names(const std::string& body) {
  std::vector<std::string> names;
  std::istringstream lines(body);
  std::string fields, best;
  while (std::getline(lines, fields) && std::getline(lines, best)) {
    std::istringstream parts(fields);
    std::string score, name;
    std::getline(parts, score, '|');
    std::getline(parts, name, '|');
    names.push_back(name);
  }
  return names;
}

using server_test::Kind;

class Admin : public testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(database_.Make(GetParam()));
    if (IsSkipped()) return;
    db_ = database_.where;
    cluster_ = database_.cluster.get();
    std::string error;
    server_ = ServerProcess::Start(db_, {"--rate", "0"}, &error);
    ASSERT_TRUE(server_) << error;
  }
  int port() const { return server_->port(); }
  Reply Upload(const std::string& name, int64_t score, int64_t stamp) {
    return GameGet(port(), UploadGet(kWeek, name, kPassword, NamedRecord(name, score, stamp)));
  }
  Reply Login(const std::string& name) { return GameGet(port(), LoginGet(kWeek, name, kPassword)); }
  std::vector<std::string> Table(int key = 0) {
    return Names(GameGet(port(), TableGet(kWeek, key)).body);
  }
  ServerProcess::Ran Run(const std::vector<std::string>& command) {
    return ServerProcess::Admin(db_, command);
  }
  // Runs `sql` on the database itself.
  void Sql(const std::string& sql) {
    if (cluster_) {
      bool ok = false;
      cluster_->Query(db_, sql, &ok);
      ASSERT_TRUE(ok) << sql;
      return;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(db_.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  server_test::TestDatabase database_;
  const server_test::TempDir& dir_ = database_.dir;
  PostgresCluster* cluster_ = nullptr;
  std::string db_;
  std::unique_ptr<ServerProcess> server_;
};

INSTANTIATE_TEST_SUITE_P(Sqlite, Admin, testing::Values(Kind::kSqlite), server_test::KindName);
INSTANTIATE_TEST_SUITE_P(Postgres, Admin, testing::Values(Kind::kPostgres),
                         server_test::KindName);

// The tables are fetched first, so that a server keeping them in memory holds them when the
// operator acts: what it serves next must already be without the banned account.
TEST_P(Admin, BanTakesTheRecordsOutAndRefusesTheAccountAtTheNextRequest) {
  for (const char* name : {"Anna_B", "Bo_Lo"}) ASSERT_EQ(Login(name).status, 200);
  ASSERT_EQ(Upload("Anna_B", 900, 1).body, "Score Saved");
  ASSERT_EQ(Upload("Anna_B", 700, 2).body, "Score Saved");
  ASSERT_EQ(Upload("Bo_Lo", 800, 3).body, "Score Saved");
  ASSERT_EQ(Upload("Anna_B", 300, 4).body, "Score Saved");
  EXPECT_EQ(Table(), (std::vector<std::string>{"Anna_B", "Bo_Lo", "Anna_B", "Anna_B"}));

  ServerProcess::Ran ran = Run({"ban", "Anna_B", "--reason", "scripted scores"});
  ASSERT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_EQ(ran.out, "banned Anna_B: 3 records removed\n");
  EXPECT_EQ(Table(), (std::vector<std::string>{"Bo_Lo"}));
  const struct {
    const char* what;
    Reply reply;
  } refused[] = {{"login", Login("Anna_B")}, {"upload", Upload("Anna_B", 950, 5)}};
  for (const auto& r : refused) {
    EXPECT_EQ(r.reply.status, 403) << r.what;
    EXPECT_EQ(r.reply.body, "account banned: scripted scores") << r.what;
  }
  EXPECT_EQ(Table(), (std::vector<std::string>{"Bo_Lo"}));
  EXPECT_EQ(Upload("Bo_Lo", 850, 6).body, "Score Saved");

  ran = Run({"unban", "Anna_B", "--reason", "appeal upheld"});
  ASSERT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_EQ(Login("Anna_B").status, 200);
  EXPECT_EQ(Upload("Anna_B", 950, 7).body, "Score Saved");
  EXPECT_EQ(Table(), (std::vector<std::string>{"Anna_B", "Bo_Lo", "Bo_Lo"}));

  ran = Run({"audit"});
  ASSERT_EQ(ran.exit_code, 0) << ran.err;
  const size_t ban = ran.out.find("\tban\tAnna_B\tscripted scores\n");
  const size_t unban = ran.out.find("\tunban\tAnna_B\tappeal upheld\n");
  EXPECT_NE(ban, std::string::npos) << ran.out;
  EXPECT_NE(unban, std::string::npos) << ran.out;
  EXPECT_LT(ban, unban);
  EXPECT_NE(ran.out.find(" UTC\t"), std::string::npos) << ran.out;
}

TEST_P(Admin, RemoveRecordTakesOneRecordOut) {
  ASSERT_EQ(Login("Anna_B").status, 200);
  ASSERT_EQ(Upload("Anna_B", 900, 1001).body, "Score Saved");
  ASSERT_EQ(Upload("Anna_B", 700, 1002).body, "Score Saved");
  EXPECT_EQ(Table().size(), 2u);
  ServerProcess::Ran ran = Run({"remove-record", "Anna_B", "1001", "--reason", "a bug"});
  ASSERT_EQ(ran.exit_code, 0) << ran.err;
  const std::string body = GameGet(port(), TableGet(kWeek, 0)).body;
  EXPECT_EQ(Names(body).size(), 1u);
  EXPECT_EQ(body.rfind("700|", 0), 0u) << body;
  EXPECT_EQ(Login("Anna_B").status, 200);  // the account stays

  ran = Run({"remove-record", "Anna_B", "1001", "--reason", "a bug"});
  EXPECT_EQ(ran.exit_code, 1);
  EXPECT_NE(ran.err.find("no record of Anna_B with the time stamp 1001"), std::string::npos)
      << ran.err;
  ran = Run({"audit"});
  EXPECT_NE(ran.out.find("\tremove-record\tAnna_B 1001\ta bug\n"), std::string::npos) << ran.out;
  EXPECT_EQ(ran.out.find("remove-record", ran.out.find("remove-record") + 1), std::string::npos)
      << "the refused one is not audited: " << ran.out;
}

// The pattern is a plain substring: wildcards of SQL match themselves only, and SQL in it is
// text to look for.
TEST_P(Admin, ListAccountsFindsAPlainSubstring) {
  for (const char* name : {"Anna_B", "AnnaXB", "Bo%Lo"}) ASSERT_EQ(Login(name).status, 200);
  ASSERT_EQ(Upload("AnnaXB", 900, 1).body, "Score Saved");
  ASSERT_EQ(Run({"ban", "Bo%Lo", "--reason", "rude name"}).exit_code, 0);
  const struct {
    const char* pattern;
    std::vector<std::string> lines;  // each line's start
  } cases[] = {
      {"", {"AnnaXB\t", "Anna_B\t", "Bo%Lo\t"}},  // by name: X before _
      {"a_B", {"Anna_B\t"}},
      {"%", {"Bo%Lo\t"}},
      {"XB", {"AnnaXB\t"}},
      {"' OR '1'='1", {}},
      {"nobody", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> command = {"list-accounts"};
    if (*c.pattern) command.push_back(c.pattern);
    ServerProcess::Ran ran = Run(command);
    ASSERT_EQ(ran.exit_code, 0) << c.pattern << ": " << ran.err;
    std::istringstream out(ran.out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), c.lines.size()) << c.pattern << ":\n" << ran.out;
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(c.lines[i], 0), 0u) << lines[i];
  }
  const std::string all = Run({"list-accounts"}).out;
  EXPECT_NE(all.find("AnnaXB\tregistered "), std::string::npos) << all;
  EXPECT_NE(all.find("\t1 records"), std::string::npos) << all;
  EXPECT_NE(all.find("Bo%Lo\tregistered "), std::string::npos) << all;
  EXPECT_NE(all.find("\tbanned: rude name\n"), std::string::npos) << all;
}

// The daily tables (week -1, the day as the key) stay for 400 days by the clock.
TEST_P(Admin, PruneRemovesTablesOfKeysNoGamePlaysAndOldDays) {
  ASSERT_EQ(Login("Anna_B").status, 200);
  ASSERT_EQ(Upload("Anna_B", 900, 1).body, "Score Saved");
  auto insert = [&](int week, int64_t key) {
    Sql("INSERT INTO scores(week, tkey, score, stamp, fields, best, account) VALUES(" +
        std::to_string(week) + ", " + std::to_string(key) + ", 50, 1, 'f" + std::to_string(key) +
        "', 'b', 'Anna_B')");
  };
  // Tables of levels and flags, as servers before stored them.
  for (int key : {105, 2000}) insert(117, key);
  const int64_t today = std::time(nullptr) / 86400;
  for (int64_t days_ago : {-1, 0, 1, 400, 401, 4000}) insert(-1, DailyDateOfDays(today - days_ago));
  ServerProcess::Ran ran = Run({"prune", "--reason", "old keys"});
  ASSERT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_EQ(ran.out,
            "removed 2 records of tables no game plays\n"
            "removed 2 records of daily tables more than 400 days old\n");
  EXPECT_EQ(Table(), (std::vector<std::string>{"Anna_B"}));
  EXPECT_EQ(Run({"prune"}).out,
            "removed 0 records of tables no game plays\n"
            "removed 0 records of daily tables more than 400 days old\n");
  EXPECT_NE(Run({"audit"}).out.find("\tprune\tkeys past 2, days before "), std::string::npos);
}

TEST_P(Admin, RefusesWhatItCantDoAndSaysWhy) {
  ASSERT_EQ(Login("Anna_B").status, 200);
  const struct {
    std::vector<std::string> command;
    const char* said;
  } cases[] = {
      {{"ban", "Anna_B"}, "ban needs --reason TEXT"},
      {{"ban", "Nobody", "--reason", "x"}, "no account named Nobody"},
      {{"ban", "Anna_B", "--reason", ""}, "the reason takes 1 to 200 printable characters"},
      {{"ban", "Anna_B", "--reason", "two\nlines"}, "the reason takes 1 to 200 printable"},
      {{"ban", "Anna_B", "--reason", std::string(201, 'x')}, "the reason takes 1 to 200"},
      {{"unban", "Anna_B"}, "Anna_B is not banned"},
      {{"remove-record", "Anna_B", "soon", "--reason", "x"}, "the time stamp is a number"},
      {{"remove-record", "Anna_B", "--reason", "x"}, "remove-record: wrong number of arguments"},
      {{"list-accounts", "a", "b"}, "list-accounts: wrong number of arguments"},
      {{"drop-tables"}, "unknown command drop-tables"},
      {{"ban", "Anna_B", "--force"}, "unknown argument --force"},
      {{}, "--db and a command are needed"},
  };
  for (const auto& c : cases) {
    ServerProcess::Ran ran = Run(c.command);
    EXPECT_EQ(ran.exit_code, 1) << c.said;
    EXPECT_NE(ran.err.find(c.said), std::string::npos) << ran.err;
    EXPECT_EQ(ran.out, "") << c.said;
  }
  EXPECT_EQ(Run({"audit"}).out, "") << "nothing refused is audited";
  EXPECT_EQ(Login("Anna_B").status, 200);
  ServerProcess::Ran backup = Run({"backup", dir_.File("copy.db")});
  if (GetParam() == Kind::kPostgres) {
    EXPECT_EQ(backup.exit_code, 1);
    EXPECT_NE(backup.err.find("pg_dump -Fc -f FILE"), std::string::npos) << backup.err;
  }
}

// A copy made while uploads go on is a database a new server serves as it is: the same tables
// and accounts.
TEST_P(Admin, ABackupMadeWhileServingIsServedAlikeByANewServer) {
  if (GetParam() == Kind::kPostgres) GTEST_SKIP() << "PostgreSQL is copied with pg_dump";
  ASSERT_EQ(Login("Anna_B").status, 200);
  for (int n = 1; n <= 40; ++n) ASSERT_EQ(Upload("Anna_B", 50 * n, n).status, 200);
  std::atomic<bool> stop{false};
  std::thread uploads([&] {
    for (int n = 41; !stop; ++n) Upload("Anna_B", 50 * (n % 40), n);
  });
  const std::string copy = dir_.File("copy.db");
  ServerProcess::Ran ran = Run({"backup", copy});
  stop = true;
  uploads.join();
  ASSERT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_EQ(ran.out, "copied to " + copy + "\n");
  std::string error;
  const std::string before = GameGet(port(), TableGet(kWeek, 0)).body;
  server_.reset();
  auto restored = ServerProcess::Start(copy, {"--rate", "0"}, &error);
  ASSERT_TRUE(restored) << error;
  const Reply table = GameGet(restored->port(), TableGet(kWeek, 0));
  EXPECT_EQ(table.status, 200);
  EXPECT_EQ(Names(table.body).size(), 30u);
  // The best 30 were in place before the copy (the uploads meanwhile tie or rank below).
  EXPECT_EQ(table.body.substr(0, table.body.find('\n')), before.substr(0, before.find('\n')));
  EXPECT_EQ(GameGet(restored->port(), LoginGet(kWeek, "Anna_B", kPassword)).status, 200);
  EXPECT_EQ(GameGet(restored->port(), LoginGet(kWeek, "Anna_B", "wrong one")).status, 403);
  EXPECT_NE(ServerProcess::Admin(copy, {"audit"}).out.find("\tbackup\t" + copy), std::string::npos);
}

// One address registers so many accounts a day, through any server of the database; others
// are not held up, and known accounts log in as before.
TEST_P(Admin, AccountsRegisteredByOneAddressAreCapped) {
  std::string error;
  server_ = ServerProcess::Start(db_, {"--rate", "0", "--accounts-per-address", "2"}, &error);
  ASSERT_TRUE(server_) << error;
  const struct {
    const char* name;
    const char* from;
    int status;
  } cases[] = {
      {"Anna_B", "127.0.0.2", 200}, {"Bo_Lo", "127.0.0.2", 200}, {"Cleo_C", "127.0.0.2", 429},
      {"Cleo_C", "127.0.0.3", 200}, {"Anna_B", "127.0.0.2", 200}, {"Dan_D", "127.0.0.2", 429},
  };
  for (const auto& c : cases) {
    const Reply reply = GameGet(port(), LoginGet(kWeek, c.name, kPassword), c.from);
    EXPECT_EQ(reply.status, c.status) << c.name << " from " << c.from;
    if (c.status == 429) {
      EXPECT_EQ(reply.body, "too many accounts registered from this address today");
    }
  }
  // A day later the address may register again.
  Sql("UPDATE registrations SET at = at - 86401");
  EXPECT_EQ(GameGet(port(), LoginGet(kWeek, "Dan_D", kPassword), "127.0.0.2").status, 200);
}

}  // namespace

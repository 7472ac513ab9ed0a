// The score server's database, each case on both stores (SQLite, and PostgreSQL on a server of
// the test's own): the best-30 rule, verified records and their replays kept once, the order of
// equal scores, durability across a reopen, literal names, concurrent writers, the upgrade of
// the schema before, a database that can't be opened and the reason it gives; a writer held
// up by a lock; and the SQLite file of the first schema upgraded in place.
#include "server/store/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>
#include <vector>

#include "functions/score_keys.h"
#include "functions/text.h"
#include "server/api/protocol.h"
#include "server/store/write_queue.h"
#include "server/testkit/postgres_cluster.h"
#include "temp_dir.h"

namespace {

Scores Record(const std::string& name, int64_t score, int64_t stamp = 1000) {
  Scores r;
  r.Score = score;
  r.Name = name;
  r.Timestamp = stamp;
  r.Best[2] = static_cast<int>(score % 1000);
  return r;
}

// The table as the game reads it: pairs of lines, each pair through the game's record reader.
std::vector<Scores> ReadTable(const std::string& text) {
  std::vector<Scores> out;
  for (int n = 1; n <= 30; ++n) {
    std::string fields = SplitText(text, "\n", 2 * n - 1);
    if (fields.find('|') == std::string::npos) continue;
    std::string best = SplitText(text, "\n", 2 * n);
    out.push_back(*ParseRecord(fields + BestMarker + best));
  }
  return out;
}

// The names of a table's records, best first.
std::vector<std::string> Names(const std::optional<std::string>& text) {
  std::vector<std::string> names;
  if (text) {
    for (const Scores& r : ReadTable(*text)) names.push_back(r.Name);
  }
  return names;
}

using scored::testkit::HeldTableLock;
using scored::testkit::PostgresCluster;
using Stored = scored::Store::Stored;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

enum class Kind { kSqlite, kPostgres };

class StoreTest : public testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    if (GetParam() == Kind::kSqlite) {
      where_ = dir_.File("scores.db");
      return;
    }
    if (!PostgresCluster::Installed()) {
      GTEST_SKIP() << "PostgreSQL is not installed (Debian's package postgresql)";
    }
    std::string error;
    cluster_ = PostgresCluster::Start(&error);
    ASSERT_TRUE(cluster_) << error;
    where_ = cluster_->NewDatabase();
    ASSERT_FALSE(where_.empty());
  }
  std::unique_ptr<scored::Store> Open(const scored::StoreSettings& settings = {}) {
    std::string error;
    auto store = scored::Store::Open(where_, settings, &error);
    EXPECT_TRUE(store) << error;
    return store;
  }
  server_test::TempDir dir_;
  std::unique_ptr<PostgresCluster> cluster_;
  std::string where_;
};

std::string KindName(const testing::TestParamInfo<Kind>& kind) {
  return kind.param == Kind::kSqlite ? "file" : "database";
}
INSTANTIATE_TEST_SUITE_P(Sqlite, StoreTest, testing::Values(Kind::kSqlite), KindName);
INSTANTIATE_TEST_SUITE_P(Postgres, StoreTest, testing::Values(Kind::kPostgres), KindName);

TEST_P(StoreTest, TableKeepsItsBestThirtyBestFirst) {
  auto store = Open();
  std::vector<int64_t> scores;
  for (int i = 1; i <= 40; ++i) scores.push_back(i * 100);
  std::shuffle(scores.begin(), scores.end(), std::mt19937(7));
  for (int64_t s : scores) store->AddScore(117, 0, Record("Anna", s), "Anna", false);
  // One below the table once it is full, and one equal to its last score but later.
  EXPECT_EQ(store->AddScore(117, 0, Record("Anna", 50), "Anna", false), Stored::kNotRanked);
  EXPECT_EQ(store->AddScore(117, 0, Record("Anna", 1100, 2000), "Anna", false), Stored::kNotRanked);
  EXPECT_EQ(store->AddScore(117, 0, Record("Anna", 1100, 500), "Anna", false), Stored::kRanked);

  auto text = store->TableText(117, 0);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find("\n\n"), std::string::npos);
  EXPECT_NE(text->back(), '\n');
  std::vector<Scores> table = ReadTable(*text);
  ASSERT_EQ(table.size(), 30u);
  EXPECT_EQ(table.front().Score, 4000);
  EXPECT_EQ(table[28].Score, 1200);
  EXPECT_EQ(table[29].Score, 1100);
  EXPECT_EQ(table[29].Timestamp, 500);
  EXPECT_EQ(table[0].Best[2], 0);
  EXPECT_EQ(table[1].Best[2], 900);
}

TEST_P(StoreTest, SameRecordIsKeptOnceAndTablesStayApart) {
  auto store = Open();
  Scores r = Record("Anna", 700);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(store->AddScore(117, 0, r, "Anna", false), Stored::kRanked);
  }
  store->AddScore(117, 2, Record("Anna", 50), "Anna", false);
  store->AddScore(118, 0, Record("Anna", 900), "Anna", false);
  EXPECT_EQ(ReadTable(*store->TableText(117, 0)).size(), 1u);
  EXPECT_EQ(ReadTable(*store->TableText(117, 2)).front().Score, 50);
  EXPECT_EQ(ReadTable(*store->TableText(118, 0)).front().Score, 900);
  EXPECT_FALSE(store->TableText(117, 1));
}

// Records an older server took (a score no game reaches, a name the game reads as "no table")
// are not served, and leave the table when it next changes.
TEST_P(StoreTest, RecordsNoLongerAcceptedAreNotServed) {
  auto store = Open();
  store->AddScore(117, 0, Record("Anna", 700), "Anna", false);
  store->AddScore(117, 0, Record("zz<hEaD>zz", 800), "zz<hEaD>zz", false);
  store->AddScore(117, 0, Record("Cleo", INT64_MAX), "Cleo", false);
  store->AddScore(117, 0, Record("Cleo", 2147483650), "Cleo", false);
  store->AddScore(117, 0, Record("Cleo", 725), "Cleo", false);
  store->AddScore(117, 0, Record("Cleo", -30), "Cleo", false);  // below 0, its step check passes
  std::vector<Scores> table = ReadTable(*store->TableText(117, 0));
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].Name, "Anna");
  for (int i = 1; i <= 30; ++i) store->AddScore(117, 0, Record("Anna", 50 * i, i), "Anna", false);
  EXPECT_EQ(ReadTable(*store->TableText(117, 0)).size(), 30u);
  EXPECT_EQ(store->TableText(117, 0)->find("Cleo"), std::string::npos);
}

TEST_P(StoreTest, NamesAreStoredAndServedLiterally) {
  auto store = Open();
  const std::string names[] = {"x') OR 1=1 --", "Bo); DROP TABLE scores", "<b>$(id)%_=`x`"};
  for (const std::string& name : names) store->AddScore(117, 0, Record(name, 50), name, false);
  bool failed = true;
  EXPECT_TRUE(store->CreateAccount(names[1], "hash", &failed));
  std::string text = *store->TableText(117, 0);
  for (const std::string& name : names) EXPECT_NE(text.find("|" + name + "|"), std::string::npos);
  EXPECT_EQ(store->AccountHash(names[1]), "hash");
  EXPECT_FALSE(store->AccountHash("x') OR '1'='1"));
}

TEST_P(StoreTest, EverythingIsThereAfterReopening) {
  {
    auto store = Open();
    bool failed = true;
    EXPECT_TRUE(store->CreateAccount("Anna", "hash-1", &failed));
    EXPECT_FALSE(store->CreateAccount("Anna", "hash-2", &failed));
    EXPECT_FALSE(failed);
    store->AddScore(117, 0, Record("Anna", 50), "Anna", false);
    ASSERT_TRUE(store->TableText(117, 0));  // cached
    store->AddScore(117, 0, Record("Anna", 100), "Anna", false);
    EXPECT_EQ(ReadTable(*store->TableText(117, 0)).size(), 2u);  // the cache followed
  }
  auto store = Open();
  EXPECT_EQ(store->AccountHash("Anna"), "hash-1");
  EXPECT_EQ(ReadTable(*store->TableText(117, 0)).size(), 2u);
}

TEST_P(StoreTest, ConcurrentWritersAllLand) {
  auto store = Open();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(store->AddScore(117, 1000 * (t * 20 + i), Record("Anna", 50 * i), "Anna", false),
                  Stored::kRanked);
        EXPECT_TRUE(store->TableText(117, 1000 * (t * 20 + i)));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int k = 0; k < 160; ++k) EXPECT_TRUE(store->TableText(117, 1000 * k)) << k;
}

// A write the database refuses (PostgreSQL takes no text that is not UTF-8; no name the
// server accepts is such) fails alone: the writes committed with it in one batch all land.
TEST_P(StoreTest, AFailedWriteFailsAlone) {
  auto store = Open();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        const std::string name = t == 0 ? "Bad\xff\xfe" : "Anna";
        const Stored stored =
            store->AddScore(117, 1000 * (t * 20 + i), Record(name, 50), name, false);
        if (t > 0) {
          EXPECT_EQ(stored, Stored::kRanked);
        } else if (GetParam() == Kind::kPostgres) {
          EXPECT_EQ(stored, Stored::kFailed);
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int k = 20; k < 160; ++k) EXPECT_TRUE(store->TableText(117, 1000 * k)) << k;
}

// A record sent again verified is the same record, now verified. With verified records only,
// unverified ones are neither served nor take a place among the 30, yet are kept (up to a
// table's worth) for when the setting is turned off again.
TEST_P(StoreTest, VerifiedRecords) {
  {
    auto store = Open();
    EXPECT_EQ(store->AddScore(117, 0, Record("Anna", 700), "Anna", false), Stored::kRanked);
    EXPECT_EQ(store->AddScore(117, 0, Record("Anna", 700), "Anna", true), Stored::kRanked);
    EXPECT_EQ(ReadTable(*store->TableText(117, 0)).size(), 1u);
    for (int i = 1; i <= 29; ++i) store->AddScore(117, 0, Record("Bo", 1000 + 50 * i), "Bo", false);
    EXPECT_EQ(ReadTable(*store->TableText(117, 0)).size(), 30u);
  }
  auto store = Open({.verified_only = true});
  std::vector<Scores> table = ReadTable(*store->TableText(117, 0));
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].Score, 700);
  EXPECT_EQ(store->AddScore(117, 0, Record("Bo", 5000), "Bo", false), Stored::kNotRanked);
  for (int i = 1; i <= 30; ++i) {
    EXPECT_EQ(store->AddScore(117, 0, Record("Cleo", 50 * i), "Cleo", true), Stored::kRanked) << i;
  }
  table = ReadTable(*store->TableText(117, 0));
  ASSERT_EQ(table.size(), 30u);
  EXPECT_EQ(table.front().Score, 1500);  // Cleo's best, ahead of Anna's 700
  EXPECT_EQ(table.back().Score, 100);    // Cleo's 50 pushed out by Anna's verified 700
  EXPECT_EQ(store->TableText(117, 0)->find("Bo"), std::string::npos);
  // Bo's 5000, sent again verified, is ranked first.
  EXPECT_EQ(store->AddScore(117, 0, Record("Bo", 5000), "Bo", true), Stored::kRanked);
  EXPECT_EQ(ReadTable(*store->TableText(117, 0)).front().Score, 5000);
  store.reset();

  // Without the setting, the best 30 of all records again: Bo's unverified ones were kept.
  // Bo's 5000 and 2450 to 1550, then Cleo's and Bo's of 1500 to 1300 (the proven first).
  store = Open();
  table = ReadTable(*store->TableText(117, 0));
  ASSERT_EQ(table.size(), 30u);
  EXPECT_EQ(table.front().Score, 5000);
  EXPECT_EQ(table[1].Name, "Bo");
  EXPECT_EQ(table[28].Name, "Cleo");
  EXPECT_EQ(table.back().Score, 1300);
  EXPECT_EQ(table.back().Name, "Bo");
}

// A verified record's replay is kept once per table, whatever time stamp its record carries:
// sent again by its account it is answered as the record kept, by another account refused.
// Tied proven records rank in the order they came, not by their time stamps.
TEST_P(StoreTest, AReplayIsKeptOncePerTable) {
  auto store = Open({.verified_only = true});
  EXPECT_EQ(store->AddScore(117, 0, Record("Bo", 4400, 900), "Bo", true, "replay B"),
            Stored::kRanked);
  for (int stamp = 0; stamp < 30; ++stamp) {
    EXPECT_EQ(store->AddScore(117, 0, Record("Anna", 4400, stamp), "Anna", true, "replay A"),
              Stored::kRanked)
        << stamp;
  }
  EXPECT_EQ(Names(store->TableText(117, 0)), (std::vector<std::string>{"Bo", "Anna"}));
  EXPECT_EQ(ReadTable(*store->TableText(117, 0))[1].Timestamp, 0);  // the first one kept
  EXPECT_EQ(store->AddScore(117, 0, Record("Cleo", 4400), "Cleo", true, "replay A"),
            Stored::kTaken);
  EXPECT_EQ(Names(store->TableText(117, 0)), (std::vector<std::string>{"Bo", "Anna"}));
  // Another table is another row.
  EXPECT_EQ(store->AddScore(118, 0, Record("Cleo", 4400), "Cleo", true, "replay A"),
            Stored::kRanked);

  // Pushed out of the 30 served by better proven records, the replay stays kept with its
  // account's best record below them: sent again it is not ranked, and it is still Anna's.
  for (int i = 1; i <= 30; ++i) {
    store->AddScore(117, 0, Record("Dan", 4400 + 50 * i), "Dan", true,
                    "replay D" + std::to_string(i));
  }
  EXPECT_EQ(store->AddScore(117, 0, Record("Anna", 4400, 5), "Anna", true, "replay A"),
            Stored::kNotRanked);
  EXPECT_EQ(store->AddScore(117, 0, Record("Cleo", 4400), "Cleo", true, "replay A"),
            Stored::kTaken);
  EXPECT_EQ(Names(store->TableText(117, 0)), std::vector<std::string>(30, "Dan"));
}

// A verified record keeps its replay's bytes, read back whole by its table and digest: every
// byte value, the largest replay an upload carries, and a classic record sent again verified.
// What no served row holds reads as no row.
TEST_P(StoreTest, AVerifiedRecordKeepsItsReplaysBytes) {
  auto store = Open();
  std::string every_byte;
  for (int i = 0; i < 256; ++i) every_byte += static_cast<char>(i);
  std::string largest(scored::kMaxVerifiedReplayBytes, '\0');
  for (size_t i = 0; i < largest.size(); ++i) largest[i] = static_cast<char>(i * 7 + i / 256);
  EXPECT_EQ(store->AddScore(117, 0, Record("Anna", 700), "Anna", true, "digest A", every_byte),
            Stored::kRanked);
  EXPECT_EQ(store->AddScore(117, 1, Record("Anna", 900), "Anna", true, "digest L", largest),
            Stored::kRanked);
  EXPECT_EQ(store->AddScore(117, 0, Record("Bo", 800), "Bo", false), Stored::kRanked);
  EXPECT_EQ(store->AddScore(117, 0, Record("Bo", 800), "Bo", true, "digest B", "bo's"),
            Stored::kRanked);
  // The same replay again, re-encoded: the bytes first kept stay.
  EXPECT_EQ(store->AddScore(117, 0, Record("Anna", 700, 5), "Anna", true, "digest A", "again"),
            Stored::kRanked);

  using Read = scored::Store::Read;
  const struct {
    std::vector<std::string> values;  // week, key, digest
    std::optional<std::string> bytes;
  } cases[] = {
      {{"117", "0", "digest A"}, every_byte},
      {{"117", "1", "digest L"}, largest},
      {{"117", "0", "digest B"}, std::string("bo's")},
      {{"117", "1", "digest A"}, std::nullopt},  // another table
      {{"116", "0", "digest A"}, std::nullopt},
      {{"117", "0", "digest"}, std::nullopt},
      {{"117", "0", "digest A' OR '1' = '1"}, std::nullopt},
      {{"117", "0", ""}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values[0] + " " + c.values[1] + " " + c.values[2]);
    scored::Store::Rows rows;
    ASSERT_TRUE(store->ReadRows(Read::kReplay, c.values, &rows));
    if (!c.bytes) {
      EXPECT_TRUE(rows.empty());
      continue;
    }
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 1u);
    EXPECT_EQ(scored::ReadReplayHex(rows[0][0]), c.bytes);
  }
  // The pages are told which rows have their bytes kept.
  scored::Store::Rows rows;
  ASSERT_TRUE(store->ReadRows(Read::kTableRows, {"117", "0", "0", "30"}, &rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][6], "1");
  EXPECT_EQ(rows[1][6], "1");
}

// Past the 30 served, each account's best record stays, so the web pages can tell any
// player's rank; the game's table is still the best 30. The reads give ranks and counts
// page by page, a player's records in every week and table, and the weeks that have records.
TEST_P(StoreTest, RanksPastTheThirtyServedAreRead) {
  auto store = Open();
  using Read = scored::Store::Read;
  auto name = [](int i) { return "P" + std::to_string(100 + i); };
  for (int i = 1; i <= 40; ++i) store->AddScore(117, 0, Record(name(i), 100 * i), name(i), false);
  // A second record of P103's, worse than its first: not its best, so not kept past the 30.
  EXPECT_EQ(store->AddScore(117, 0, Record(name(3), 250), name(3), false), Stored::kNotRanked);
  store->AddScore(116, 2, Record(name(3), 5000), name(3), true, "replay C");
  EXPECT_EQ(Names(store->TableText(117, 0)).size(), 30u);
  EXPECT_EQ(Names(store->TableText(117, 0)).back(), name(11));

  scored::Store::Rows rows;
  ASSERT_TRUE(store->ReadRows(Read::kTableRows, {"117", "0", "30", "100"}, &rows));
  ASSERT_EQ(rows.size(), 10u);
  for (size_t r = 0; r < rows.size(); ++r) {
    const int64_t rank = 31 + static_cast<int64_t>(r);
    ASSERT_EQ(rows[r].size(), 7u);
    EXPECT_EQ(rows[r][6], "0");  // no replay kept
    EXPECT_EQ(ParseRecord(rows[r][0] + BestMarker + rows[r][1])->Name, name(41 - static_cast<int>(rank)));
    EXPECT_EQ(rows[r][4], std::to_string(rank));
    EXPECT_EQ(rows[r][5], "40");
  }
  ASSERT_TRUE(store->ReadRows(Read::kTableRows, {"117", "0", "38", "1"}, &rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][4], "39");

  // Week, table, fields, best, verified, replay, rank, of, replay kept: the newest week first.
  ASSERT_TRUE(store->ReadRows(Read::kPlayerRows, {name(3), "200"}, &rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(std::vector<std::string>({rows[0][0], rows[0][1], rows[0][4], rows[0][5], rows[0][6],
                                      rows[0][7]}),
            std::vector<std::string>({"117", "0", "0", "", "38", "40"}));
  EXPECT_EQ(std::vector<std::string>({rows[1][0], rows[1][1], rows[1][4], rows[1][5], rows[1][6],
                                      rows[1][7]}),
            std::vector<std::string>({"116", "2", "1", "replay C", "1", "1"}));
  EXPECT_EQ(rows[1][8], "0");
  ASSERT_TRUE(store->ReadRows(Read::kPlayerRows, {"Nobody", "200"}, &rows));
  EXPECT_TRUE(rows.empty());

  ASSERT_TRUE(store->ReadRows(Read::kWeeks, {"10"}, &rows));
  EXPECT_EQ(rows, (scored::Store::Rows{{"117"}, {"116"}}));
  EXPECT_TRUE(store->Answers());

  // P140's second record, 30th, is pushed out by a newcomer: it leaves, as P140's best is
  // above; P111, pushed out before it, stays as its account's best.
  EXPECT_EQ(store->AddScore(117, 0, Record(name(40), 1150), name(40), false), Stored::kRanked);
  EXPECT_EQ(store->AddScore(117, 0, Record("Quinn", 5000), "Quinn", false), Stored::kRanked);
  ASSERT_TRUE(store->ReadRows(Read::kPlayerRows, {name(40), "200"}, &rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][6], "2");
  ASSERT_TRUE(store->ReadRows(Read::kPlayerRows, {name(11), "200"}, &rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][6], "31");  // again, once the record above it left
  EXPECT_EQ(rows[0][7], "41");
}

// On equal scores: proven records first, in the order they were proven (a classic record sent
// again verified is proven when that comes), then the others by their time stamps.
TEST_P(StoreTest, EqualScoresRankTheProvenFirstInTheOrderTheyCame) {
  {
    auto store = Open();
    store->AddScore(117, 0, Record("Dan", 700, 300), "Dan", false);
    store->AddScore(117, 0, Record("Eve", 700, 400), "Eve", false);
    store->AddScore(117, 0, Record("Fay", 700, 100), "Fay", false);
    store->AddScore(117, 0, Record("Bo", 700, 900), "Bo", true, "replay B");
    store->AddScore(117, 0, Record("Anna", 700, 5), "Anna", true, "replay A");
    EXPECT_EQ(store->AddScore(117, 0, Record("Eve", 700, 400), "Eve", true, "replay E"),
              Stored::kRanked);
    EXPECT_EQ(store->AddScore(117, 0, Record("Cleo", 700), "Cleo", true, "replay E"),
              Stored::kTaken);
    store->AddScore(117, 0, Record("Gus", 750, 999), "Gus", false);
  }
  auto store = Open();
  EXPECT_EQ(Names(store->TableText(117, 0)),
            (std::vector<std::string>{"Gus", "Bo", "Anna", "Eve", "Fay", "Dan"}));
}

// Opening what is no database fails with the database library's reason (SQLite's, or the
// PostgreSQL server's through libpq), never with the password given.
TEST_P(StoreTest, NoDatabaseGivesAReason) {
  const bool sqlite = GetParam() == Kind::kSqlite;
  const std::string where = sqlite ? dir_.File("")
                                   : "postgresql://vornic:Secret77@/no_such_db?host=" +
                                         where_.substr(where_.find("host=") + 5);
  std::string error;
  EXPECT_FALSE(scored::Store::Open(where, {}, &error));
  if (sqlite) {
    EXPECT_EQ(error, where + ": " + sqlite3_errstr(SQLITE_CANTOPEN));
  } else {
    EXPECT_EQ(error.rfind("the PostgreSQL database: ", 0), 0u) << error;
    EXPECT_NE(error.find("database \"no_such_db\" does not exist"), std::string::npos) << error;
  }
  EXPECT_EQ(error.find("Secret77"), std::string::npos) << error;
}

// A file that is no SQLite database is refused with SQLite's reason, and left as it was.
TEST(SqliteStoreOpen, AFileThatIsNoDatabaseGivesSqlitesReason) {
  server_test::TempDir dir;
  const std::string path = dir.File("notes.txt");
  const std::string text(4096, 'x');
  std::ofstream(path) << text;
  std::string error;
  EXPECT_FALSE(scored::Store::Open(path, {}, &error));
  EXPECT_EQ(error, path + ": " + sqlite3_errstr(SQLITE_NOTADB));
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

// A database of the schema before replay digests (SQLite's version 2, PostgreSQL's 1) holding
// proven records is upgraded in place: those keep the order they came in, ahead of the
// unverified, and a replay proven after the upgrade is kept once.
TEST_P(StoreTest, TheSchemaBeforeReplayDigestsIsUpgradedInPlace) {
  const bool sqlite = GetParam() == Kind::kSqlite;
  std::string old = sqlite ? R"(
    CREATE TABLE accounts(name TEXT PRIMARY KEY, hash TEXT NOT NULL, created INTEGER NOT NULL);
    CREATE TABLE scores(id INTEGER PRIMARY KEY, week INTEGER NOT NULL, tkey INTEGER NOT NULL,
      score INTEGER NOT NULL, stamp INTEGER NOT NULL, fields TEXT NOT NULL, best TEXT NOT NULL,
      account TEXT NOT NULL, verified INTEGER NOT NULL DEFAULT 0,
      UNIQUE(week, tkey, fields, best));
    CREATE INDEX scores_rank ON scores(week, tkey, score DESC, stamp, id);
    PRAGMA user_version = 2;
  )"
                           : R"(
    CREATE TABLE vornic_schema(version integer NOT NULL);
    CREATE TABLE accounts(name text PRIMARY KEY, hash text NOT NULL, created bigint NOT NULL);
    CREATE TABLE score_tables(week integer NOT NULL, tkey bigint NOT NULL,
      writes bigint NOT NULL DEFAULT 0, PRIMARY KEY(week, tkey));
    CREATE TABLE scores(id bigserial PRIMARY KEY, week integer NOT NULL, tkey bigint NOT NULL,
      score bigint NOT NULL, stamp bigint NOT NULL, fields text NOT NULL, best text NOT NULL,
      account text NOT NULL, verified integer NOT NULL DEFAULT 0,
      UNIQUE(week, tkey, fields, best));
    CREATE INDEX scores_rank ON scores(week, tkey, score DESC, stamp, id);
    INSERT INTO vornic_schema(version) VALUES(1);
  )";
  old += "INSERT INTO accounts VALUES('Anna', 'hash-1', 1);";
  // In the order they came: Anna's and Bo's proven, Cleo's not; by time stamp the other way.
  const struct {
    const char* name;
    int64_t stamp;
    int verified;
  } rows[] = {{"Anna", 3000, 1}, {"Bo", 2000, 1}, {"Cleo", 1000, 0}};
  for (const auto& row : rows) {
    const Scores r = Record(row.name, 700, row.stamp);
    old +=
        "INSERT INTO scores(week, tkey, score, stamp, fields, best, account, verified) "
        "VALUES(117, 0, 700, " +
        std::to_string(row.stamp) + ", '" + RecordFields(r) + "', '" + BestValues(r) + "', '" +
        row.name + "', " + std::to_string(row.verified) + ");";
  }
  auto version = [&] {
    if (!sqlite)
      return std::stoi(cluster_->Query(where_, "SELECT max(version) FROM vornic_schema"));
    sqlite3* db = nullptr;
    sqlite3_stmt* read = nullptr;
    sqlite3_open(where_.c_str(), &db);
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &read, nullptr);
    const int found = sqlite3_step(read) == SQLITE_ROW ? sqlite3_column_int(read, 0) : -1;
    sqlite3_finalize(read);
    sqlite3_close(db);
    return found;
  };
  if (sqlite) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(where_.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, old.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  } else {
    bool made = false;
    cluster_->Query(where_, old, &made);
    ASSERT_TRUE(made);
  }
  // Upgraded to the replay digests, the index of an account's rows, the operators' tables,
  // the replays' bytes and the daily tables.
  const int upgraded = version() + 5;

  auto store = Open();
  EXPECT_EQ(version(), upgraded);
  EXPECT_EQ(store->AccountHash("Anna"), "hash-1");
  EXPECT_EQ(Names(store->TableText(117, 0)), (std::vector<std::string>{"Anna", "Bo", "Cleo"}));
  EXPECT_EQ(store->AddScore(117, 0, Record("Dan", 700, 1), "Dan", true, "replay D"),
            Stored::kRanked);
  EXPECT_EQ(store->AddScore(117, 0, Record("Eve", 700), "Eve", true, "replay D"), Stored::kTaken);
  store.reset();
  store = Open();  // once upgraded, opened as it is
  EXPECT_EQ(version(), upgraded);
  EXPECT_EQ(Names(store->TableText(117, 0)),
            (std::vector<std::string>{"Anna", "Bo", "Dan", "Cleo"}));
}

// A lock held in PostgreSQL on one table's row (a session holding it by hand) turns the writes
// to that table away within the lock time-out, all of them at once, while the writes to other
// tables and accounts in the same batches land.
using StoreLockTest = StoreTest;
INSTANTIATE_TEST_SUITE_P(Postgres, StoreLockTest, testing::Values(Kind::kPostgres), KindName);

TEST_P(StoreLockTest, ALockedTableIsTurnedAwayAndTheOthersLand) {
  auto store = Open({.held_up_writes = 100});
  ASSERT_EQ(store->AddScore(117, 0, Record("Anna", 50), "Anna", false), Stored::kRanked);
  HeldTableLock lock(where_, 117, 0);
  ASSERT_TRUE(lock.held());

  struct Outcome {
    Stored stored = Stored::kFailed;
    Clock::duration took{};
  };
  std::vector<Outcome> locked(6), others(6);
  bool created = false, failed = true;
  std::atomic<int> done = 0;
  std::vector<std::thread> writers;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < 6; ++i) {
    writers.emplace_back([&, i] {
      locked[i].stored = store->AddScore(117, 0, Record("Anna", 100 + 50 * i), "Anna", false);
      locked[i].took = Clock::now() - start;
      ++done;
    });
    writers.emplace_back([&, i] {
      others[i].stored = store->AddScore(117, 1, Record("Anna", 100 + 50 * i), "Anna", false);
      others[i].took = Clock::now() - start;
      ++done;
    });
  }
  writers.emplace_back([&] {
    created = store->CreateAccount("Bo", "hash", &failed);
    ++done;
  });
  // Without time-outs the writes would wait for the lock: it goes after 5 s.
  while (done < 13 && Clock::now() - start < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(milliseconds(10));
  }
  lock.Release();
  for (std::thread& t : writers) t.join();
  // Within the game's 3 seconds.
  for (const Outcome& o : locked) {
    EXPECT_EQ(o.stored, Stored::kBusy);
    EXPECT_LT(o.took, std::chrono::seconds(3));
  }
  for (const Outcome& o : others) {
    EXPECT_EQ(o.stored, Stored::kRanked);
    EXPECT_LT(o.took, std::chrono::seconds(3));
  }
  EXPECT_TRUE(created);
  EXPECT_EQ(store->AddScore(117, 0, Record("Anna", 700), "Anna", false), Stored::kRanked);
  EXPECT_EQ(ReadTable(*store->TableText(117, 0)).size(), 2u);
  EXPECT_EQ(ReadTable(*store->TableText(117, 1)).size(), 6u);
}

// A writer held up (here by another connection's write lock on the file) lets only so many
// writes wait: the rest are refused at once, and the waiting ones all land once it moves.
// One address registers so many accounts in 24 hours; another address, or the same one a day
// later, is not held up; a taken name stays taken.
TEST_P(StoreTest, RegistrationsAreCappedPerAddressForADay) {
  auto store = Open({.registrations_per_day = 2});
  const struct {
    const char* name;
    const char* address;
    bool made, capped;
  } cases[] = {
      {"Anna", "192.0.2.1", true, false},  {"Bo", "192.0.2.1", true, false},
      {"Cleo", "192.0.2.1", false, true},  {"Cleo", "192.0.2.2", true, false},
      {"Anna", "192.0.2.3", false, false}, {"Dan", "192.0.2.1", false, true},
  };
  for (const auto& c : cases) {
    bool failed = true, capped = true;
    EXPECT_EQ(store->CreateAccount(c.name, "hash", &failed, c.address, &capped), c.made)
        << c.name << " from " << c.address;
    EXPECT_FALSE(failed);
    EXPECT_EQ(capped, c.capped) << c.name << " from " << c.address;
  }
  EXPECT_FALSE(store->AccountHash("Dan"));
  const std::string aged = "UPDATE registrations SET at = at - 86401";
  if (cluster_) {
    bool ok = false;
    cluster_->Query(where_, aged, &ok);
    ASSERT_TRUE(ok);
  } else {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(where_.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, aged.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  bool failed = true, capped = true;
  EXPECT_TRUE(store->CreateAccount("Dan", "hash", &failed, "192.0.2.1", &capped));
  EXPECT_FALSE(capped);
}

// Another process's commit to the file (the operator's command) is in the next fetch, though
// the table was cached, and so is a ban.
TEST(SqliteStoreShared, ChangesOfAnotherConnectionAreServedAtTheNextFetch) {
  server_test::TempDir dir;
  const std::string path = dir.File("scores.db");
  std::string error;
  auto store = scored::Store::Open(path, {}, &error);
  ASSERT_TRUE(store) << error;
  ASSERT_EQ(store->AddScore(117, 0, Record("Anna", 900), "Anna", false), Stored::kRanked);
  ASSERT_EQ(store->AddScore(117, 0, Record("Bo", 800), "Bo", false), Stored::kRanked);
  EXPECT_EQ(Names(store->TableText(117, 0)), (std::vector<std::string>{"Anna", "Bo"}));
  bool failed = true;
  EXPECT_FALSE(store->BanReason("Anna", &failed));
  EXPECT_FALSE(failed);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(other,
                         "BEGIN; DELETE FROM scores WHERE account = 'Anna'; INSERT INTO "
                         "bans VALUES('Anna', 'scripted', 1); COMMIT;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);
  EXPECT_EQ(Names(store->TableText(117, 0)), (std::vector<std::string>{"Bo"}));
  EXPECT_EQ(store->BanReason("Anna", &failed), "scripted");
}

TEST(SqliteStoreHeldUp, OnlySoManyWritesWaitAndNoneIsLost) {
  server_test::TempDir dir;
  const std::string path = dir.File("scores.db");
  std::string error;
  auto store = scored::Store::Open(path, {.held_up_writes = 3}, &error);
  ASSERT_TRUE(store) << error;
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::atomic<int> landed = 0;
  std::vector<std::thread> waiting;
  for (int i = 1; i <= 3; ++i) {
    waiting.emplace_back([&, i] {
      if (store->AddScore(117, 0, Record("Anna", 50 * i), "Anna", false) == Stored::kRanked) {
        ++landed;
      }
    });
  }
  std::this_thread::sleep_for(scored::WriteQueue::kHeldUp + milliseconds(200));
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(store->AddScore(117, 1, Record("Bo", 50), "Bo", false), Stored::kBusy);
  bool failed = false;
  EXPECT_FALSE(store->CreateAccount("Bo", "hash", &failed));
  EXPECT_TRUE(failed);
  EXPECT_LT(Clock::now() - start, milliseconds(100));
  EXPECT_EQ(landed, 0);
  ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(holder);
  for (std::thread& t : waiting) t.join();
  EXPECT_EQ(landed, 3);
  EXPECT_EQ(ReadTable(*store->TableText(117, 0)).size(), 3u);
  EXPECT_EQ(store->AddScore(117, 1, Record("Bo", 50), "Bo", false), Stored::kRanked);
  EXPECT_TRUE(store->CreateAccount("Bo", "hash", &failed));
}

// A file of the first schema (before the verified flag), as the servers before it left it,
// is upgraded in place with everything kept.
TEST(SqliteStoreUpgrade, FirstSchemaIsUpgradedInPlace) {
  server_test::TempDir dir;
  const std::string path = dir.File("old.db");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const std::string fields = RecordFields(Record("Anna", 700)),
                    best = BestValues(Record("Anna", 700));
  const std::string old = R"(
    CREATE TABLE accounts(name TEXT PRIMARY KEY, hash TEXT NOT NULL, created INTEGER NOT NULL);
    CREATE TABLE scores(id INTEGER PRIMARY KEY, week INTEGER NOT NULL, tkey INTEGER NOT NULL,
      score INTEGER NOT NULL, stamp INTEGER NOT NULL, fields TEXT NOT NULL, best TEXT NOT NULL,
      account TEXT NOT NULL, UNIQUE(week, tkey, fields, best));
    CREATE INDEX scores_rank ON scores(week, tkey, score DESC, stamp, id);
    INSERT INTO accounts VALUES('Anna', 'hash-1', 1);
    INSERT INTO scores(week, tkey, score, stamp, fields, best, account)
      VALUES(117, 0, 700, 1000, ')" +
                          fields + "', '" + best + "', 'Anna');";
  ASSERT_EQ(sqlite3_exec(db, old.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  std::string error;
  auto store = scored::Store::Open(path, {.verified_only = true}, &error);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(store->AccountHash("Anna"), "hash-1");
  EXPECT_FALSE(store->TableText(117, 0));  // kept, but not verified
  EXPECT_EQ(store->AddScore(117, 0, Record("Anna", 700), "Anna", true), Stored::kRanked);
  EXPECT_EQ(ReadTable(*store->TableText(117, 0)).size(), 1u);
  store.reset();

  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* version = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version, nullptr);
  ASSERT_EQ(sqlite3_step(version), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(version, 0), 7);
  sqlite3_finalize(version);
  // A schema newer than this server's is refused, not overwritten.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_FALSE(scored::Store::Open(path, {}, &error));
  EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

}  // namespace

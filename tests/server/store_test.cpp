// The score server's database: the best-30 rule, durability across a reopen, literal names,
// and concurrent writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

#include "functions/score_keys.h"
#include "functions/text.h"
#include "server/protocol.h"
#include "server/store.h"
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

class StoreTest : public testing::Test {
 protected:
  std::unique_ptr<scored::Store> Open() {
    std::string error;
    auto store = scored::Store::Open(dir_.File("scores.db"), &error);
    EXPECT_TRUE(store) << error;
    return store;
  }
  server_test::TempDir dir_;
};

TEST_F(StoreTest, TableKeepsItsBestThirtyBestFirst) {
  auto store = Open();
  std::vector<int64_t> scores;
  for (int i = 1; i <= 40; ++i) scores.push_back(i * 100);
  std::shuffle(scores.begin(), scores.end(), std::mt19937(7));
  for (int64_t s : scores) store->AddScore(117, 0, Record("Anna", s), "Anna");
  // One below the table once it is full, and one equal to its last score but later.
  EXPECT_EQ(store->AddScore(117, 0, Record("Anna", 50), "Anna"), scored::Store::Stored::kNotRanked);
  EXPECT_EQ(store->AddScore(117, 0, Record("Anna", 1100, 2000), "Anna"),
            scored::Store::Stored::kNotRanked);
  EXPECT_EQ(store->AddScore(117, 0, Record("Anna", 1100, 500), "Anna"),
            scored::Store::Stored::kRanked);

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

TEST_F(StoreTest, SameRecordIsKeptOnceAndTablesStayApart) {
  auto store = Open();
  Scores r = Record("Anna", 700);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(store->AddScore(117, 0, r, "Anna"), scored::Store::Stored::kRanked);
  }
  store->AddScore(117, 2, Record("Anna", 50), "Anna");
  store->AddScore(118, 0, Record("Anna", 900), "Anna");
  EXPECT_EQ(ReadTable(*store->TableText(117, 0)).size(), 1u);
  EXPECT_EQ(ReadTable(*store->TableText(117, 2)).front().Score, 50);
  EXPECT_EQ(ReadTable(*store->TableText(118, 0)).front().Score, 900);
  EXPECT_FALSE(store->TableText(117, 1));
}

// Records an older server took (a score no game reaches, a name the game reads as "no table")
// are not served, and leave the table when it next changes.
TEST_F(StoreTest, RecordsNoLongerAcceptedAreNotServed) {
  auto store = Open();
  store->AddScore(117, 0, Record("Anna", 700), "Anna");
  store->AddScore(117, 0, Record("zz<hEaD>zz", 800), "zz<hEaD>zz");
  store->AddScore(117, 0, Record("Cleo", INT64_MAX), "Cleo");
  store->AddScore(117, 0, Record("Cleo", 2147483650), "Cleo");
  store->AddScore(117, 0, Record("Cleo", 725), "Cleo");
  std::vector<Scores> table = ReadTable(*store->TableText(117, 0));
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].Name, "Anna");
  for (int i = 1; i <= 30; ++i) store->AddScore(117, 0, Record("Anna", 50 * i, i), "Anna");
  EXPECT_EQ(ReadTable(*store->TableText(117, 0)).size(), 30u);
  EXPECT_EQ(store->TableText(117, 0)->find("Cleo"), std::string::npos);
}

TEST_F(StoreTest, NamesAreStoredAndServedLiterally) {
  auto store = Open();
  const std::string names[] = {"x') OR 1=1 --", "Bo); DROP TABLE scores", "<b>$(id)%_=`x`"};
  for (const std::string& name : names) store->AddScore(117, 0, Record(name, 50), name);
  bool failed = true;
  EXPECT_TRUE(store->CreateAccount(names[1], "hash", &failed));
  std::string text = *store->TableText(117, 0);
  for (const std::string& name : names) EXPECT_NE(text.find("|" + name + "|"), std::string::npos);
  EXPECT_EQ(store->AccountHash(names[1]), "hash");
  EXPECT_FALSE(store->AccountHash("x') OR '1'='1"));
}

TEST_F(StoreTest, EverythingIsThereAfterReopening) {
  {
    auto store = Open();
    bool failed = true;
    EXPECT_TRUE(store->CreateAccount("Anna", "hash-1", &failed));
    EXPECT_FALSE(store->CreateAccount("Anna", "hash-2", &failed));
    EXPECT_FALSE(failed);
    store->AddScore(117, 0, Record("Anna", 50), "Anna");
    ASSERT_TRUE(store->TableText(117, 0));  // cached
    store->AddScore(117, 0, Record("Anna", 100), "Anna");
    EXPECT_EQ(ReadTable(*store->TableText(117, 0)).size(), 2u);  // the cache followed
  }
  auto store = Open();
  EXPECT_EQ(store->AccountHash("Anna"), "hash-1");
  EXPECT_EQ(ReadTable(*store->TableText(117, 0)).size(), 2u);
}

TEST_F(StoreTest, ConcurrentWritersAllLand) {
  auto store = Open();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(store->AddScore(117, 1000 * (t * 20 + i), Record("Anna", 50 * i), "Anna"),
                  scored::Store::Stored::kRanked);
        EXPECT_TRUE(store->TableText(117, 1000 * (t * 20 + i)));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int k = 0; k < 160; ++k) EXPECT_TRUE(store->TableText(117, 1000 * k)) << k;
}

TEST_F(StoreTest, AFolderIsNotADatabase) {
  std::string error;
  EXPECT_FALSE(scored::Store::Open(dir_.File(""), &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace

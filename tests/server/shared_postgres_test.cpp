// Several real vornic-scored processes on one PostgreSQL database (a server of the test's
// own): every client gets the same tables, one account per name, exactly the best 30 of
// concurrent uploads; nothing acknowledged is lost when one server is killed, and a database
// restart gives 503 replies while it is down and service again after, without a restart of
// the servers.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "game/daily_date.h"
#include "server/testkit/game_client.h"
#include "server/testkit/postgres_cluster.h"
#include "server/testkit/server_process.h"
#include "server/testkit/true_replays.h"

namespace {

using namespace scored::testkit;
using Clock = std::chrono::steady_clock;

constexpr int kWeek = 117;
const std::string kName = "Anna_B", kPassword = "pass word";

Scores Record(int n) {
  Scores r;
  r.Name = kName;
  r.Score = 50 * n;
  r.Timestamp = n;
  return r;
}

// The scores of a table's reply, best first: two lines a record, the first starting with it.
std::vector<int64_t> Scores_(const std::string& body) {
  std::vector<int64_t> out;
  std::istringstream lines(body);
  std::string fields, best;
  while (std::getline(lines, fields) && std::getline(lines, best))
    out.push_back(std::stoll(fields));
  return out;
}

class SharedPostgres : public testing::Test {
 protected:
  void SetUp() override {
    if (!PostgresCluster::Installed()) {
      GTEST_SKIP() << "PostgreSQL is not installed (Debian's package postgresql)";
    }
    std::string error;
    cluster_ = PostgresCluster::Start(&error);
    ASSERT_TRUE(cluster_) << error;
    uri_ = cluster_->NewDatabase();
    ASSERT_FALSE(uri_.empty());
    for (auto& server : servers_) {
      server = ServerProcess::Start(uri_, {"--rate", "0"}, &error);
      ASSERT_TRUE(server) << error;
    }
    ASSERT_EQ(GameGet(port(0), LoginGet(kWeek, kName, kPassword)).status, 200);
  }
  int port(int server) const { return servers_[server]->port(); }
  std::string Count(const std::string& sql) { return cluster_->Query(uri_, sql); }

  // `clients` threads, taking turns between the servers, upload rising scores (n = 1, 2, ...)
  // until `stop`; the numbers acknowledged (200: stored, ranked or not) and every status seen.
  struct Uploads {
    std::mutex mutex;
    std::vector<int> acknowledged;
    std::set<int> statuses;
    std::atomic<int> answered{0}, saved{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    void Join() {
      stop = true;
      for (std::thread& t : threads) t.join();
    }
  };
  void Upload(Uploads& u, int clients, int limit) {
    for (int c = 0; c < clients; ++c) {
      u.threads.emplace_back([this, &u, c, clients, limit] {
        for (int i = 0; i < limit && !u.stop; ++i) {
          const int n = i * clients + c + 1;
          const int server = c % 2;
          Reply reply = GameGet(port(server), UploadGet(kWeek, kName, kPassword, Record(n)));
          std::lock_guard<std::mutex> lock(u.mutex);
          u.statuses.insert(reply.status);
          if (reply.status == 200) {
            u.acknowledged.push_back(n);
            ++u.saved;
          }
          ++u.answered;
        }
      });
    }
  }
  // Every acknowledged upload that 30 better ones have not pushed out is in the table.
  void ExpectKept(const std::vector<int>& acknowledged, int server) {
    std::vector<int64_t> kept = Scores_(GameGet(port(server), TableGet(kWeek, 0)).body);
    ASSERT_EQ(kept.size(), 30u);
    const int64_t lowest = kept.back();
    for (int n : acknowledged) {
      if (50 * n < lowest) continue;
      EXPECT_NE(std::find(kept.begin(), kept.end(), 50 * n), kept.end())
          << "upload " << n << " was acknowledged but is gone";
    }
  }

  std::unique_ptr<PostgresCluster> cluster_;
  std::string uri_;
  std::unique_ptr<ServerProcess> servers_[2];
};

// Each server keeps the tables it served in memory: an upload acknowledged by one is in what
// the other serves at its next fetch, though the other held the table from before it.
TEST_F(SharedPostgres, AnUploadThroughOneIsServedByTheOtherAtItsNextFetch) {
  for (int n = 1; n <= 20; ++n) {
    const int via = n % 2, other = 1 - via;
    ASSERT_EQ(GameGet(port(via), UploadGet(kWeek, kName, kPassword, Record(n))).body,
              "Score Saved");
    const std::vector<int64_t> table = Scores_(GameGet(port(other), TableGet(kWeek, 0)).body);
    ASSERT_EQ(table.size(), static_cast<size_t>(n)) << "upload " << n;
    EXPECT_EQ(table.front(), 50 * n);
  }
}

// A day's table the same: each daily run uploaded through one server is in the other's next
// fetch of the day's table, ranked, and its leader's replay is the best run's.
TEST_F(SharedPostgres, ADailyUploadThroughOneIsServedByTheOtherAtItsNextFetch) {
  // The servers' own today: a day stays open until the day after tomorrow.
  const int today = DailyDateOfDays(std::time(nullptr) / 86400);
  const TrueGame quit = DailyGame(today, false), walked = DailyGame(today, true);
  ASSERT_EQ(quit.error, "");
  ASSERT_EQ(walked.error, "");
  ASSERT_EQ(GameGet(port(1), DailyTableGet(today)).status, 404);
  ASSERT_EQ(GameGet(port(1), LoginGet(kWeek, "Bo_Lo", kPassword)).status, 200);
  const struct {
    int via;
    const char* name;
    const TrueGame& game;
    TableRows table;
  } uploads[] = {
      {0, "Bo_Lo", quit, {{"Bo_Lo", 0}}},
      {1, kName.c_str(), walked, {{kName, walked.record.Score}, {"Bo_Lo", 0}}},
  };
  for (const auto& u : uploads) {
    ASSERT_EQ(GamePost(port(u.via), kDailyPage,
                       DailyForm(today, u.name, kPassword, u.game.record, u.game.bytes)).body,
              "Score Saved");
    const int other = 1 - u.via;
    EXPECT_EQ(RankedRows(GameGet(port(other), DailyTableGet(today)).body), u.table) << u.name;
    const std::string leader =
        GameGet(port(other), "/quorbit/daily/" + std::to_string(today) + "/leader.rpl").raw;
    const std::string& best = u.table.size() == 1 ? quit.bytes : walked.bytes;
    EXPECT_EQ(leader.substr(leader.size() - std::min(leader.size(), best.size())), best) << u.name;
  }
}

// The same while other clients fetch the table through both servers all along, so that reads
// of each version race to be kept: every fetch after an acknowledgement holds the upload.
TEST_F(SharedPostgres, FetchesRacingUploadsNeverServeATableFromBeforeAnAcknowledgement) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> fetchers;
  for (int f = 0; f < 6; ++f) {
    fetchers.emplace_back([&, f] {
      while (!stop) GameGet(port(f % 2), TableGet(kWeek, 0));
    });
  }
  for (int n = 1; n <= 60; ++n) {
    const int via = n % 2, other = 1 - via;
    ASSERT_EQ(GameGet(port(via), UploadGet(kWeek, kName, kPassword, Record(n))).status, 200);
    const std::vector<int64_t> table = Scores_(GameGet(port(other), TableGet(kWeek, 0)).body);
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table.front(), 50 * n) << "upload " << n << " through server " << via;
  }
  stop = true;
  for (std::thread& t : fetchers) t.join();
}

// Registrations of one name through both servers at once, with different passwords: one
// account, whose password is the one that was welcomed.
TEST_F(SharedPostgres, SimultaneousRegistrationsMakeOneAccount) {
  for (int round = 0; round < 6; ++round) {
    const std::string name = "Twin_" + std::to_string(round);
    int status[2] = {0, 0};
    std::thread a(
        [&] { status[0] = GameGet(port(0), LoginGet(kWeek, name, "password A")).status; });
    std::thread b(
        [&] { status[1] = GameGet(port(1), LoginGet(kWeek, name, "password B")).status; });
    a.join();
    b.join();
    EXPECT_EQ(std::count(status, status + 2, 200), 1) << name;
    EXPECT_EQ(std::count(status, status + 2, 403), 1) << name;
    const int winner = status[0] == 200 ? 0 : 1;
    const std::string password = winner == 0 ? "password A" : "password B";
    EXPECT_EQ(GameGet(port(1 - winner), LoginGet(kWeek, name, password)).status, 200);
    EXPECT_EQ(Count("SELECT count(*) FROM accounts WHERE name = '" + name + "'"), "1");
  }
}

// Uploads to one table from eight clients through both servers: exactly the best 30 of them
// stay, and both servers serve that same table.
TEST_F(SharedPostgres, ConcurrentUploadsKeepExactlyTheBestThirty) {
  Uploads u;
  Upload(u, 8, 40);
  for (std::thread& t : u.threads) t.join();
  ASSERT_EQ(u.saved, 8 * 40);
  const std::string table = GameGet(port(0), TableGet(kWeek, 0)).body;
  EXPECT_EQ(GameGet(port(1), TableGet(kWeek, 0)).body, table);
  std::vector<int64_t> kept = Scores_(table);
  ASSERT_EQ(kept.size(), 30u);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(kept[i], 50 * (320 - i));
  EXPECT_EQ(Count("SELECT count(*) FROM scores WHERE week = 117 AND tkey = 0"), "30");
}

// One of two servers killed with SIGKILL in the middle of uploads through both: the other
// serves every upload either acknowledged.
TEST_F(SharedPostgres, KillingOneServerLosesNothingAcknowledged) {
  Uploads u;
  Upload(u, 4, 3000);
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (u.answered < 200 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const int status = servers_[0]->Kill(SIGKILL);
  EXPECT_TRUE(WIFSIGNALED(status));
  const int before = u.saved;
  while (u.saved < before + 100 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  u.Join();
  ASSERT_GE(u.acknowledged.size(), 200u);
  ExpectKept(u.acknowledged, 1);
}

// The database stopped and started again during uploads through both servers: while it is
// down, uploads and table fetches get 503 (never a wrong-password or missing-table reply);
// after, both servers serve again, with every acknowledged upload kept.
TEST_F(SharedPostgres, DatabaseRestartGives503ThenRecovers) {
  Uploads u;
  Upload(u, 4, 100000);
  auto wait_for = [&](int saved) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (u.saved < saved && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return u.saved >= saved;
  };
  ASSERT_TRUE(wait_for(100));
  ASSERT_TRUE(cluster_->Stop());
  for (int server : {0, 1}) {
    EXPECT_EQ(GameGet(port(server), TableGet(kWeek, 0)).status, 503);
    EXPECT_EQ(GameGet(port(server), UploadGet(kWeek, kName, kPassword, Record(1))).status, 503);
    EXPECT_EQ(GameGet(port(server), LoginGet(kWeek, "Someone_new", "pass word")).status, 503);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(cluster_->Resume());
  const int resumed = u.saved;
  EXPECT_TRUE(wait_for(resumed + 100)) << "no uploads saved after the database came back";
  u.Join();
  for (int server : {0, 1}) EXPECT_EQ(GameGet(port(server), TableGet(kWeek, 0)).status, 200);
  EXPECT_EQ(u.statuses, (std::set<int>{200, 503}));
  ExpectKept(u.acknowledged, 0);
}

}  // namespace

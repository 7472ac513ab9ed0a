// The real vornic-scored's tables under uploads that tried to bend them: one account sending
// one true replay again and again with other time stamps or re-encoded (one row, another
// player's proven record kept, another account refused), on SQLite and on PostgreSQL; and a
// row lock held in PostgreSQL by hand while uploads pile up (they get 503 in time, a player
// fetching tables is served throughout, and nothing acknowledged is lost).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "server/testkit/attack.h"
#include "server/testkit/game_client.h"
#include "server/testkit/postgres_cluster.h"
#include "server/testkit/server_process.h"
#include "server/testkit/true_replays.h"
#include "either_store.h"

namespace {

using namespace scored::testkit;
using Clock = std::chrono::steady_clock;

constexpr int kWeek = 117;
constexpr char kPassword[] = "pass word";
constexpr char kTaken[] = "score not proven: this replay is already ranked for another player";


using server_test::Kind;
using server_test::KindName;

class VerifiedTables : public server_test::EitherStore {
 protected:
  Reply Verified(const std::string& name, const Scores& r, const std::string& replay) {
    return GamePost(server_->port(), kVerifiedPage,
                    VerifiedForm(kWeek, name, kPassword, r, replay));
  }
  TableRows Table(int key) { return RankedRows(GameGet(server_->port(), TableGet(kWeek, key)).body); }
};

INSTANTIATE_TEST_SUITE_P(Sqlite, VerifiedTables, testing::Values(Kind::kSqlite), KindName);
INSTANTIATE_TEST_SUITE_P(Postgres, VerifiedTables, testing::Values(Kind::kPostgres), KindName);

// One account uploads one true replay 30 times with the time stamps 0 to 29, then re-encoded
// in ways that leave its game as it is: every upload is answered as the first, the replay
// takes one row, and another player's proven record of the same score keeps its place ahead
// of it (it came first). Another account sending that replay, in any encoding, is refused.
TEST_P(VerifiedTables, OneReplayTakesOneRowWhateverItsRecordSays) {
  ASSERT_NO_FATAL_FAILURE(Start({"--verified-only"}));
  const TrueGame anna = EasyGameOfTwoLevels();
  ASSERT_EQ(anna.error, "");
  // Bo's game: the same moves a step later, another game to the same 4400.
  Replay later = anna.replay;
  later.runs.front().length += 1;
  later.steps += 1;
  const TrueGame bo = Replayed(later);
  ASSERT_EQ(bo.error, "");
  ASSERT_EQ(bo.record.Score, anna.record.Score);
  ASSERT_NE(bo.bytes, anna.bytes);
  for (const char* name : {"Anna_R", "Bo_R", "Cleo_R"}) {
    ASSERT_EQ(GameGet(server_->port(), LoginGet(kWeek, name, kPassword)).status, 200);
  }
  EXPECT_EQ(Verified("Bo_R", bo.record, bo.bytes).body, "Score Saved");

  for (int stamp = 0; stamp < 30; ++stamp) {
    Scores r = anna.record;
    r.Timestamp = stamp;
    const Reply reply = Verified("Anna_R", r, anna.bytes);
    EXPECT_EQ(reply.status, 200) << stamp;
    EXPECT_EQ(reply.body, "Score Saved") << stamp;
  }
  const TableRows both = {{"Bo_R", 4400}, {"Anna_R", 4400}};
  EXPECT_EQ(Table(0), both);

  // The same game as another build, or another recorder, writes it.
  const struct {
    const char* what;
    void (*change)(Replay&);
  } encodings[] = {
      {"as it is", [](Replay&) {}},
      {"another build text", [](Replay& r) { r.build = "vornic, another compiler 99"; }},
      {"its first run split in two",
       [](Replay& r) {
         r.runs.front().length -= 1;
         r.runs.insert(r.runs.begin(), ControlRun{r.runs.front().controls, 1});
       }},
      {"slow-system mode on", [](Replay& r) { r.slow_system = true; }},
      {"the ending flag turned", [](Replay& r) { r.quit = !r.quit; }},
  };
  int stamp = 100;
  for (const auto& e : encodings) {
    Replay changed = anna.replay;
    e.change(changed);
    const std::string bytes = EncodeReplay(changed);
    Scores r = anna.record;
    r.Timestamp = ++stamp;
    EXPECT_EQ(Verified("Anna_R", r, bytes).body, "Score Saved") << e.what;
    const Reply refused = Verified("Cleo_R", anna.record, bytes);
    EXPECT_EQ(refused.status, 403) << e.what;
    EXPECT_EQ(refused.body, kTaken) << e.what;
  }
  EXPECT_EQ(Table(0), both);
}

// A session holding a score table's row lock in PostgreSQL (by hand, for 6 s) while 32 clients
// keep uploading to that table: each upload gets 503 within the game's 3 s, a player fetching
// the table every 100 ms (3 s time-out) gets every fetch, and once the lock goes the uploads
// are saved again, with every one acknowledged in the table.
TEST(HeldDatabaseLock, UploadsGet503InTimeAndTablesAreServedThroughout) {
  if (!PostgresCluster::Installed()) {
    GTEST_SKIP() << "PostgreSQL is not installed (Debian's package postgresql)";
  }
  std::string error;
  auto cluster = PostgresCluster::Start(&error);
  ASSERT_TRUE(cluster) << error;
  const std::string uri = cluster->NewDatabase();
  ASSERT_FALSE(uri.empty());
  auto server = ServerProcess::Start(uri, {"--rate", "0"}, &error);
  ASSERT_TRUE(server) << error;
  const int port = server->port();
  const std::string name = "Anna_L";
  ASSERT_EQ(GameGet(port, LoginGet(kWeek, name, kPassword)).status, 200);
  auto record = [&](int n) {
    Scores r;
    r.Name = name;
    r.Score = 50 * n;
    r.Timestamp = n;
    return r;
  };
  ASSERT_EQ(GameGet(port, UploadGet(kWeek, name, kPassword, record(1))).body, "Score Saved");

  HeldTableLock lock(uri, kWeek, 0);
  ASSERT_TRUE(lock.held());
  const Clock::time_point held = Clock::now();

  struct Upload {
    int n;
    int status;
    std::string body;
    Clock::time_point sent;
    double ms;
  };
  std::mutex mutex;
  std::vector<Upload> uploads;
  std::atomic<int> next = 2;
  std::atomic<bool> stop = false;
  std::vector<std::thread> clients;
  for (int c = 0; c < 32; ++c) {
    clients.emplace_back([&] {
      while (!stop) {
        const int n = next++;
        const Clock::time_point sent = Clock::now();
        Reply r = GameGet(port, UploadGet(kWeek, name, kPassword, record(n)));
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        {
          std::lock_guard<std::mutex> lock(mutex);
          uploads.push_back({n, r.status, r.body, sent, ms});
        }
        // A refused upload is sent again a moment later, as a player would.
        if (r.status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Probe player(port, "127.0.0.3", TableGet(kWeek, 0), 200);
  std::this_thread::sleep_for(std::chrono::seconds(6) - (Clock::now() - held));
  const ProbeFigures fetches = player.Stop();
  lock.Release();
  const Clock::time_point released = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  stop = true;
  for (std::thread& t : clients) t.join();

  std::cout << "fetches while the lock was held: " << fetches.requests << ", failed "
            << fetches.failures << ", p50 " << fetches.p50_ms << " ms, p99 " << fetches.p99_ms
            << " ms, max " << fetches.max_ms << " ms\n";
  EXPECT_GE(fetches.requests, 30);
  EXPECT_EQ(fetches.failures, 0);
  EXPECT_LT(fetches.max_ms, 3000);

  std::vector<int> acknowledged;
  int refused = 0, saved_after = 0;
  double slowest_refusal = 0;
  for (const Upload& u : uploads) {
    EXPECT_LT(u.ms, 3000) << "upload " << u.n << ": " << u.status << " " << u.body;
    if (u.status == 200) {
      acknowledged.push_back(u.n);
      if (u.sent > released) ++saved_after;
    } else {
      EXPECT_EQ(u.status, 503) << u.body;
      EXPECT_EQ(u.body, "server busy: try again");
      EXPECT_LT(u.sent, released + std::chrono::seconds(1)) << "refused after the lock went";
      ++refused;
      slowest_refusal = std::max(slowest_refusal, u.ms);
    }
  }
  std::cout << uploads.size() << " uploads: " << refused << " refused (the slowest refusal "
            << slowest_refusal << " ms), " << acknowledged.size() << " saved, " << saved_after
            << " of them sent after the lock went\n";
  EXPECT_GT(refused, 32);
  EXPECT_GE(saved_after, 32);

  // Every acknowledged upload that 30 better ones have not pushed out is in the table.
  const TableRows kept = RankedRows(GameGet(port, TableGet(kWeek, 0)).body);
  ASSERT_EQ(kept.size(), 30u);
  for (int n : acknowledged) {
    if (50 * n < kept.back().second) continue;
    EXPECT_NE(std::find(kept.begin(), kept.end(), std::make_pair(name, int64_t{50} * n)),
              kept.end())
        << "upload " << n << " was acknowledged but is gone";
  }
}

}  // namespace

// Nothing acknowledged is lost: the server is killed with SIGKILL in the middle of a stream
// of uploads from several clients, restarted on the same database, and every upload it had
// answered "Score Saved" must be in its table unless 30 better ones have pushed it out. The
// scores rise with every upload, so the last ones acknowledged before the kill, those most at
// risk, are the ones the table must hold. And a flood of verified uploads, each replayed by
// the server, leaves the server answering.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <sstream>
#include <thread>

#include "server/testkit/game_client.h"
#include "server/testkit/server_process.h"
#include "server/testkit/true_replays.h"
#include "temp_dir.h"

namespace {

using namespace scored::testkit;

constexpr int kWeek = 117;
constexpr int kClients = 4;
constexpr int kMaxUploads = 3000;  // per client, a bound the kill always comes before

TEST(ServerCrash, AcknowledgedScoresSurviveKill9) {
  server_test::TempDir dir;
  const std::string db = dir.File("scores.db");
  std::string error;
  auto server = ServerProcess::Start(db, {"--rate", "0"}, &error);
  ASSERT_TRUE(server) << error;
  ASSERT_EQ(GameGet(server->port(), LoginGet(kWeek, "Anna_B", "pass word")).status, 200);

  std::mutex mutex;
  std::vector<int> acknowledged;
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      for (int i = 0; i < kMaxUploads; ++i) {
        int n = i * kClients + c + 1;
        Scores r;
        r.Name = "Anna_B";
        r.Score = 50 * n;
        r.Timestamp = n;
        Reply reply = GameGet(server->port(), UploadGet(kWeek, "Anna_B", "pass word", r));
        if (reply.status == 0) return;  // the server is gone
        if (reply.body == "Score Saved") {
          std::lock_guard<std::mutex> lock(mutex);
          acknowledged.push_back(n);
        }
        ++answered;
      }
    });
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (answered < 200 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  int status = server->Kill(SIGKILL);
  for (std::thread& t : clients) t.join();
  EXPECT_TRUE(WIFSIGNALED(status));
  ASSERT_GE(acknowledged.size(), 100u);

  server = ServerProcess::Start(db, {"--rate", "0"}, &error);
  ASSERT_TRUE(server) << error;
  // Two lines a record: the fields, starting with the score, then the Best values.
  std::vector<int64_t> kept;
  std::istringstream lines(GameGet(server->port(), TableGet(kWeek, 0)).body);
  std::string fields, best;
  while (std::getline(lines, fields) && std::getline(lines, best)) kept.push_back(std::stoll(fields));
  ASSERT_EQ(kept.size(), 30u);
  const int64_t lowest = *std::min_element(kept.begin(), kept.end());
  for (int n : acknowledged) {
    if (50 * n < lowest) continue;
    EXPECT_NE(std::find(kept.begin(), kept.end(), 50 * n), kept.end())
        << "upload " << n << " was acknowledged but is gone";
  }
  EXPECT_EQ(GameGet(server->port(), LoginGet(kWeek, "Anna_B", "pass word")).status, 200);
}

// Sockets closed while replays are checked must bring no event of a connection that is gone
// (when each check had a child holding copies of the server's descriptors, they did, and the
// server died of SIGSEGV within seconds). Four players on four addresses, 8 connections each,
// post back to back under the default limits, half of them records that claim 50 more than
// their replays play to.
TEST(ServerCrash, AFloodOfVerifiedUploadsLeavesTheServerAnswering) {
  const TrueGame easy = EasyGameOfTwoLevels();
  ASSERT_EQ(easy.error, "");
  Scores claims_more = easy.record;
  claims_more.Score += 50;
  server_test::TempDir dir;
  std::string error;
  auto server = ServerProcess::Start(dir.File("scores.db"), {}, &error);
  ASSERT_TRUE(server) << error;
  constexpr int kPlayers = 4, kConnections = 8;
  auto address = [](int player) { return "127.0.5." + std::to_string(player + 1); };
  auto name = [](int player) { return "Flood_" + std::to_string(player); };
  for (int p = 0; p < kPlayers; ++p) {
    ASSERT_EQ(GameGet(server->port(), LoginGet(kWeek, name(p), "pass word"), address(p).c_str())
                  .status,
              200);
  }

  std::atomic<bool> stop{false};
  std::atomic<int> answered{0}, unanswered{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kPlayers * kConnections; ++c) {
    clients.emplace_back([&, c] {
      const int p = c % kPlayers;
      const std::string from = address(p);
      for (int i = 0; !stop; ++i) {
        const Scores& record = (c + i) % 2 ? claims_more : easy.record;
        Reply reply = GamePost(server->port(), kVerifiedPage,
                               VerifiedForm(kWeek, name(p), "pass word", record, easy.bytes),
                               from.c_str());
        ++(reply.status ? answered : unanswered);
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::seconds(4));
  stop = true;
  for (std::thread& t : clients) t.join();

  int status = 0;
  ASSERT_EQ(waitpid(server->pid(), &status, WNOHANG), 0)
      << "the server ended" << (WIFSIGNALED(status) ? " by signal " : " with status ")
      << (WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
  EXPECT_GT(answered, 100);
  EXPECT_EQ(unanswered, 0);
  Reply table = GameGet(server->port(), TableGet(kWeek, 0), "127.0.5.9");
  EXPECT_EQ(table.status, 200);
  EXPECT_NE(table.body.find("|Flood_"), std::string::npos) << table.body;
}

}  // namespace

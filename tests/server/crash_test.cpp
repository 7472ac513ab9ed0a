// Nothing acknowledged is lost: the server is killed with SIGKILL in the middle of a stream
// of uploads from several clients, restarted on the same database, and every upload it had
// answered "Score Saved" must be in its table unless 30 better ones have pushed it out. The
// scores rise with every upload, so the last ones acknowledged before the kill, those most at
// risk, are the ones the table must hold.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <sstream>
#include <thread>

#include "server/testkit/game_client.h"
#include "server/testkit/server_process.h"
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

}  // namespace

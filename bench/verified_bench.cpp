// Verified uploads per second: the real vornic-scored (its own process, rate limit off,
// --verified-only) given uploads with true replays (scripted games played by the play loop,
// server/testkit/true_replays.h), one after another and then from 8 clients at once, each
// connecting once per upload as the game does. Every upload is replayed in a child process of
// the server, so the figures are what one check costs: a process started, the replay played.
//
//   verified_bench [UPLOADS [CHECKS]]   UPLOADS per run (default 40), CHECKS replays at once
//                                       (--replay-checks, default 2)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "server/testkit/game_client.h"
#include "server/testkit/server_process.h"
#include "server/testkit/true_replays.h"

namespace {

using namespace scored::testkit;
using Clock = std::chrono::steady_clock;

constexpr int kWeek = 117;
const std::string kName = "Bench_V", kPassword = "bench pass";

// `count` uploads of `game` by `clients` threads.
void Run(const char* what, int port, const TrueGame& game, int count, int clients) {
  const std::string form = VerifiedForm(kWeek, kName, kPassword, game.record, game.bytes);
  std::atomic<int> next{0}, busy{0}, failed{0};
  std::vector<double> latencies(static_cast<size_t>(count));
  std::vector<std::thread> threads;
  const Clock::time_point start = Clock::now();
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&] {
      for (int i = next++; i < count; i = next++) {
        const Clock::time_point t0 = Clock::now();
        Reply r = GamePost(port, kVerifiedPage, form);
        // A busy server is asked again a moment later, as a player would refresh again.
        while (r.status == 503) {
          ++busy;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          r = GamePost(port, kVerifiedPage, form);
        }
        latencies[static_cast<size_t>(i)] =
            std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (r.status != 200) {
          ++failed;
          std::fprintf(stderr, "%s\n", r.body.c_str());
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::sort(latencies.begin(), latencies.end());
  std::printf("%-34s %2d clients %4d uploads %7.1f verified/s  p50 %7.1f ms  p99 %7.1f ms  busy %d%s\n",
              what, clients, count, (count - failed) / seconds, latencies[latencies.size() / 2],
              latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)], busy.load(),
              failed ? ("  FAILED " + std::to_string(failed)).c_str() : "");
}

}  // namespace

int main(int argc, char** argv) {
  const int uploads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  const std::string checks = argc > 2 ? argv[2] : "2";
  const TrueGame level = EasyGameOfTwoLevels();
  // Ten minutes of play at 60 steps a second, then the game is lost.
  const TrueGame ten_minutes = HardGameLostAtOnce(10 * 60 * 60);
  for (const TrueGame* g : {&level, &ten_minutes}) {
    if (!g->error.empty()) {
      std::fprintf(stderr, "verified_bench: no true replay: %s\n", g->error.c_str());
      return 1;
    }
  }
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vornic-verified-bench";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string error;
  auto server = ServerProcess::Start((dir / "scores.db").string(),
                                     {"--rate", "0", "--verified-only", "--replay-checks", checks}, &error);
  if (!server) {
    std::fprintf(stderr, "verified_bench: %s\n", error.c_str());
    return 1;
  }
  GameGet(server->port(), LoginGet(kWeek, kName, kPassword));
  std::printf("replays: a level and a lost game, %zu bytes, %lld steps; ten minutes, %zu bytes, %lld steps\n",
              level.bytes.size(), static_cast<long long>(level.replay.steps), ten_minutes.bytes.size(),
              static_cast<long long>(ten_minutes.replay.steps));
  std::printf("replay checks at once: %s\n", checks.c_str());
  for (int clients : {1, 8}) {
    Run("a level, then lost (12 s of play)", server->port(), level, uploads, clients);
    Run("ten minutes of play", server->port(), ten_minutes, uploads, clients);
  }
  server.reset();
  std::filesystem::remove_all(dir);
  return 0;
}

// Verified uploads per second: the real vornic-scored (its own process, rate limit off,
// --verified-only) given uploads with true replays (scripted games played by the play loop,
// server/testkit/true_replays.h), one after another and then from 8 clients at once, each
// connecting once per upload as the game does. Each client is a player of its own: its own
// account, address and game (a table keeps a replay for one player, and a player has one
// check at a time). Every upload is replayed in a child process of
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
const std::string kPassword = "bench pass";
constexpr int kMostClients = 8;

std::string Name(int client) { return "Bench_V" + std::to_string(client); }
std::string Address(int client) { return "127.0.6." + std::to_string(client + 1); }

// The game of `game` begun `idle` steps later: a replay of its own.
TrueGame Later(const TrueGame& game, int idle) {
  Replay later = game.replay;
  later.runs.clear();
  later.steps = 0;
  for (int i = 0; i < idle; ++i) later.AddStep(0);
  ReplayCursor cursor(game.replay);
  for (int64_t i = 0; i < game.replay.steps; ++i) later.AddStep(cursor.Next());
  return Replayed(later);
}

// `count` uploads by `clients` players, client c uploading games[c].
void Run(const char* what, int port, const std::vector<TrueGame>& games, int count, int clients) {
  std::atomic<int> next{0}, busy{0}, failed{0};
  std::vector<double> latencies(static_cast<size_t>(count));
  std::vector<std::thread> threads;
  const Clock::time_point start = Clock::now();
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      const TrueGame& game = games[static_cast<size_t>(c)];
      const std::string form = VerifiedForm(kWeek, Name(c), kPassword, game.record, game.bytes);
      const std::string source = Address(c);
      for (int i = next++; i < count; i = next++) {
        const Clock::time_point t0 = Clock::now();
        Reply r = GamePost(port, kVerifiedPage, form, source.c_str());
        // A busy server is asked again a moment later, as a player would refresh again.
        while (r.status == 503) {
          ++busy;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          r = GamePost(port, kVerifiedPage, form, source.c_str());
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
  // Each client's own games: a level and a lost game, and ten minutes of play at 60 steps a
  // second, then the game is lost.
  std::vector<TrueGame> levels, ten_minutes;
  const TrueGame level = EasyGameOfTwoLevels();
  for (int c = 0; c < kMostClients; ++c) {
    levels.push_back(Later(level, c));
    ten_minutes.push_back(HardGameLostAtOnce(10 * 60 * 60 + c));
    for (const TrueGame* g : {&levels.back(), &ten_minutes.back()}) {
      if (!g->error.empty()) {
        std::fprintf(stderr, "verified_bench: no true replay: %s\n", g->error.c_str());
        return 1;
      }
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
  for (int c = 0; c < kMostClients; ++c) {
    GameGet(server->port(), LoginGet(kWeek, Name(c), kPassword), Address(c).c_str());
  }
  std::printf("replays: a level and a lost game, %zu bytes, %lld steps; ten minutes, %zu bytes, %lld steps\n",
              levels[0].bytes.size(), static_cast<long long>(levels[0].replay.steps),
              ten_minutes[0].bytes.size(), static_cast<long long>(ten_minutes[0].replay.steps));
  std::printf("replay checks at once: %s\n", checks.c_str());
  for (int clients : {1, kMostClients}) {
    Run("a level, then lost (12 s of play)", server->port(), levels, uploads, clients);
    Run("ten minutes of play", server->port(), ten_minutes, uploads, clients);
  }
  server.reset();
  std::filesystem::remove_all(dir);
  return 0;
}

// Verified uploads against plain ones, on the real vornic-scored (its own process, rate limit
// off, its default replay checks): 8 clients upload a short game's record the classic way, then
// the same game verified with its replay, each client a player of its own (account, address
// and game: a table keeps a replay for one player) connecting once per upload as the game
// does; their rates and the ratio. Then what one check of a ten-minute game costs, and a
// player fetching a table every 50 ms while 16 clients upload three-hour replays, the dearest
// there are. An upload answered 503 (busy) is sent again 20 ms later, as a player would.
//
//   verified_bench [--before PROGRAM] [UPLOADS] [SECONDS]
//
// UPLOADS per row (default 2000), SECONDS of three-hour uploads (default 10). With --before, the
// same run is made first on PROGRAM, a server built before its checks ran in-process: its
// check of a ten-minute game is timed as that server ran it, its hidden mode in a process of
// its own (`PROGRAM --check-replay --week W`, the replay on its standard input). This build's
// check is timed in this process, on the server's own checker (server/replay_check.h).
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "server/replay_check.h"
#include "server/testkit/attack.h"
#include "server/testkit/game_client.h"
#include "server/testkit/server_process.h"
#include "server/testkit/true_replays.h"

extern char** environ;

namespace {

using namespace scored::testkit;
using Clock = std::chrono::steady_clock;

constexpr int kWeek = 117;
const std::string kPassword = "bench pass";
constexpr int kClients = 8, kLongClients = 16;

std::string Name(int client) {
  return "Bench_V" + std::to_string(client);
}
std::string Address(int client) {
  return "127.0.6." + std::to_string(client + 1);
}

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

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

struct Rate {
  double per_second = 0;
  int busy = 0, failed = 0;
};

// `count` requests by `clients` players, client c sending send(c); a 503 is sent again 20 ms
// later and counted.
template <class Send>
Rate Uploads(int count, int clients, Send send) {
  std::atomic<int> next{0}, busy{0}, failed{0};
  std::vector<std::thread> threads;
  const Clock::time_point start = Clock::now();
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      for (int i = next++; i < count; i = next++) {
        Reply r = send(c);
        for (; r.status == 503; r = send(c)) {
          ++busy;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (r.status != 200) {
          ++failed;
          std::fprintf(stderr, "%s\n", r.body.c_str());
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  return {(count - failed) / std::chrono::duration<double>(Clock::now() - start).count(), busy,
          failed};
}

// The median time of `times` checks of `replay` as `program` (an older server) ran them: its
// hidden mode in a process of its own, given the replay on its standard input; -1 when it
// gives no verdict.
double ChildCheckMs(const std::string& program, const std::string& replay, int count) {
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    const Clock::time_point start = Clock::now();
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string week = std::to_string(kWeek);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--check-replay"),
                    const_cast<char*>("--week"), const_cast<char*>(week.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    bool written = spawned == 0;
    for (size_t n = 0; written && n < replay.size();) {
      const ssize_t w = write(in[1], replay.data() + n, replay.size() - n);
      written = w > 0;
      n += written ? static_cast<size_t>(w) : 0;
    }
    close(in[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
      said.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    if (spawned == 0) waitpid(pid, &status, 0);
    if (!written || said.rfind("played ", 0) != 0) return -1;
    times.push_back(Ms(Clock::now() - start));
  }
  return Median(times);
}

// The median time of `count` checks of `replay` on the server's checker, in this process.
double CheckMs(const std::string& replay, int count) {
  scored::ReplayChecker checker(kWeek, {});
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    const Clock::time_point start = Clock::now();
    if (checker.Check(replay, {"bench"}).outcome != scored::ReplayChecker::Outcome::kPlayed)
      return -1;
    times.push_back(Ms(Clock::now() - start));
  }
  return Median(times);
}

struct Games {
  std::vector<TrueGame> short_games, long_games;
  TrueGame ten_minutes;
};

struct Figures {
  Rate plain, verified, three_hours;
  double ten_minutes_ms = 0, three_hours_ms = 0;  // a check's
  ProbeFigures fetches;
};

// The whole run on one server: `program` (this build's when empty).
bool Measure(const std::string& program, const Games& games, int uploads, int seconds, Figures* f) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("vornic-verified-bench-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string error;
  auto server =
      ServerProcess::Start((dir / "scores.db").string(), {"--rate", "0"}, &error, program);
  if (!server) {
    std::fprintf(stderr, "verified_bench: %s\n", error.c_str());
    return false;
  }
  const int port = server->port();
  for (int c = 0; c < kLongClients; ++c)
    GameGet(port, LoginGet(kWeek, Name(c), kPassword), Address(c).c_str());

  f->plain = Uploads(uploads, kClients, [&](int c) {
    const TrueGame& game = games.short_games[static_cast<size_t>(c)];
    return GameGet(port, UploadGet(kWeek, Name(c), kPassword, game.record), Address(c).c_str());
  });
  // Each player's form, of its short game, then of its three-hour one.
  auto forms = [&](const std::vector<TrueGame>& of) {
    std::vector<std::string> made;
    for (int c = 0; c < kLongClients; ++c) {
      const TrueGame& game = of[static_cast<size_t>(c)];
      made.push_back(VerifiedForm(kWeek, Name(c), kPassword, game.record, game.bytes));
    }
    return made;
  };
  const std::vector<std::string> short_forms = forms(games.short_games);
  f->verified = Uploads(uploads, kClients, [&](int c) {
    return GamePost(port, kVerifiedPage, short_forms[static_cast<size_t>(c)], Address(c).c_str());
  });
  // The median of 21 checks of ten minutes, 5 of three hours.
  auto check = [&](const TrueGame& game, int count) {
    return program.empty() ? CheckMs(game.bytes, count) : ChildCheckMs(program, game.bytes, count);
  };
  f->ten_minutes_ms = check(games.ten_minutes, 21);
  f->three_hours_ms = check(games.long_games[0], 5);

  // Three-hour replays by 16 players, one after another each, while a player fetches table 0
  // (the short games') every 50 ms.
  const std::vector<std::string> long_forms = forms(games.long_games);
  std::atomic<bool> stop{false};
  std::atomic<int> verified{0}, busy{0}, failed{0};
  std::vector<std::thread> uploaders;
  for (int c = 0; c < kLongClients; ++c) {
    uploaders.emplace_back([&, c] {
      while (!stop) {
        const Reply r =
            GamePost(port, kVerifiedPage, long_forms[static_cast<size_t>(c)], Address(c).c_str());
        ++(r.status == 200 ? verified : r.status == 503 ? busy : failed);
        if (r.status == 503) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Probe probe(port, "127.0.0.3", TableGet(kWeek, 0), 200, std::chrono::milliseconds(50));
  const Clock::time_point start = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  f->fetches = probe.Stop();
  const double took = std::chrono::duration<double>(Clock::now() - start).count();
  stop = true;
  for (std::thread& t : uploaders) t.join();
  f->three_hours = {verified / took, busy, failed};
  server.reset();
  std::filesystem::remove_all(dir);
  return true;
}

// The processors this process may run on (and the servers it starts: `taskset` sets them).
int Processors() {
  cpu_set_t set;
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

void Print(const char* what, const Figures& f) {
  std::printf("%s\n", what);
  std::printf(
      "  8 clients, a short game: plain %7.0f uploads/s (busy %d), verified %7.0f/s (busy %d): "
      "verified/plain %.2f%s\n",
      f.plain.per_second, f.plain.busy, f.verified.per_second, f.verified.busy,
      f.verified.per_second / f.plain.per_second,
      f.plain.failed + f.verified.failed ? "  SOME FAILED" : "");
  std::printf("  a check: ten minutes of play %.2f ms, three hours %.2f ms\n", f.ten_minutes_ms,
              f.three_hours_ms);
  std::printf(
      "  16 clients uploading three-hour replays: %.1f verified/s, %d busy, %d other; a player's "
      "table fetches every 50 ms: %d, %d failed, p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
      f.three_hours.per_second, f.three_hours.busy, f.three_hours.failed, f.fetches.requests,
      f.fetches.failures, f.fetches.p50_ms, f.fetches.p99_ms, f.fetches.max_ms);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // An older server's child that ends before reading its replay is no reason to stop.
  std::signal(SIGPIPE, SIG_IGN);
  std::string before;
  std::vector<int> numbers;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--before") == 0 && i + 1 < argc) {
      before = argv[++i];
    } else {
      numbers.push_back(std::max(1, std::atoi(argv[i])));
    }
  }
  const int uploads = numbers.size() > 0 ? numbers[0] : 2000;
  const int seconds = numbers.size() > 1 ? numbers[1] : 10;
  // Each client's own games: a level and a lost game; three hours of standing still, less
  // what the scripted game needs to end, then a hole. And ten minutes of play, then a hole.
  Games games;
  const TrueGame level = EasyGameOfTwoLevels();
  for (int c = 0; c < kLongClients; ++c) {
    games.short_games.push_back(Later(level, c));
    games.long_games.push_back(HardGameLostAtOnce(static_cast<int>(kMaxReplaySteps) - 3100 - c));
  }
  games.ten_minutes = HardGameLostAtOnce(10 * 60 * 60);
  std::vector<const TrueGame*> all = {&games.ten_minutes};
  for (int c = 0; c < kLongClients; ++c)
    all.insert(all.end(), {&games.short_games[c], &games.long_games[c]});
  for (const TrueGame* g : all) {
    if (!g->error.empty()) {
      std::fprintf(stderr, "verified_bench: no true replay: %s\n", g->error.c_str());
      return 1;
    }
  }
  std::printf(
      "replays: a level and a lost game, %zu bytes, %lld steps; ten minutes, %lld steps; "
      "three hours, %lld steps; %d processors\n",
      games.short_games[0].bytes.size(), static_cast<long long>(games.short_games[0].replay.steps),
      static_cast<long long>(games.ten_minutes.replay.steps),
      static_cast<long long>(games.long_games[0].replay.steps), Processors());
  Figures f;
  if (!before.empty()) {
    if (!Measure(before, games, uploads, seconds, &f)) return 1;
    Print(("before: " + before + " (each check in a child process)").c_str(), f);
  }
  if (!Measure("", games, uploads, seconds, &f)) return 1;
  Print("this build (each check on its upload's worker)", f);
  return 0;
}

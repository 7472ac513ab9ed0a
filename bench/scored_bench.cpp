// Load run of the score server on the loopback address: a fixed number of table fetches,
// uploads by a known account and logins of a known account, each at 1, 16 and 64 concurrent
// clients that connect once per request as the game does. Prints requests per second and the
// 50th and 99th percentile latency. The server runs as its own process (build/vornic-scored)
// with the rate limit off, on a database in a fresh temporary folder.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/testkit/game_client.h"
#include "server/testkit/server_process.h"

namespace {

using namespace scored::testkit;
using Clock = std::chrono::steady_clock;

constexpr int kWeek = 117;
const std::string kName = "Bench_1", kPassword = "bench pass";

struct Figures {
  double per_second = 0, p50_ms = 0, p99_ms = 0;
  int failed = 0;
};

// `count` requests made by `clients` threads; `get(i)` is the text of request i.
template <class MakeGet>
Figures Run(int port, int count, int clients, MakeGet get) {
  std::atomic<int> next{0};
  std::atomic<int> failed{0};
  std::vector<double> latencies(static_cast<size_t>(count));
  std::vector<std::thread> threads;
  const Clock::time_point start = Clock::now();
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&] {
      for (int i = next++; i < count; i = next++) {
        const std::string target = get(i);
        Clock::time_point t0 = Clock::now();
        Reply r = GameGet(port, target);
        latencies[static_cast<size_t>(i)] =
            std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (r.status != 200) ++failed;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::sort(latencies.begin(), latencies.end());
  Figures f;
  f.per_second = count / seconds;
  f.p50_ms = latencies[latencies.size() / 2];
  f.p99_ms = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
  f.failed = failed;
  return f;
}

void Print(const char* what, int clients, int count, const Figures& f) {
  std::printf("%-26s %3d clients %6d requests %9.0f req/s  p50 %7.2f ms  p99 %7.2f ms%s\n", what,
              clients, count, f.per_second, f.p50_ms, f.p99_ms,
              f.failed ? ("  FAILED " + std::to_string(f.failed)).c_str() : "");
}

Scores Record(int i) {
  Scores r;
  r.Name = kName;
  r.Score = 1000 + (i * 7919) % 100000;
  r.Timestamp = 64612319400 + i;
  return r;
}

}  // namespace

int main() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "scored-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const std::string dir = pattern;
  int status = 0;
  {
    std::string error;
    auto server = ServerProcess::Start(dir + "/bench.db", {"--rate", "0"}, &error);
    if (!server) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    const int port = server->port();
    if (GameGet(port, LoginGet(kWeek, kName, kPassword)).status != 200) return 1;
    // A full table to fetch; the uploads below keep replacing its lower records.
    int upload_number = 0;
    for (; upload_number < 30; ++upload_number) {
      GameGet(port, UploadGet(kWeek, kName, kPassword, Record(upload_number)));
    }

    std::printf("vornic-scored on 127.0.0.1, %u hardware threads\n",
                std::thread::hardware_concurrency());
    for (int clients : {1, 16, 64}) {
      const int fetches = 4000, uploads = 2000, logins = 2000;
      Print("table fetch", clients, fetches,
            Run(port, fetches, clients, [](int) { return TableGet(kWeek, 0); }));
      const int first = upload_number;
      upload_number += uploads;
      Print("upload (known account)", clients, uploads, Run(port, uploads, clients, [&](int i) {
              return UploadGet(kWeek, kName, kPassword, Record(first + i));
            }));
      Print("login (known account)", clients, logins, Run(port, logins, clients, [](int) {
              return LoginGet(kWeek, kName, kPassword);
            }));
    }
    // New accounts pay the full password hash: a few, for scale.
    const int fresh = 16;
    Print("login (new account)", 4, fresh, Run(port, fresh, 4, [](int i) {
            return LoginGet(kWeek, "Fresh_" + std::to_string(i), "fresh pass");
          }));
    status = server->Kill(SIGTERM);
  }
  std::filesystem::remove_all(dir);
  return status == 0 ? 0 : 1;
}

// Load run of the score server on the loopback address: a fixed number of table fetches,
// uploads by a known account and logins of a known account, each at 1, 16 and 64 concurrent
// clients that connect once per request as the game does. Prints requests per second and the
// 50th and 99th percentile latency. The server runs as its own process (build/vornic-scored)
// with the rate limit off, in turn on an SQLite file in a fresh temporary folder, on a
// PostgreSQL database (a server of the benchmark's own, made with initdb in a temporary
// folder, as the tests make it), and as two servers sharing that database with the clients'
// requests taking turns between them.
//
// `scored_bench attacks [SECONDS]`: the server with its default limits under each attack in
// turn for SECONDS (default 10), from the loopback addresses, while a well-behaved player on
// another address fetches a table every 100 ms with a 3 s time-out, as the game does. Prints
// the player's failures and latencies for each attack, and for some what else the attack cost:
// a player's slow or verified uploads, the server's memory, the attack's own replies. Last, on
// PostgreSQL, another session holds a table's lock while clients upload to that table.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/testkit/attack.h"
#include "server/testkit/game_client.h"
#include "server/testkit/postgres_cluster.h"
#include "server/testkit/server_process.h"
#include "server/testkit/true_replays.h"

namespace {

using namespace scored::testkit;
using Clock = std::chrono::steady_clock;

constexpr int kWeek = 117;
const std::string kName = "Bench_1", kPassword = "bench pass";

struct Figures {
  double per_second = 0, p50_ms = 0, p99_ms = 0;
  int failed = 0;
};

// `count` requests made by `clients` threads; `get(i)` is the text of request i, sent to the
// server ports[i % number of ports].
template <class MakeGet>
Figures Run(const std::vector<int>& ports, int count, int clients, MakeGet get) {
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
        Reply r = GameGet(ports[static_cast<size_t>(i) % ports.size()], target);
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
  r.Score = 50 * (20 + (i * 7919) % 2000);  // a score a game can reach
  r.Timestamp = 64612319400 + i;
  return r;
}

const char kPlayer[] = "127.0.0.3";  // the well-behaved player's address

// `attack()` started, then the player fetching a table of the server on `port` for `seconds`
// from half a second later; prints the player's figures and gives back what `attack` gave.
template <class Attack>
auto Probed(int port, int seconds, const char* what, Attack attack) {
  auto running = attack();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Probe p(port, kPlayer, TableGet(kWeek, 0), 200);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  ProbeFigures f = p.Stop();
  std::printf("%-58s %4d requests %3d failed  p50 %6.1f ms  p99 %6.1f ms  max %6.1f ms\n", what,
              f.requests, f.failures, f.p50_ms, f.p99_ms, f.max_ms);
  std::fflush(stdout);
  return running;
}

// Latencies in milliseconds: "p50 X ms, p99 Y ms".
std::string Percentiles(std::vector<double> ms) {
  if (ms.empty()) return "none";
  const ProbeFigures f = FiguresOf(std::move(ms));
  char text[64];
  std::snprintf(text, sizeof text, "p50 %.1f ms, p99 %.1f ms", f.p50_ms, f.p99_ms);
  return text;
}

// Each attack with the player probing; the attack starts 0.5 s before the player does.
int Attacks(const std::string& dir, int seconds) {
  std::string error;
  auto server = ServerProcess::Start(dir + "/attacks.db", {}, &error);
  if (!server) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const int port = server->port();
  const char* player = kPlayer;
  if (GameGet(port, LoginGet(kWeek, kName, kPassword), player).status != 200 ||
      GameGet(port, UploadGet(kWeek, kName, kPassword, Record(0)), player).status != 200) {
    return 1;
  }
  std::printf("vornic-scored on 127.0.0.1 with its default limits, %u hardware threads; a player "
              "on %s fetches a table every 100 ms (3 s time-out) for %d s during each attack\n",
              std::thread::hardware_concurrency(), player, seconds);
  auto probe = [&](const char* what, auto attack) { return Probed(port, seconds, what, attack); };
  probe("no attack", [] { return 0; });
  {
    // The server's resident memory, its most while the heads are held; first, while the
    // server holds only what it holds at start.
    const long before = server->ResidentKiB();
    std::atomic<bool> stop{false};
    std::atomic<long> most{before};
    std::thread watch;
    probe("512 sockets from 64 addresses, heads claiming 160 KiB", [&] {
      auto heads = std::make_unique<SlowSockets>(port, 512, 64, Slow::kBody,
                                                 std::chrono::milliseconds(2000));
      watch = std::thread([&] {
        for (; !stop; std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
          most = std::max(most.load(), server->ResidentKiB());
        }
      });
      return heads;
    });
    stop = true;
    watch.join();
    std::printf("%-58s server resident %ld KiB before, %ld KiB at most\n", "", before, most.load());
  }
  probe("16 sockets from 2 addresses, a byte a second each",
        [&] { return std::make_unique<SlowSockets>(port, 16, 2, Slow::kHead); });
  probe("1,000 sockets from 64 addresses, a byte a second each",
        [&] { return std::make_unique<SlowSockets>(port, 1000, 64, Slow::kHead); });
  probe("1,000 silent sockets from 64 addresses",
        [&] { return std::make_unique<SlowSockets>(port, 1000, 64, Slow::kSilent); });
  {
    std::unique_ptr<ConnectFlood> flood;
    probe("connect-and-reset, 20,000 a second asked, 64 addresses", [&] {
      flood = std::make_unique<ConnectFlood>(port, 20000, 64);
      return 0;
    });
    std::printf("%-58s %.0f connections a second made\n", "", flood->Stop());
  }
  {
    std::unique_ptr<RequestFlood> flood;
    probe("wrong passwords of new names, 8 addresses x 2 clients", [&] {
      flood = std::make_unique<RequestFlood>(
          port, [](long i) {
            const std::string name = "Guess_" + std::to_string(i);
            return UploadGet(kWeek, name, "guess", Record(static_cast<int>(i)));
          },
          8, 2);
      return 0;
    });
    std::vector<int> replies = flood->Stop();
    std::printf("%-58s replies: %d 4xx, %d 5xx, %d none\n", "", replies[4], replies[5], replies[0]);
  }
  {
    // A player on a slow line sends an upload over 1.5 s meanwhile: read whole, it is refused
    // as no upload (400); a 503 means its body lost its place.
    std::atomic<bool> stop{false};
    std::atomic<int> read{0}, lost{0};
    std::thread player;
    probe("64 sockets from 8 addresses sending bodies, a byte a second", [&] {
      auto bodies = std::make_unique<SlowSockets>(port, 64, 8, Slow::kBody);
      player = std::thread([&] {
        while (!stop) {
          ++(SlowUpload(port, "127.0.0.4", 3000, 4, std::chrono::milliseconds(500)) == 400 ? read
                                                                                            : lost);
        }
      });
      return bodies;
    });
    stop = true;
    player.join();
    std::printf("%-58s a player's uploads sent over 1.5 s: %d read, %d lost\n", "", read.load(),
                lost.load());
  }
  {
    // Sockets closed while replays are checked: the server must survive them, and answer all.
    const TrueGame game = EasyGameOfTwoLevels();
    Scores claims_more = game.record;
    claims_more.Score += 50;
    std::unique_ptr<RequestFlood> flood;
    probe("verified uploads, 4 addresses x 8 clients, half disproven", [&] {
      for (int a = 0; a < 4; ++a) {
        GameGet(port, LoginGet(kWeek, "Proof_" + std::to_string(a), kPassword),
                LoopbackAddress(3, a).c_str());
      }
      flood = std::make_unique<RequestFlood>(
          port,
          RequestFlood::Send([&](int port, long i, int a, const std::string& source) {
            return GamePost(port, kVerifiedPage,
                            VerifiedForm(kWeek, "Proof_" + std::to_string(a), kPassword,
                                         i % 2 ? claims_more : game.record, game.bytes),
                            source.c_str(), 5000);
          }),
          4, 8);
      return 0;
    });
    const std::vector<int> replies = flood->Stop();
    std::printf("%-58s replies: %d 2xx, %d 4xx, %d 5xx, %d none\n", "", replies[2], replies[4],
                replies[5], replies[0]);
  }
  {
    // One player's verified uploads of ten minutes' play, 8 at a time from one address, while
    // another player uploads verified games of their own one after another.
    const TrueGame slow = HardGameLostAtOnce(10 * 60 * 60);
    const TrueGame own = HardGameLostAtOnce(5);
    const char* other = "127.0.0.5";
    GameGet(port, LoginGet(kWeek, "Hog_1", kPassword), LoopbackAddress(3, 0).c_str());
    GameGet(port, LoginGet(kWeek, "Fair_1", kPassword), other);
    std::unique_ptr<RequestFlood> flood;
    std::atomic<bool> stop{false};
    std::atomic<int> checked{0}, refused{0};
    std::vector<double> latencies;
    std::thread uploader;
    probe("one player's verified uploads, 8 at a time", [&] {
      flood = std::make_unique<RequestFlood>(
          port,
          RequestFlood::Send([&](int port, long, int, const std::string& source) {
            return GamePost(port, kVerifiedPage,
                            VerifiedForm(kWeek, "Hog_1", kPassword, slow.record, slow.bytes),
                            source.c_str(), 5000);
          }),
          1, 8);
      uploader = std::thread([&] {
        const std::string form = VerifiedForm(kWeek, "Fair_1", kPassword, own.record, own.bytes);
        while (!stop) {
          const Clock::time_point start = Clock::now();
          const int status = GamePost(port, kVerifiedPage, form, other, 3000).status;
          latencies.push_back(
              std::chrono::duration<double, std::milli>(Clock::now() - start).count());
          ++(status == 200 ? checked : refused);
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
      });
      return 0;
    });
    stop = true;
    uploader.join();
    const std::vector<int> replies = flood->Stop();
    std::printf("%-58s the other player's uploads: %d checked, %d refused, %s; the flood's: %d "
                "2xx, %d 5xx\n",
                "", checked.load(), refused.load(), Percentiles(latencies).c_str(), replies[2],
                replies[5]);
  }
  std::string ranges = "bytes=0-0";
  for (int i = 0; i < 500; ++i) ranges += ",0-1";
  const size_t plain = Exchange(port, "GET /" + TableGet(kWeek, 0) + " HTTP/1.0\n\n").size();
  const size_t ranged =
      Exchange(port, "GET /" + TableGet(kWeek, 0) + " HTTP/1.0\nRange: " + ranges + "\n\n").size();
  std::printf("%-58s %zu bytes; without ranges %zu bytes\n", "a request with 501 ranges", ranged,
              plain);
  return server->Kill(SIGTERM) == 0 ? 0 : 1;
}

// On PostgreSQL: another session holding the lock of table 0's row while 32 clients upload to
// that table, each sending a refused upload again 100 ms later.
int HeldLock(int seconds) {
  if (!PostgresCluster::Installed()) {
    std::printf("\nPostgreSQL is not installed: no held lock\n");
    return 0;
  }
  std::string error;
  auto cluster = PostgresCluster::Start(&error);
  const std::string uri = cluster ? cluster->NewDatabase() : "";
  auto server = uri.empty() ? nullptr : ServerProcess::Start(uri, {"--rate", "0"}, &error);
  if (!server) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const int port = server->port();
  if (GameGet(port, LoginGet(kWeek, kName, kPassword)).status != 200 ||
      GameGet(port, UploadGet(kWeek, kName, kPassword, Record(0))).status != 200) {
    return 1;
  }
  std::printf("\nvornic-scored on PostgreSQL (a local socket), rate limit off\n");
  HeldTableLock lock(uri, kWeek, 0);
  if (!lock.held()) return 1;
  std::atomic<bool> stop{false};
  std::atomic<int> next{1}, saved{0}, refused{0};
  std::mutex mutex;
  std::vector<double> latencies;
  std::vector<std::thread> clients;
  Probed(port, seconds, "a row lock held, 32 clients uploading to its table", [&] {
    for (int c = 0; c < 32; ++c) {
      clients.emplace_back([&] {
        while (!stop) {
          const Clock::time_point start = Clock::now();
          const int status = GameGet(port, UploadGet(kWeek, kName, kPassword, Record(next++))).status;
          {
            std::lock_guard<std::mutex> lock(mutex);
            latencies.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
          }
          ++(status == 200 ? saved : refused);
          if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
      });
    }
    return 0;
  });
  stop = true;
  for (std::thread& t : clients) t.join();
  lock.Release();
  std::printf("%-58s uploads: %d saved, %d refused, answered in %s\n", "", saved.load(),
              refused.load(), Percentiles(latencies).c_str());
  return server->Kill(SIGTERM) == 0 ? 0 : 1;
}

}  // namespace

// The load run on the servers started by `start(n)` (a server on its own database for n 0,
// another on the same database for n 1).
template <class StartServer>
bool Load(const char* title, int servers, StartServer start) {
  std::vector<std::unique_ptr<ServerProcess>> running;
  std::vector<int> ports;
  for (int n = 0; n < servers; ++n) {
    std::string error;
    running.push_back(start(n, &error));
    if (!running.back()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return false;
    }
    ports.push_back(running.back()->port());
  }
  if (GameGet(ports[0], LoginGet(kWeek, kName, kPassword)).status != 200) return false;
  // A full table to fetch; the uploads below keep replacing its lower records.
  int upload_number = 0;
  for (; upload_number < 30; ++upload_number) {
    GameGet(ports[0], UploadGet(kWeek, kName, kPassword, Record(upload_number)));
  }

  std::printf("\n%s, %u hardware threads\n", title, std::thread::hardware_concurrency());
  for (int clients : {1, 16, 64}) {
    const int fetches = 4000, uploads = 2000, logins = 2000;
    Print("table fetch", clients, fetches,
          Run(ports, fetches, clients, [](int) { return TableGet(kWeek, 0); }));
    const int first = upload_number;
    upload_number += uploads;
    Print("upload (known account)", clients, uploads, Run(ports, uploads, clients, [&](int i) {
            return UploadGet(kWeek, kName, kPassword, Record(first + i));
          }));
    Print("login (known account)", clients, logins,
          Run(ports, logins, clients, [](int) { return LoginGet(kWeek, kName, kPassword); }));
  }
  // New accounts pay the full password hash: a few, for scale.
  const int fresh = 16;
  Print("login (new account)", 4, fresh, Run(ports, fresh, 4, [&](int i) {
          return LoginGet(kWeek, "Fresh_" + std::to_string(ports[0]) + "_" + std::to_string(i),
                          "fresh pass");
        }));
  std::fflush(stdout);
  bool stopped = true;
  for (auto& server : running) stopped = server->Kill(SIGTERM) == 0 && stopped;
  return stopped;
}

int main(int argc, char** argv) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "scored-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const std::string dir = pattern;
  if (argc > 1 && std::string(argv[1]) == "attacks") {
    // A thousand sockets and the flood's: all the descriptors this process may have.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const int status = Attacks(dir, seconds) | HeldLock(seconds);
    std::filesystem::remove_all(dir);
    return status;
  }
  bool ok = Load("vornic-scored on 127.0.0.1, SQLite", 1, [&](int, std::string* error) {
    return ServerProcess::Start(dir + "/bench.db", {"--rate", "0"}, error);
  });
  if (!PostgresCluster::Installed()) {
    std::printf("\nPostgreSQL is not installed: no figures for it\n");
  } else {
    std::string error;
    auto cluster = PostgresCluster::Start(&error);
    if (!cluster) {
      std::fprintf(stderr, "%s\n", error.c_str());
      ok = false;
    } else {
      for (int servers : {1, 2}) {
        const std::string uri = cluster->NewDatabase();
        const std::string title = servers == 1
                                      ? "vornic-scored on 127.0.0.1, PostgreSQL on a local socket"
                                      : "two vornic-scored sharing that PostgreSQL, requests "
                                        "taking turns";
        ok = Load(title.c_str(), servers,
                  [&](int, std::string* e) {
                    return ServerProcess::Start(uri, {"--rate", "0"}, e);
                  }) &&
             ok;
      }
    }
  }
  std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}

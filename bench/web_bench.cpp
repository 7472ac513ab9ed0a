// The cost of the ranks past the 30 for the store: a table of 5,000 accounts (or as many as the
// first argument says; each account's
// best kept), uploads into it from 8 threads (each pruning past the 30), and the reads of the
// web pages (a week's table, a table's 40th page, a player's ranks), on SQLite and, when
// Debian's PostgreSQL is installed, on a PostgreSQL server of the benchmark's own.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "server/store/store.h"
#include "server/testkit/game_client.h"
#include "server/testkit/postgres_cluster.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kThreads = 8, kUploads = 2000, kReads = 300;
int kAccounts = 5000;  // the first argument, when given

// Runs `job(i)` for i below `count` on kThreads threads; the seconds it took.
template <class Job>
double OnThreads(int count, Job job) {
  std::atomic<int> next{0};
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i; (i = next++) < count;) job(i);
    });
  }
  for (std::thread& t : threads) t.join();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Run(const char* label, const std::string& where) {
  std::string error;
  auto store = scored::Store::Open(where, {}, &error);
  if (!store) {
    std::printf("%s: %s\n", label, error.c_str());
    return;
  }
  auto name = [](int i) { return "Player" + std::to_string(100000 + i); };
  OnThreads(kAccounts, [&](int i) {
    store->AddScore(117, 0, scored::testkit::NamedRecord(name(i), 50 * ((i * 7919) % 40000), i), name(i), false);
  });
  const double uploads = OnThreads(kUploads, [&](int i) {
    // Half by players already in the table, half by newcomers, at any rank.
    const int who = i % 2 ? i % kAccounts : kAccounts + i;
    store->AddScore(117, 0, scored::testkit::NamedRecord(name(who), 50 * ((i * 104729) % 40000), 100000 + i), name(who),
                    false);
  });
  std::printf("%s, %d accounts in the table: %d uploads from %d threads in %.2f s, %.0f/s\n",
              label, kAccounts, kUploads, kThreads, uploads, kUploads / uploads);
  const struct {
    const char* what;
    scored::Store::Read read;
    std::vector<std::string> values;
  } reads[] = {
      {"a week's table (30 rows)", scored::Store::Read::kTableRows, {"117", "0", "0", "30"}},
      {"a table's 40th page (100 rows)", scored::Store::Read::kTableRows, {"117", "0", "3900", "100"}},
      {"a player's ranks", scored::Store::Read::kPlayerRows, {name(4321), "200"}},
  };
  for (const auto& r : reads) {
    const double seconds = OnThreads(kReads, [&](int) {
      scored::Store::Rows rows;
      store->ReadRows(r.read, r.values, &rows);
    });
    std::printf("  %-32s %6.2f ms a read (%d reads, %d threads)\n", r.what,
                seconds * 1000 * kThreads / kReads, kReads, kThreads);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) kAccounts = std::max(1, std::atoi(argv[1]));
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vornic-web-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  Run("SQLite", (folder / "scores.db").string());
  std::filesystem::remove_all(folder);
  if (!scored::testkit::PostgresCluster::Installed()) {
    std::printf("PostgreSQL: not installed (Debian's package postgresql)\n");
    return 0;
  }
  std::string error;
  auto cluster = scored::testkit::PostgresCluster::Start(&error);
  if (!cluster) {
    std::printf("PostgreSQL: %s\n", error.c_str());
    return 0;
  }
  Run("PostgreSQL", cluster->NewDatabase());
  return 0;
}

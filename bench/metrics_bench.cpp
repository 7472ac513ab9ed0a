// What the score server's counters cost a request: Metrics::Answered (a request counted by
// endpoint and status, with its latency) timed on one thread and on 16 threads counting at
// once into one Metrics, beside a request's own cost (a table fetch takes tens of
// microseconds), and the time to write the whole exposition for /metrics.
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "server/api/metrics.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCalls = 2000000;  // per thread

double NanosecondsPerCall(scored::Metrics& metrics, int threads) {
  const auto start = Clock::now();
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&metrics, t] {
      for (int i = 0; i < kCalls; ++i) {
        // The game's commonest requests, with latencies across the buckets.
        metrics.Answered(i % 4 == 0 ? scored::Endpoint::kLogin : scored::Endpoint::kTable,
                         i % 16 == 0 ? 404 : 200, std::chrono::microseconds((i * 7 + t) % 3000));
      }
    });
  }
  for (std::thread& t : running) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return seconds * 1e9 / kCalls;  // wall-clock per call of each thread
}

}  // namespace

int main() {
  std::printf("Metrics::Answered, %d calls a thread\n", kCalls);
  for (int threads : {1, 4, 16}) {
    scored::Metrics metrics;
    std::printf("  %2d threads at once: %6.1f ns a call (wall clock, per thread)\n", threads,
                NanosecondsPerCall(metrics, threads));
  }
  scored::Metrics metrics;
  NanosecondsPerCall(metrics, 1);
  constexpr int kTexts = 2000;
  const auto start = Clock::now();
  size_t bytes = 0;
  for (int i = 0; i < kTexts; ++i) bytes += metrics.Text({1, 2, 3}).size();
  const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kTexts;
  std::printf("the /metrics text: %.1f us to write, %zu bytes\n", us, bytes / kTexts);
  return 0;
}

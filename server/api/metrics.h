// The score server's figures for its operator, served at /metrics in the Prometheus text
// format: requests by endpoint and status, their latency, replay checks by verdict, store
// errors, and the connections the event loop holds. Counted with relaxed atomics on the
// workers and the loop, each thread into a shard of its own cache lines, so a request pays
// three uncontended increments and no lock (bench/metrics_bench.cpp).
#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/net/event_loop.h"

namespace scored {

// What a request asked for, as counted.
enum class Endpoint {
  kLogin,
  kUpload,
  kVerify,
  kDaily,     // the daily upload (its replay checks are counted with verify's)
  kTable,     // the game's table text, a daily table's too, and a day's leader's replay
  kPage,      // a web page of the tables
  kMetrics,
  kHealth,
  kOther,     // anything else (404, 405)
  kUnread,    // refused by the connection limits before its head was taken
  kEndpoints
};

// How a replay check ended, as counted.
enum class Verdict {
  kProven,
  kNotProven,  // sound, but it plays to another record
  kRefused,
  kBusy,
  kClientBusy,
  kStopping,
  kFailed,
  kVerdicts
};

class Metrics {
 public:
  Metrics();
  // A reply of `status` made for `endpoint`, `took` after its request was complete.
  void Answered(Endpoint endpoint, int status, std::chrono::nanoseconds took);
  void Checked(Verdict verdict);
  void StoreFailed();
  // The whole exposition, in the text format, with `connections` as its gauges.
  std::string Text(const Connections::Figures& connections) const;

 private:
  // The statuses the server answers with, each a series; any other counts as the last.
  static constexpr std::array<int, 13> kStatuses = {200, 400, 403, 404, 405, 411, 413,
                                                    429, 431, 500, 503, 505, 0};
  // Upper bounds of the latency buckets, in seconds; the last is +Inf.
  static constexpr std::array<double, 14> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01,
                                                      0.025,  0.05,  0.1,    0.25,  0.5,
                                                      1,      2.5,   5,      0};
  static constexpr int kEndpointCount = static_cast<int>(Endpoint::kEndpoints);

  // The request counters of the threads that take shard n (n modulo kShards, by the order
  // in which threads first count), summed when written out.
  static constexpr size_t kShards = 32;
  struct alignas(64) Shard {
    std::atomic<uint64_t> requests[kEndpointCount][kStatuses.size()];
    std::atomic<uint64_t> buckets[kEndpointCount][kBuckets.size()];  // not cumulative
    std::atomic<uint64_t> nanoseconds[kEndpointCount];
  };
  Shard& Mine();  // the calling thread's

  Shard shards_[kShards];
  std::atomic<uint64_t> checks_[static_cast<int>(Verdict::kVerdicts)];
  std::atomic<uint64_t> store_errors_{0};
};

// The status of a whole reply ("HTTP/1.1 503 ..."); 0 when it has none.
int ReplyStatus(std::string_view reply);

}  // namespace scored

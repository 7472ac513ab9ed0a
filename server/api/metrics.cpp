// The score server's figures and their exposition in the Prometheus text format.
#include "server/api/metrics.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>

namespace scored {

namespace {

constexpr const char* kEndpointNames[] = {"login",   "upload",  "verify", "daily", "table",
                                          "page",    "metrics", "healthz", "other", "unread"};
constexpr const char* kVerdictNames[] = {"proven", "not_proven", "refused", "busy",
                                         "client_busy", "stopping", "failed"};
static_assert(std::size(kEndpointNames) == static_cast<size_t>(Endpoint::kEndpoints));
static_assert(std::size(kVerdictNames) == static_cast<size_t>(Verdict::kVerdicts));

constexpr std::memory_order kRelaxed = std::memory_order_relaxed;

void Describe(std::string* out, const char* name, const char* type, const char* help) {
  *out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

}  // namespace

Metrics::Metrics() {
  for (Shard& shard : shards_) {
    for (auto& row : shard.requests) for (auto& n : row) n.store(0, kRelaxed);
    for (auto& row : shard.buckets) for (auto& n : row) n.store(0, kRelaxed);
    for (auto& n : shard.nanoseconds) n.store(0, kRelaxed);
  }
  for (auto& n : checks_) n.store(0, kRelaxed);
}

Metrics::Shard& Metrics::Mine() {
  static std::atomic<size_t> threads{0};
  thread_local const size_t mine = threads.fetch_add(1, kRelaxed) % kShards;
  return shards_[mine];
}

void Metrics::Answered(Endpoint endpoint, int status, std::chrono::nanoseconds took) {
  const int e = static_cast<int>(endpoint);
  size_t s = 0;
  while (s + 1 < kStatuses.size() && kStatuses[s] != status) ++s;
  Shard& shard = Mine();
  shard.requests[e][s].fetch_add(1, kRelaxed);
  const double seconds = std::chrono::duration<double>(took).count();
  size_t b = 0;
  while (b + 1 < kBuckets.size() && seconds > kBuckets[b]) ++b;
  shard.buckets[e][b].fetch_add(1, kRelaxed);
  shard.nanoseconds[e].fetch_add(static_cast<uint64_t>(std::max<int64_t>(0, took.count())), kRelaxed);
}

void Metrics::Checked(Verdict verdict) { checks_[static_cast<int>(verdict)].fetch_add(1, kRelaxed); }

void Metrics::StoreFailed() { store_errors_.fetch_add(1, kRelaxed); }

std::string Metrics::Text(const Connections::Figures& connections) const {
  std::string out;
  Describe(&out, "vornic_scored_requests_total", "counter",
           "Requests answered, by endpoint and HTTP status (status 0: any other).");
  for (int e = 0; e < kEndpointCount; ++e) {
    for (size_t s = 0; s < kStatuses.size(); ++s) {
      uint64_t n = 0;
      for (const Shard& shard : shards_) n += shard.requests[e][s].load(kRelaxed);
      if (n == 0) continue;
      out += std::string("vornic_scored_requests_total{endpoint=\"") + kEndpointNames[e] +
             "\",status=\"" + std::to_string(kStatuses[s]) + "\"} " + std::to_string(n) + "\n";
    }
  }
  Describe(&out, "vornic_scored_request_duration_seconds", "histogram",
           "Time from a request's last byte to its reply, by endpoint.");
  for (int e = 0; e < kEndpointCount; ++e) {
    uint64_t total = 0;
    std::string lines;
    for (size_t b = 0; b < kBuckets.size(); ++b) {
      for (const Shard& shard : shards_) total += shard.buckets[e][b].load(kRelaxed);
      const std::string le = b + 1 == kBuckets.size() ? "+Inf" : Number(kBuckets[b]);
      lines += std::string("vornic_scored_request_duration_seconds_bucket{endpoint=\"") +
               kEndpointNames[e] + "\",le=\"" + le + "\"} " + std::to_string(total) + "\n";
    }
    if (total == 0) continue;
    const std::string label = std::string("{endpoint=\"") + kEndpointNames[e] + "\"} ";
    uint64_t nanoseconds = 0;
    for (const Shard& shard : shards_) nanoseconds += shard.nanoseconds[e].load(kRelaxed);
    out += lines + "vornic_scored_request_duration_seconds_sum" + label +
           Number(static_cast<double>(nanoseconds) / 1e9) + "\n" +
           "vornic_scored_request_duration_seconds_count" + label + std::to_string(total) + "\n";
  }
  Describe(&out, "vornic_scored_replay_checks_total", "counter",
           "Replay checks of verified uploads, by verdict.");
  for (size_t v = 0; v < std::size(kVerdictNames); ++v) {
    out += std::string("vornic_scored_replay_checks_total{verdict=\"") + kVerdictNames[v] + "\"} " +
           std::to_string(checks_[v].load(kRelaxed)) + "\n";
  }
  Describe(&out, "vornic_scored_store_errors_total", "counter",
           "Requests the database could not serve (answered 503 database unavailable).");
  out += "vornic_scored_store_errors_total " + std::to_string(store_errors_.load(kRelaxed)) + "\n";
  const struct {
    const char* name;
    const char* help;
    int64_t value;
  } gauges[] = {
      {"vornic_scored_open_connections", "Connections the server holds open.", connections.open},
      {"vornic_scored_reading_heads", "Connections still sending their request heads.",
       connections.heads},
      {"vornic_scored_reading_bodies", "Connections still sending a POST's body.",
       connections.bodies},
  };
  for (const auto& g : gauges) {
    Describe(&out, g.name, "gauge", g.help);
    out += std::string(g.name) + " " + std::to_string(g.value) + "\n";
  }
  return out;
}

int ReplyStatus(std::string_view reply) {
  const size_t space = reply.find(' ');
  if (space == std::string_view::npos || reply.size() < space + 4) return 0;
  int status = 0;
  for (size_t i = space + 1; i < space + 4; ++i) {
    if (reply[i] < '0' || reply[i] > '9') return 0;
    status = status * 10 + (reply[i] - '0');
  }
  return status;
}

}  // namespace scored

// Token buckets per address, with the table of addresses kept bounded.
#include "server/net/rate_limit.h"

#include <algorithm>

namespace scored {

namespace {

// Past this many addresses, the buckets that have filled up again are dropped (a full bucket
// is what a new address gets anyway); if that frees nothing, all are dropped.
constexpr size_t kMaxAddresses = 10000;

}  // namespace

RateLimiter::Bucket& RateLimiter::Refilled(const std::string& address, Clock::time_point now) {
  auto refilled = [&](const Bucket& b) {
    std::chrono::duration<double> idle = now - b.last;
    return std::min(burst_, b.tokens + idle.count() * rate_);
  };
  if (buckets_.size() >= kMaxAddresses && !buckets_.count(address)) {
    std::erase_if(buckets_, [&](const auto& entry) { return refilled(entry.second) >= burst_; });
    if (buckets_.size() >= kMaxAddresses) buckets_.clear();
  }
  auto it = buckets_.try_emplace(address, Bucket{burst_, now}).first;
  Bucket& b = it->second;
  b.tokens = refilled(b);
  b.last = now;
  return b;
}

bool RateLimiter::Allow(const std::string& address, Clock::time_point now) {
  if (rate_ <= 0) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  Bucket& b = Refilled(address, now);
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

bool RateLimiter::Ready(const std::string& address, Clock::time_point now) {
  if (rate_ <= 0) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  return Refilled(address, now).tokens >= 1;
}

}  // namespace scored

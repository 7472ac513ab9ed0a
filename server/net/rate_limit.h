// Requests per client address (or tries per account name): a token bucket each, refilled at a
// steady rate up to a burst.
#pragma once
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace scored {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  // `per_second` 0 lets every request through.
  RateLimiter(double per_second, double burst) : rate_(per_second), burst_(burst) {}
  // Takes one token of `address`'s bucket; false when it is empty.
  bool Allow(const std::string& address, Clock::time_point now = Clock::now());
  // True when `address`'s bucket holds a token, without taking it.
  bool Ready(const std::string& address, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens;
    Clock::time_point last;
  };
  // The bucket of `address`, refilled up to `now`; the caller holds mutex_.
  Bucket& Refilled(const std::string& address, Clock::time_point now);
  double rate_, burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace scored

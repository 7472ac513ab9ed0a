// Bounded attacks on a score server on this machine's loopback addresses, and the player who
// must still be served meanwhile: for the server's tests and the attack benchmark. Every
// attack runs until it is stopped (its object goes), at the pace and size it was given.
#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace scored::testkit {

using std::chrono::milliseconds;

// Loopback address number `n` of a block: 127.`block`.x.y, x.y counted from 0.1.
std::string LoopbackAddress(int block, int n);

struct ProbeFigures {
  int requests = 0;
  int failures = 0;  // no reply, or not the status expected, within the time-out
  double p50_ms = 0, p99_ms = 0, max_ms = 0;
};
// The figures of requests that took `latencies` milliseconds, `failures` of them failed.
ProbeFigures FiguresOf(std::vector<double> latencies, int failures = 0);

// A well-behaved player: from its own address, one request every `every`, each given
// `timeout` in all, as the game does; a reply with another status than `status` fails.
class Probe {
 public:
  Probe(int port, std::string source, std::string get, int status,
        milliseconds every = milliseconds(100), milliseconds timeout = milliseconds(3000));
  ~Probe();
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
  // Stops it (a request under way is finished first) and gives its figures.
  ProbeFigures Stop();

 private:
  std::atomic<bool> stop_{false};
  std::vector<double> latencies_;
  int failures_ = 0;
  std::thread thread_;
};

// What a slow socket sends: nothing; a head that never ends, a byte every so often; or at once
// the head of a verified upload claiming the largest body, then that body a byte at a time.
enum class Slow { kSilent, kHead, kBody };

// `count` sockets spread evenly over `addresses` addresses of loopback block 1 (see
// LoopbackAddress), each kept open and reopened when the server closes it, sending as `slow`
// says, a byte every `every`.
class SlowSockets {
 public:
  SlowSockets(int port, int count, int addresses, Slow slow,
              milliseconds every = milliseconds(1000));
  ~SlowSockets();
  SlowSockets(const SlowSockets&) = delete;
  SlowSockets& operator=(const SlowSockets&) = delete;
  int reopened() const { return reopened_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> reopened_{0};
  std::thread thread_;
};

// A verified upload's POST of `bytes` of body to 127.0.0.1:`port` from `source`, the body sent
// in `pieces` pieces `gap` apart, as a player on a slow line sends it; the reply's status (0 for
// none). The body is no form: a server that reads it whole says 400.
int SlowUpload(int port, const char* source, size_t bytes, int pieces, milliseconds gap);

// Connections opened and at once reset, `per_second` in all (as fast as they go with 0), from
// `addresses` addresses of loopback block 2, by `threads` threads.
class ConnectFlood {
 public:
  ConnectFlood(int port, int per_second, int addresses, int threads = 2);
  ~ConnectFlood();
  ConnectFlood(const ConnectFlood&) = delete;
  ConnectFlood& operator=(const ConnectFlood&) = delete;
  // Stops it; the connections made per second.
  double Stop();

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long> made_{0};
  std::chrono::steady_clock::time_point start_;
  std::vector<std::thread> threads_;
};

struct Reply;

// Requests each sent as soon as the last is answered, by `per_address` clients on each of
// `addresses` addresses of loopback block 3: the game's GETs `get(0)`, `get(1)`, ..., or
// whatever `send` sends as request `i` from the address numbered `address`, `source`.
class RequestFlood {
 public:
  using Send = std::function<Reply(int port, long i, int address, const std::string& source)>;
  RequestFlood(int port, std::function<std::string(long)> get, int addresses, int per_address);
  RequestFlood(int port, Send send, int addresses, int per_address);
  ~RequestFlood();
  RequestFlood(const RequestFlood&) = delete;
  RequestFlood& operator=(const RequestFlood&) = delete;
  // Stops it; how many replies had each status (index: status / 100, 0 for no reply).
  std::vector<int> Stop();

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long> next_{0};
  std::atomic<int> by_class_[6] = {};
  std::vector<std::thread> threads_;
};

}  // namespace scored::testkit

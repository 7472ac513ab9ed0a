// The score server's connections: one event-loop thread (epoll) accepts every socket and holds
// it, for almost nothing, until its request head (and a POST's body) is complete; only
// complete requests go to a fixed pool of worker threads (server/net/workers.h), and their
// replies are written, and the connection closed, by the loop again. So clients that connect
// and send slowly or nothing hold no worker, whatever the number of addresses they come from.
// One request per connection, as the game makes them.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/net/request.h"

namespace scored {

struct ConnectionLimits {
  int threads = 16;
  // Workers heavy requests may hold at once (0: all); the others are left for the rest, so a
  // database that holds up writes leaves tables and logins served.
  int heavy_workers = 8;
  size_t queue = 256;        // complete requests waiting for a worker; past it: 503
  int per_address = 8;       // connections open at once per address key (0: no cap); past it: 503
  size_t heads = 2048;       // connections still sending their heads; past it the oldest gets 503
  // Connections sending a POST's body; past it the one coming slowest gets 503.
  size_t bodies = 64;
  int bodies_per_client = 2;  // of those, per address key (0: no cap); past it a new one gets 503
  size_t connections = 8192; // connections held in all; past it a new one is closed at once
  std::chrono::milliseconds head_time{2000};   // to send the whole head (the game: one write)
  std::chrono::milliseconds body_time{10000};  // then to send the body (a few KiB)
  std::chrono::milliseconds write_time{5000};  // to take the whole reply
  // A numeric address whose connections carry other clients' requests (a load balancer): the
  // per-address cap leaves it out, and a request's address is the last one of its
  // X-Forwarded-For line. From any other address that line is ignored. Empty: none.
  std::string trusted_proxy;
};

class Connections {
 public:
  // Runs in the loop on every complete request: a reply to send at once (a refusal, such as
  // 429), or nothing to pass the request on to a worker; it may mark the request heavy.
  using Screen = std::function<std::optional<std::string>(Request&)>;
  // Runs on a worker: the whole reply to the request (Workers::Handler).
  using Handler = std::function<std::string(Request&)>;

  Connections(const ConnectionLimits& limits, Screen screen, Handler handler);
  ~Connections();
  Connections(const Connections&) = delete;
  Connections& operator=(const Connections&) = delete;

  // Binds and listens on `address` (numeric or a name) and `port` (0: any free one); the port
  // got, or -1 with the reason in `error` (OpenListener).
  int Bind(const std::string& address, int port, std::string* error);
  // Serves until Stop. False, with the reason in `error`, when nothing is bound, when the loop
  // can't start (epoll_create1, eventfd, epoll_ctl) or when it fails while serving (accept,
  // epoll_wait, epoll_ctl on the listening socket).
  bool Run(std::string* error);
  // True from the moment Run serves until it returns.
  bool Running() const;
  // From any thread: the connections held, those sending heads and those sending bodies, as
  // the loop last counted them.
  struct Figures {
    int64_t open = 0, heads = 0, bodies = 0;
  };
  Figures Counted() const;
  // Before Run: `refused` runs in the loop with the status of every reply the loop makes
  // itself (the limits' and a bad head's), which no handler sees.
  void OnRefused(std::function<void(int status)> refused);
  // From any thread: Run stops accepting, closes the connections still sending heads, answers
  // the requests already read and returns (within about 1.5 s whatever happens).
  void Stop();

 private:
  class Loop;
  std::unique_ptr<Loop> loop_;
};

}  // namespace scored

// The score server's HTTP side: the three endpoints the game calls, on cpp-httplib.
//
// The game writes its request lines ended by a bare line feed, which the library refuses, so
// each connection's request head is read here first (at most 8 KiB, within a time limit), its
// line ends made CR LF, and the library parses and answers it. One request per connection,
// as the game makes them; the connection then closes.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "server/accounts.h"
#include "server/rate_limit.h"
#include "server/store.h"

namespace scored {

struct ServerConfig {
  std::string listen = "127.0.0.1";
  int port = 0;  // 0: any free port
  int week = 117;
  std::vector<std::string> motd;
  double rate = 20;  // requests per second per address, bursts of twice that; 0: no limit
  int threads = 16;
};

class ScoreServer {
 public:
  ScoreServer(Store& store, Accounts& accounts, const ServerConfig& config);
  ~ScoreServer();
  // Binds the listening socket; the port it got, or -1.
  int Bind();
  // Serves until Stop; false when it could not start.
  bool Run();
  // True from the moment Run serves until it stops. A Stop before that has no effect.
  bool Running() const;
  void Stop();

 private:
  class Http;
  std::unique_ptr<Http> http_;
};

}  // namespace scored

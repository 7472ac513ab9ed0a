// A complete request as the event loop hands it to a worker: its bytes, the head read from
// them and the client the limits count it under.
#pragma once
#include <chrono>
#include <string>
#include <string_view>

#include "server/net/http_head.h"

namespace scored {

struct Request {
  std::string head;     // the head's bytes, then a POST's body; wiped once answered (they hold
                        // the scrambled input)
  RequestHead fields;   // views into `head`
  std::string_view body;  // a POST's body, the bytes of `head` after the head
  std::string address;  // AddressKey of the client (behind the trusted proxy: of its player)
  std::string peer;     // PeerAddress of the connection itself, whatever X-Forwarded-For says
  // May hold its worker long (a write waiting for the database, a replay check): such
  // requests take at most ConnectionLimits::heavy_workers workers at once.
  bool heavy = false;
  std::chrono::steady_clock::time_point complete{};  // when its last byte came
};

}  // namespace scored

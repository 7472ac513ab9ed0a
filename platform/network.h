// TCP connections with host-name lookup, for the score server's HTTP requests. One
// implementation serves both back-ends (as the file layer does): tests talk to scripted
// servers on the loopback address.
//
// Every request blocks the frame it is made in, so every wait here is bounded: a server
// that never answers, never closes or sends without end costs the game a few seconds at
// most, never a frozen window or unbounded memory.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace platform {

// The lookup and the connection together give up after this long.
constexpr int kConnectLimitMs = 2000;
// The whole exchange, counted from the start of TcpOpen, ends after this long.
constexpr int kRequestLimitMs = 3000;
// A reply is cut here; no reply of the score server comes near it.
constexpr size_t kMaxReplyBytes = 64 * 1024;

// Each call below that falls short says why in `failure` (when given), in words for the
// debug log: "lookup failed (...)", "connection refused", "connection timed out after 2 s",
// "reply cut: timed out after 3 s" and the like. A call that succeeds leaves it alone.

// Looks `host` up (a name or a numeric address) and connects to the first address found,
// on `port`. Returns a connection handle (> 0), or 0 when the lookup or the connection
// failed or took longer than kConnectLimitMs; nothing is left open then.
int TcpOpen(const std::string& host, int port, Failure* failure = nullptr);

// Sends all of `bytes`. False on an error, a closed peer or the request deadline.
bool TcpWrite(int connection, std::string_view bytes, Failure* failure = nullptr);

// Reads until the peer closes the connection, the request deadline passes or
// kMaxReplyBytes have come; returns what came. Anything but the peer's close is a failure:
// the reply is cut.
std::string TcpReadAll(int connection, Failure* failure = nullptr);

// Closes the connection; an unknown handle (or 0) is ignored.
void TcpClose(int connection);

// Connections open now (for tests: a failed or closed one leaves nothing behind).
int TcpOpenCount();

}  // namespace platform

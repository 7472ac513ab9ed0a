// TCP over POSIX sockets: non-blocking sockets waited on with poll, each wait cut at the
// connection's deadline.
#include "platform/network.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

struct Connection {
  int fd = -1;
  Clock::time_point deadline;  // of the whole request
};

// Written only by this file.
struct NetworkState {
  std::map<int, Connection> open;
  // Handles count up from 1 and closing doesn't give them back, so 0 is free to mean failure and
  // an old handle doesn't reach a newer connection.
  int next_handle = 1;
};

NetworkState Net;

void Say(Failure* failure, const std::string& reason) {
  if (failure) failure->reason = reason;
}

// "(No route to host)": the system's words for `error`.
std::string Words(int error) {
  return std::string("(") + std::strerror(error) + ")";
}

std::string Seconds(int ms) {
  // Whole seconds, rounded down: 1500 gives "1 s".
  return std::to_string(ms / 1000) + " s";
}

// A passed deadline gives 0, not a negative number, which poll would take as waiting without
// limit.
int MsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

struct Address {
  sockaddr_storage addr{};
  socklen_t len = 0;
  int family = 0;
};

// getaddrinfo's result: 0 with `out` set, else its error code.
int FirstAddress(const std::string& host, int port, int flags, Address& out) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (rc != 0) return rc;
  if (!found) return EAI_NONAME;
  // Only the first address found is used. It is copied because the list is freed below;
  // sockaddr_storage has room for IPv4 and IPv6 alike.
  std::memcpy(&out.addr, found->ai_addr, found->ai_addrlen);
  out.len = found->ai_addrlen;
  out.family = found->ai_family;
  ::freeaddrinfo(found);
  return 0;
}

// A name lookup can hang on a dead resolver for far longer than a frame may wait, and
// getaddrinfo can't be interrupted: it runs on a helper thread that is left to finish on
// its own when the deadline passes. The shared result outlives whichever side ends last.
bool LookUp(const std::string& host, int port, Clock::time_point deadline, Address& out,
            Failure* failure) {
  // An address written in numbers needs no resolver, so it is settled here without a thread. A
  // failure is not reported yet, since `host` may be a name.
  if (FirstAddress(host, port, AI_NUMERICHOST, out) == 0) return true;
  struct Lookup {
    std::mutex m;
    std::condition_variable done_cv;
    bool done = false;
    int rc = 0;
    Address result;
  };
  auto lookup = std::make_shared<Lookup>();
  try {
    // Host and port are captured by value, because the caller may have returned long before this
    // thread ends.
    std::thread([lookup, host, port] {
      Address found;
      const int rc = FirstAddress(host, port, 0, found);
      // Locked only after the slow call. The waiting side needs this mutex to return from its
      // wait, so holding it during the lookup would defeat the deadline.
      std::lock_guard<std::mutex> lock(lookup->m);
      lookup->rc = rc;
      lookup->result = found;
      lookup->done = true;
      lookup->done_cv.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    Say(failure, "lookup failed (no thread to spare)");
    return false;
  }
  std::unique_lock<std::mutex> lock(lookup->m);
  // Testing `done` covers a result that arrived before the wait began as well as wake-ups without
  // a cause.
  if (!lookup->done_cv.wait_until(lock, deadline, [&] { return lookup->done; })) {
    Say(failure, "lookup timed out after " + Seconds(kConnectLimitMs));
    return false;
  }
  if (lookup->rc != 0) {
    Say(failure, std::string("lookup failed (") + ::gai_strerror(lookup->rc) + ")");
    return false;
  }
  out = lookup->result;
  return true;
}

// Waits for `events` on `fd` until `deadline`; false on time-out or error.
bool Wait(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    // The time left is worked out anew on each round, so a wait interrupted by a signal doesn't
    // extend the deadline.
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, MsLeft(deadline));
    // Also true when poll reports an error or hang-up; the caller's next socket call brings out
    // which it was.
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

bool Connect(int fd, const Address& a, Clock::time_point deadline, Failure* failure) {
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&a.addr), a.len) == 0) return true;
  int error = errno;
  if (error == EINPROGRESS) {
    if (!Wait(fd, POLLOUT, deadline)) {
      Say(failure, "connection timed out after " + Seconds(kConnectLimitMs));
      return false;
    }
    // The socket turns writable when the attempt ends, whether it worked or not. SO_ERROR tells
    // which, and replaces EINPROGRESS in `error`: 0 means connected.
    socklen_t len = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
    if (error == 0) return true;
  }
  Say(failure, error == ECONNREFUSED ? "connection refused" : "connection failed " + Words(error));
  return false;
}

// The pointer holds until this connection is closed; opening others doesn't move entries of a
// std::map.
Connection* Find(int connection) {
  auto it = Net.open.find(connection);
  return it == Net.open.end() ? nullptr : &it->second;
}

}  // namespace

int TcpOpen(const std::string& host, int port, Failure* failure) {
  // Both limits run from here, so time spent on the lookup and connecting also counts against the
  // whole request.
  const auto start = Clock::now();
  const auto connect_deadline = start + std::chrono::milliseconds(kConnectLimitMs);
  if (port < 1 || port > 65535 || host.empty()) {
    Say(failure, "no host or port");
    return 0;
  }
  Address a;
  if (!LookUp(host, port, connect_deadline, a, failure)) return 0;
  // Non-blocking, so that connect, send and recv return at once and the waiting is done in Wait,
  // under a deadline. Close-on-exec keeps the descriptor out of programs started by exec.
  const int fd = ::socket(a.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    Say(failure, "no socket " + Words(errno));
    return 0;
  }
  // The socket isn't in Net yet, so TcpClose couldn't reach it and it has to be closed here.
  if (!Connect(fd, a, connect_deadline, failure)) {
    ::close(fd);
    return 0;
  }
  const int handle = Net.next_handle++;
  Net.open[handle] = Connection{fd, start + std::chrono::milliseconds(kRequestLimitMs)};
  return handle;
}

// True once the system has taken all the bytes, at once for an empty text. After a failure part
// may have gone out, and the connection stays open until TcpClose.
bool TcpWrite(int connection, std::string_view bytes, Failure* failure) {
  Connection* c = Find(connection);
  if (!c) {
    Say(failure, "not connected");
    return false;
  }
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL: a peer that has gone must not end the game with SIGPIPE.
    const ssize_t n = ::send(c->fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      // One send may take only part: of 10000 bytes it might accept 4000, and the next round goes
      // on from there.
      sent += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      if (!Wait(c->fd, POLLOUT, c->deadline)) {
        Say(failure, "sending timed out after " + Seconds(kRequestLimitMs));
        return false;
      }
    } else {
      // errno is set only when send returned -1; a result of 0 is reported as a broken pipe
      // instead.
      Say(failure, "sending failed " + Words(n < 0 ? errno : EPIPE));
      return false;
    }
  }
  return true;
}

// Whatever arrived is returned even when reading ends early, so only `failure` tells a cut reply
// from a whole one.
std::string TcpReadAll(int connection, Failure* failure) {
  std::string reply;
  Connection* c = Find(connection);
  if (!c) {
    Say(failure, "not connected");
    return reply;
  }
  char buf[4096];
  for (;;) {
    if (reply.size() >= kMaxReplyBytes) {
      Say(failure, "reply cut at " + std::to_string(kMaxReplyBytes / 1024) + " KiB");
      break;
    }
    // Asks for no more than the room left: with 1000 bytes to go to the limit it reads at most
    // 1000, not 4096.
    const size_t want = std::min(sizeof buf, kMaxReplyBytes - reply.size());
    const ssize_t n = ::recv(c->fd, buf, want, 0);
    if (n > 0) {
      reply.append(buf, static_cast<size_t>(n));
    } else if (n == 0) {
      break;  // the peer closed: the whole reply
    } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
      // The deadline was fixed in TcpOpen, and arriving data doesn't renew it.
      if (!Wait(c->fd, POLLIN, c->deadline)) {
        Say(failure, (reply.empty() ? "no reply" : "reply cut") +
                         std::string(": timed out after ") + Seconds(kRequestLimitMs));
        break;
      }
    } else {
      Say(failure, "reply cut " + Words(errno));
      break;
    }
  }
  return reply;
}

void TcpClose(int connection) {
  auto it = Net.open.find(connection);
  // An unknown or already closed handle is ignored, so closing twice does nothing.
  if (it == Net.open.end()) return;
  ::close(it->second.fd);
  Net.open.erase(it);
}

int TcpOpenCount() {
  // Failed opens are not counted, as they don't enter the map.
  return static_cast<int>(Net.open.size());
}

}  // namespace platform

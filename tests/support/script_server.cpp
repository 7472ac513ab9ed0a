/*
 * Plays a scripted or misbehaving HTTP peer for a client under test. The constructor opens a
 * loopback port and starts a thread, which accepts one client, handles it according to the mode
 * and closes it before taking the next. Replies and recorded requests are shared with the test's
 * thread under one mutex; the stop flag and the accept counter are atomic. A reply must be
 * scripted before its request has been read, because it is looked up right then.
 */
#include "support/script_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace testing_support {

namespace {

constexpr int kPollMs = 20;
constexpr size_t kFloodBytes = 10u << 20;
constexpr size_t kMaxRequestBytes = 1 << 20;

// A hang-up or socket error also counts as readable, so the caller's next recv reports it; a
// timeout or a failed poll gives false.
bool Readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, ms) > 0;
}

}  // namespace

ScriptServer::ScriptServer(Mode mode) : mode_(mode) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname then reads back.
  a.sin_port = 0;
  ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(listen_fd_, 8);
  socklen_t len = sizeof a;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

ScriptServer::~ScriptServer() {
  // The flag comes first, or join would wait forever; the socket is closed last because the thread
  // still polls it.
  stop_ = true;
  thread_.join();
  ::close(listen_fd_);
}

void ScriptServer::Answer(const std::string& path_part, const std::string& reply) {
  std::lock_guard<std::mutex> lock(m_);
  answers_.emplace_back(path_part, reply);
}

std::string ScriptServer::Ok(const std::string& body) {
  return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body;
}

std::vector<std::string> ScriptServer::Requests() {
  std::lock_guard<std::mutex> lock(m_);
  return requests_;
}

int ScriptServer::Count(const std::string& path_part) {
  int n = 0;
  // Requests() takes the lock itself and returns a copy, so m_ must not be held here.
  for (const std::string& r : Requests())
    if (r.substr(0, r.find('\n')).find(path_part) != std::string::npos) ++n;
  return n;
}

void ScriptServer::Serve() {
  while (!Stopping()) {
    if (!Readable(listen_fd_, kPollMs)) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++accepted_;
    // A client that stops reading must not keep the server (and the test's end) waiting.
    timeval limit{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    Handle(fd);
    ::close(fd);
  }
}

void ScriptServer::Handle(int fd) {
  switch (mode_) {
    case Mode::kCloseAtOnce: return;
    case Mode::kSilent:
      // Hold the connection open, reading whatever comes, until the client goes.
      for (char buf[512]; !Stopping();)
        if (Readable(fd, kPollMs) && ::recv(fd, buf, sizeof buf, 0) <= 0) return;
      return;
    case Mode::kFlood: {
      ReadRequest(fd);
      const std::string chunk(64 * 1024, 'x');
      Send(fd, "HTTP/1.0 200 OK\r\n\r\n", 0);
      // `sent` counts what was offered, not delivered: 10,485,760 / 65,536 makes 160 rounds.
      for (size_t sent = 0; sent < kFloodBytes && !Stopping(); sent += chunk.size())
        Send(fd, chunk, 0);
      return;
    }
    case Mode::kReply:
    case Mode::kTrickle: {
      const std::string request = ReadRequest(fd);
      std::string reply;
      {
        // Held only for the lookup, so a slow trickled reply does not block Requests() or
        // Answer().
        std::lock_guard<std::mutex> lock(m_);
        requests_.push_back(request);
        const std::string first = request.substr(0, request.find('\n'));
        for (const auto& [part, answer] : answers_) {
          if (first.find(part) != std::string::npos) {
            reply = answer;
            break;
          }
        }
      }
      Send(fd, reply, mode_ == Mode::kTrickle ? 1 : 0);
      return;
    }
  }
}

// Until the request's last line (it ends with CR LF after the empty line), the client
// closing or half a second of silence.
std::string ScriptServer::ReadRequest(int fd) {
  std::string request;
  char buf[4096];
  while (!Stopping() && request.size() < kMaxRequestBytes) {
    // A blank line alone is not enough: after "\n\n" the text must still end in CR LF. Otherwise
    // reading ends by silence or close.
    const bool complete = request.find("\n\n") != std::string::npos && request.size() >= 2 &&
                          request.compare(request.size() - 2, 2, "\r\n") == 0;
    if (complete || !Readable(fd, 500)) break;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    request.append(buf, static_cast<size_t>(n));
  }
  return request;
}

// All of `bytes`, in pieces of `piece` bytes each sent on its own (0: at once). Stops when
// the client has gone.
void ScriptServer::Send(int fd, const std::string& bytes, size_t piece) {
  size_t at = 0;
  while (at < bytes.size() && !Stopping()) {
    const size_t want = piece == 0 ? bytes.size() - at : piece;
    // Without MSG_NOSIGNAL, writing to a client that has gone would raise SIGPIPE and end the test
    // process.
    const ssize_t n = ::send(fd, bytes.data() + at, want, MSG_NOSIGNAL);
    if (n <= 0) return;
    at += static_cast<size_t>(n);
    if (piece != 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

}  // namespace testing_support

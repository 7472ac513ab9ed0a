// The score server's HTTP side on cpp-httplib: the request head of each connection is read
// and its line ends mended here, the library parses it and routes it to the handlers below.
#include "server/http_server.h"

#include <httplib.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <thread>
#include <unordered_map>

#include "server/protocol.h"

namespace scored {

namespace {

constexpr size_t kMaxRequestBytes = 8192;
constexpr auto kRequestTime = std::chrono::seconds(10);  // to send the whole request head
constexpr int kIoTimeoutMs = 5000;                      // for each read or write to progress
constexpr auto kLingerTime = std::chrono::milliseconds(250);
constexpr size_t kLingerBytes = 64 * 1024;
constexpr size_t kQueuedConnections = 256;
constexpr int kListenQueue = 1024;
// Connections one address may have open at once while the rate limit is on: a client that
// opens many and sends nothing can then hold only these threads, not the whole pool.
constexpr int kConnectionsPerAddress = 8;

// What the game recognises as "no table for that key": any reply holding <HEAD>.
constexpr char kNotFoundPage[] =
    "<HTML><HEAD><TITLE>404 Not Found</TITLE></HEAD><BODY>Not found.</BODY></HTML>";

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

bool WaitFor(int fd, short events, int ms) {
  pollfd p{fd, events, 0};
  int rc = 0;
  do {
    rc = poll(&p, 1, ms);
  } while (rc < 0 && errno == EINTR);
  return rc > 0;
}

// Position just past the first empty line (LF LF or LF CR LF) at or after `from`; 0 if none.
size_t HeadEnd(const std::string& head, size_t from) {
  for (size_t i = from; i < head.size(); ++i) {
    if (head[i] != '\n') continue;
    if (i + 1 < head.size() && head[i + 1] == '\n') return i + 2;
    if (i + 2 < head.size() && head[i + 1] == '\r' && head[i + 2] == '\n') return i + 3;
  }
  return 0;
}

// The request head: up to and including its empty line, or what came within the byte and
// time limits. Bytes after the empty line are not read (a GET has no body).
std::string ReadHead(int fd) {
  std::string head;
  char buffer[2048];
  const Clock::time_point deadline = Clock::now() + kRequestTime;
  while (head.size() < kMaxRequestBytes) {
    int left = MillisecondsLeft(deadline);
    if (left == 0 || !WaitFor(fd, POLLIN, std::min(left, kIoTimeoutMs))) break;
    ssize_t n = recv(fd, buffer, std::min(sizeof buffer, kMaxRequestBytes - head.size()), 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    size_t from = head.size() < 2 ? 0 : head.size() - 2;
    head.append(buffer, static_cast<size_t>(n));
    if (size_t end = HeadEnd(head, from)) {
      head.resize(end);
      break;
    }
  }
  return head;
}

// Every bare line feed becomes CR LF, as the library expects.
std::string MendLineEnds(const std::string& head) {
  std::string out;
  out.reserve(head.size() + 8);
  for (size_t i = 0; i < head.size(); ++i) {
    if (head[i] == '\n' && (i == 0 || head[i - 1] != '\r')) out += '\r';
    out += head[i];
  }
  return out;
}

void Address(int fd, bool peer, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t length = sizeof addr;
  auto* a = reinterpret_cast<sockaddr*>(&addr);
  char host[NI_MAXHOST] = "", service[NI_MAXSERV] = "0";
  if ((peer ? getpeername(fd, a, &length) : getsockname(fd, a, &length)) == 0) {
    getnameinfo(a, length, host, sizeof host, service, sizeof service,
                NI_NUMERICHOST | NI_NUMERICSERV);
  }
  ip = host;
  port = std::atoi(service);
}

// A connection as the library sees it: the mended head, then the end of the request.
class ClientStream : public httplib::Stream {
 public:
  ClientStream(int fd, std::string head) : fd_(fd), head_(std::move(head)) {}
  bool is_readable() const override { return pos_ < head_.size(); }
  bool is_writable() const override { return WaitFor(fd_, POLLOUT, kIoTimeoutMs); }
  ssize_t read(char* ptr, size_t size) override {
    size_t n = std::min(size, head_.size() - pos_);
    std::memcpy(ptr, head_.data() + pos_, n);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    size_t sent = 0;
    while (sent < size) {
      if (!is_writable()) return -1;
      ssize_t n = send(fd_, ptr + sent, size - sent, MSG_NOSIGNAL);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) return -1;
      sent += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    Address(fd_, true, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    Address(fd_, false, ip, port);
  }
  socket_t socket() const override { return fd_; }

 private:
  int fd_;
  std::string head_;
  size_t pos_ = 0;
};

// Closes after the client has had the answer: what it still sends is read and dropped for a
// moment, since closing on unread bytes would reset the connection and could lose the answer.
void LingeringClose(int fd) {
  shutdown(fd, SHUT_WR);
  const Clock::time_point deadline = Clock::now() + kLingerTime;
  char buffer[4096];
  size_t drained = 0;
  while (drained < kLingerBytes) {
    int left = MillisecondsLeft(deadline);
    if (left == 0 || !WaitFor(fd, POLLIN, left)) break;
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    drained += static_cast<size_t>(n);
  }
  close(fd);
}

// A fixed number of threads; when all are busy and the queue is full, accepting waits, and
// further connections wait in the system's listen queue.
class BoundedPool : public httplib::TaskQueue {
 public:
  BoundedPool(int threads, size_t capacity) : capacity_(capacity) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
  }
  void enqueue(std::function<void()> fn) override {
    std::unique_lock<std::mutex> lock(mutex_);
    space_.wait(lock, [&] { return jobs_.size() < capacity_ || stopping_; });
    jobs_.push_back(std::move(fn));
    ready_.notify_one();
  }
  void shutdown() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    space_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

 private:
  void Work() {
    while (true) {
      std::function<void()> fn;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        fn = std::move(jobs_.front());
        jobs_.pop_front();
        space_.notify_one();
      }
      fn();
    }
  }

  size_t capacity_;
  std::mutex mutex_;
  std::condition_variable ready_, space_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

void Answer(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  res.set_content(body, "text/plain");
}

void NotFound(httplib::Response& res) {
  res.status = 404;
  res.set_content(kNotFoundPage, "text/html");
}

// The one value of `name` in the query, or nothing when it is missing or repeated.
std::optional<std::string> Param(const httplib::Request& req, const char* name) {
  if (req.get_param_value_count(name) != 1) return std::nullopt;
  return req.get_param_value(name);
}

}  // namespace

class ScoreServer::Http : public httplib::Server {
 public:
  Http(Store& store, Accounts& accounts, const ServerConfig& config)
      : store_(store),
        accounts_(accounts),
        config_(config),
        limiter_(config.rate, 2 * config.rate),
        hash_limiter_(config.rate / 10, config.rate / 2) {
    new_task_queue = [threads = config.threads] {
      return new BoundedPool(threads, kQueuedConnections);
    };
    // Address reuse for quick restarts, but no port sharing with a second server.
    set_socket_options([](socket_t sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    set_payload_max_length(kMaxRequestBytes);
    set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (limiter_.Allow(req.remote_addr)) return HandlerResponse::Unhandled;
      Answer(res, 429, "too many requests");
      return HandlerResponse::Handled;
    });
    set_error_handler(HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
      if (!res.body.empty()) return HandlerResponse::Unhandled;
      if (res.status == 404) {
        NotFound(res);
      } else {
        Answer(res, res.status, res.status == 413 || res.status == 414 ? "request too large"
                                                                       : "bad request");
      }
      return HandlerResponse::Handled;
    }));
    set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
      Answer(res, 500, "server error");
    });
    Get(R"(/+quorbit/login\.php)", [this](const httplib::Request& req, httplib::Response& res) {
      Login(req, res);
    });
    Get(R"(/+quorbit/scores\.php)", [this](const httplib::Request& req, httplib::Response& res) {
      Upload(req, res);
    });
    Get(R"(/+quorbit/tables/([0-9]+)/([0-9]+)\.txt)",
        [this](const httplib::Request& req, httplib::Response& res) { Table(req, res); });
  }

  // The port given, or any free one for port 0; -1 when it can't be had.
  int BindTo() {
    int port = config_.port;
    if (port == 0) {
      port = bind_to_any_port(config_.listen);
    } else if (!bind_to_port(config_.listen, port)) {
      port = -1;
    }
    // The library listens with a queue of 5 connections; a burst of players beyond that would
    // wait a second for the system to retry. Listening again only lengthens the queue.
    if (port >= 0) ::listen(svr_sock_, kListenQueue);
    return port;
  }

 private:
  // The slow password hash is what a flood of made-up logins would cost: an address gets a
  // tenth of its request rate of those.
  bool MayHash(const httplib::Request& req, const Account& account) {
    return accounts_.Remembered(account) || hash_limiter_.Allow(req.remote_addr);
  }

  bool WeekIs(const std::optional<std::string>& week) const {
    int64_t w = 0;
    return week && ReadDecimal(*week, 0, INT32_MAX, &w) && w == config_.week;
  }

  void Login(const httplib::Request& req, httplib::Response& res) {
    std::optional<std::string> input = Param(req, "input");
    std::optional<Account> account;
    if (WeekIs(Param(req, "week")) && input) account = ReadLogin(*input);
    if (!account) return Answer(res, 400, kWrongPassword);
    if (!MayHash(req, *account)) return Answer(res, 429, "too many requests");
    switch (accounts_.Check(*account, true)) {
      case Accounts::Result::kWelcome:
        return Answer(res, 200, LoginReply(true, config_.motd));
      case Accounts::Result::kCorrect:
        return Answer(res, 200, LoginReply(false, config_.motd));
      case Accounts::Result::kWrong:
        return Answer(res, 403, kWrongPassword);
      case Accounts::Result::kFailed:
        return Answer(res, 500, "server error");
    }
  }

  void Upload(const httplib::Request& req, httplib::Response& res) {
    std::optional<std::string> input = Param(req, "Input");
    std::optional<scored::Upload> upload;
    if (WeekIs(Param(req, "Week")) && input) upload = ReadUpload(*input);
    if (!upload) return Answer(res, 400, "bad score");
    if (!MayHash(req, upload->account)) return Answer(res, 429, "too many requests");
    switch (accounts_.Check(upload->account, false)) {
      case Accounts::Result::kWelcome:
      case Accounts::Result::kCorrect:
        break;
      case Accounts::Result::kWrong:
        return Answer(res, 403, kWrongPassword);
      case Accounts::Result::kFailed:
        return Answer(res, 500, "server error");
    }
    switch (store_.AddScore(config_.week, TableKey(upload->record), upload->record,
                            upload->account.name)) {
      case Store::Stored::kRanked:
        return Answer(res, 200, "Score Saved");
      case Store::Stored::kNotRanked:
        return Answer(res, 200, "Score Saved (not in the top 30)");
      case Store::Stored::kFailed:
        return Answer(res, 500, "server error");
    }
  }

  void Table(const httplib::Request& req, httplib::Response& res) {
    int64_t key = 0;
    if (!WeekIs(req.matches[1].str()) || !ReadDecimal(req.matches[2].str(), 0, INT32_MAX, &key)) {
      return NotFound(res);
    }
    std::optional<std::string> text = store_.TableText(config_.week, key);
    if (!text) return NotFound(res);
    Answer(res, 200, *text);
  }

  // Counts the connection of `ip` in; false when that address has too many open.
  bool Open(const std::string& ip) {
    if (config_.rate <= 0) return true;
    std::lock_guard<std::mutex> lock(connections_mutex_);
    int& open = connections_[ip];
    if (open >= kConnectionsPerAddress) return false;
    ++open;
    return true;
  }
  void Closed(const std::string& ip) {
    if (config_.rate <= 0) return;
    std::lock_guard<std::mutex> lock(connections_mutex_);
    if (--connections_[ip] == 0) connections_.erase(ip);
  }

  bool process_and_close_socket(socket_t sock) override {
    std::string ip;
    int port = 0;
    Address(sock, true, ip, port);
    if (!Open(ip)) {
      close(sock);
      return true;
    }
    std::string head = ReadHead(sock);
    if (!head.empty()) {
      ClientStream stream(sock, MendLineEnds(head));
      bool closed = false;
      process_request(stream, true, closed, [&](httplib::Request& req) {
        req.remote_addr = ip;
        req.remote_port = port;
      });
    }
    LingeringClose(sock);
    Closed(ip);
    return true;
  }

  Store& store_;
  Accounts& accounts_;
  ServerConfig config_;
  RateLimiter limiter_;
  RateLimiter hash_limiter_;
  std::mutex connections_mutex_;  // guards connections_
  std::unordered_map<std::string, int> connections_;  // open connections by address
};

ScoreServer::ScoreServer(Store& store, Accounts& accounts, const ServerConfig& config)
    : http_(std::make_unique<Http>(store, accounts, config)) {}

ScoreServer::~ScoreServer() = default;

int ScoreServer::Bind() { return http_->BindTo(); }

bool ScoreServer::Run() { return http_->listen_after_bind(); }

bool ScoreServer::Running() const { return http_->is_running(); }

void ScoreServer::Stop() { http_->stop(); }

}  // namespace scored

// The event loop of the score server: each connection from its accept to its close.
#include "server/net/event_loop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <list>
#include <unordered_map>
#include <vector>

#include "server/net/address_keys.h"
#include "server/net/listener.h"
#include "server/net/workers.h"
#include "server/wipe.h"

namespace scored {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// After the reply, what the client still sends is read and dropped for a moment: closing on
// unread bytes would reset the connection and could lose the reply.
constexpr milliseconds kLingerTime{250};
constexpr size_t kLingerBytes = 64 * 1024;
constexpr milliseconds kStopTime{1500};
constexpr int kAcceptBatch = 256;  // then the other sockets get their turn
constexpr int kEventBatch = 256;

const char kBusy[] = "server busy";

// A body's room grows as its bytes come, from the head's room up to its length: a head that
// only claims a large body costs no more than what it sent.
constexpr size_t kFirstRoom = kMaxHeadBytes + 1;

// Wipes `text` and gives its storage back.
void Release(std::string& text) {
  Wipe(text);
  std::string().swap(text);
}

// What failed, as "call: reason" from errno.
std::string Failed(const char* call) { return std::string(call) + ": " + std::strerror(errno); }

// The accept failures that no later accept gets past: the listening socket is gone or broken.
// Any other is the connection's own, or passes (out of descriptors, a network error).
bool EndsAccepting(int error) {
  return error == EBADF || error == EFAULT || error == EINVAL || error == ENOTSOCK;
}

}  // namespace

class Connections::Loop {
 public:
  Loop(const ConnectionLimits& limits, Screen screen, Handler handler)
      : limits_(limits),
        screen_(std::move(screen)),
        workers_(limits.threads, limits.heavy_workers, limits.queue, std::move(handler),
                 [this] { Wake(); }) {
    if (!limits_.trusted_proxy.empty()) proxy_ = ExactAddress(limits_.trusted_proxy).value_or("");
    epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
    if (epoll_fd_ < 0) {
      failure_ = Failed("epoll_create1");
      return;
    }
    wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_fd_ < 0) {
      failure_ = Failed("eventfd");
    } else if (!Watch(wake_fd_, &wake_mark_)) {
      failure_ = Failed("epoll_ctl");
    }
  }
  ~Loop() {
    if (listen_fd_ >= 0) close(listen_fd_);
    if (wake_fd_ >= 0) close(wake_fd_);
    if (epoll_fd_ >= 0) close(epoll_fd_);
  }

  int Bind(const std::string& address, int port, std::string* error) {
    int bound_port = -1;
    listen_fd_ = OpenListener(address, port, &bound_port, error);
    return listen_fd_ < 0 ? -1 : bound_port;
  }

  bool Run(std::string* error) {
    if (listen_fd_ < 0) failure_ = "nothing is bound";
    if (failure_.empty() && !Watch(listen_fd_, &listen_mark_)) failure_ = Failed("epoll_ctl");
    if (!failure_.empty()) {
      *error = failure_;
      return false;
    }
    workers_.Start();
    running_ = true;
    Serve();
    workers_.Stop();
    for (ConnList* list : {&heads_, &bodies_, &working_, &writing_, &draining_}) {
      while (!list->empty()) Close(&list->front());
    }
    graveyard_.clear();
    running_ = false;
    *error = failure_;
    return failure_.empty();
  }

  bool Running() const { return running_; }

  Figures Counted() const {
    return {open_.load(std::memory_order_relaxed), reading_heads_.load(std::memory_order_relaxed),
            reading_bodies_.load(std::memory_order_relaxed)};
  }

  void OnRefused(std::function<void(int)> refused) { refused_ = std::move(refused); }

  void Stop() {
    stop_ = true;
    Wake();
  }

 private:
  enum class Phase { kHead, kBody, kWorking, kWriting, kDraining, kClosed };
  struct Conn;
  using ConnList = std::list<Conn>;
  struct Conn {
    int fd = -1;
    sockaddr_storage from{};  // the peer's own address (Request::peer)
    std::string address;
    std::string client;  // the address the limits count, once the head is read (see ClientKey)
    bool counted = false;  // in per_address_
    bool body_counted = false;  // in bodies_per_client_
    bool from_proxy = false;  // from the trusted proxy: its requests name their client
    Phase phase = Phase::kHead;
    ConnList* list = nullptr;
    ConnList::iterator self;
    uint32_t events = 0;  // what epoll watches for it; 0: not registered
    Clock::time_point deadline;
    std::string in;       // room for the head (then the body), once the connection sends
    size_t got = 0;       // the bytes of `in` received so far
    size_t scan = 0;      // where HeadEnd continues
    size_t head_end = 0;  // the head's length, once it is whole
    size_t whole = 0;     // the head's and the body's length, once the head is read
    std::string out;      // the reply
    size_t sent = 0;
    size_t drained = 0;
  };

  // The wake-up and the listening descriptors; false with errno set when epoll refuses.
  bool Watch(int fd, void* mark) {
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.ptr = mark;
    return epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &e) == 0;
  }

  void Wake() {
    uint64_t one = 1;
    ssize_t ignored = write(wake_fd_, &one, sizeof one);
    (void)ignored;
  }

  // False when epoll refuses to watch the connection (out of memory, or past the system's
  // max_user_watches), which is then closed: unwatched, it would never be served.
  bool SetEvents(Conn* c, uint32_t events) {
    if (events == c->events) return true;
    epoll_event e{};
    e.events = events;
    e.data.ptr = c;
    int op = events == 0 ? EPOLL_CTL_DEL : c->events == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD;
    const bool watched = epoll_ctl(epoll_fd_, op, c->fd, &e) == 0;
    if (!watched) {
      WarnOnce(warned_watch_, "a connection's events can't be set: " + Failed("epoll_ctl"));
    }
    if (!watched && events != 0) {
      Close(c);
      return false;
    }
    c->events = events;
    return true;
  }

  // Says `text` on the standard error the first time only: what a flood would repeat.
  static void WarnOnce(bool& warned, const std::string& text) {
    if (warned) return;
    warned = true;
    std::cerr << "vornic-scored: " << text << std::endl;
  }

  void MoveTo(Conn* c, ConnList& to, Phase phase, milliseconds time) {
    if (phase != Phase::kBody) LeaveBody(c);
    to.splice(to.end(), *c->list, c->self);
    c->list = &to;
    c->phase = phase;
    c->deadline = Clock::now() + time;
  }

  size_t Held() const {
    return heads_.size() + bodies_.size() + working_.size() + writing_.size() + draining_.size();
  }

  void Serve() {
    epoll_event events[kEventBatch];
    Clock::time_point stop_by{};
    while (true) {
      if (stop_ && !stopping_) {
        stopping_ = true;
        stop_by = Clock::now() + kStopTime;
        epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, listen_fd_, nullptr);
        close(listen_fd_);
        listen_fd_ = -1;
        while (!heads_.empty()) Close(&heads_.front());
        while (!bodies_.empty()) Close(&bodies_.front());
        graveyard_.clear();
      }
      if (stopping_ && (Held() == 0 || Clock::now() >= stop_by)) return;
      int n = epoll_wait(epoll_fd_, events, kEventBatch, Timeout(stopping_ ? stop_by : Clock::time_point::max()));
      if (n < 0 && errno != EINTR) failure_ = Failed("epoll_wait");
      for (int i = 0; i < n; ++i) {
        void* mark = events[i].data.ptr;
        if (mark == &listen_mark_) {
          Accept();
        } else if (mark == &wake_mark_) {
          TakeReplies();
        } else {
          OnEvent(static_cast<Conn*>(mark));
        }
      }
      Expire();
      graveyard_.clear();  // after the batch: a later event may still name a closed connection
      open_.store(static_cast<int64_t>(Held()), std::memory_order_relaxed);
      reading_heads_.store(static_cast<int64_t>(heads_.size()), std::memory_order_relaxed);
      reading_bodies_.store(static_cast<int64_t>(bodies_.size()), std::memory_order_relaxed);
      if (!failure_.empty()) return;
    }
  }

  // Milliseconds to the first deadline (rounded up), or -1 for none.
  int Timeout(Clock::time_point stop_by) const {
    Clock::time_point first = stop_by;
    for (const ConnList* list : {&heads_, &bodies_, &writing_, &draining_}) {
      if (!list->empty()) first = std::min(first, list->front().deadline);
    }
    if (first == Clock::time_point::max()) return -1;
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(first - Clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>((left.count() + 999) / 1000);
  }

  void Expire() {
    const Clock::time_point now = Clock::now();
    for (ConnList* list : {&heads_, &bodies_, &writing_, &draining_}) {
      while (!list->empty() && list->front().deadline <= now) Close(&list->front());
    }
  }

  void Accept() {
    for (int i = 0; i < kAcceptBatch; ++i) {
      sockaddr_storage from{};
      socklen_t length = sizeof from;
      int fd = accept4(listen_fd_, reinterpret_cast<sockaddr*>(&from), &length,
                       SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          // Out of descriptors: the longest-waiting head makes room, or accepting waits for
          // the next close.
          if (!heads_.empty()) {
            Close(&heads_.front());
            continue;
          }
          if (epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, listen_fd_, nullptr) != 0) {
            failure_ = Failed("epoll_ctl");
          }
          accepting_ = false;
        } else if (EndsAccepting(errno)) {
          failure_ = Failed("accept");
        }
        return;
      }
      if (Held() >= limits_.connections) {
        close(fd);
        continue;
      }
      if (heads_.size() >= limits_.heads) Refuse(&heads_.front(), 503, kBusy);
      heads_.emplace_back();
      Conn* c = &heads_.back();
      c->fd = fd;
      c->list = &heads_;
      c->self = std::prev(heads_.end());
      c->deadline = Clock::now() + limits_.head_time;
      c->from = from;
      c->address = AddressKey(reinterpret_cast<sockaddr*>(&from));
      c->from_proxy = !proxy_.empty() && PeerAddress(reinterpret_cast<sockaddr*>(&from)) == proxy_;
      // The proxy carries every player's connections: the cap is not for it.
      if (limits_.per_address > 0 && !c->from_proxy) {
        int& open = per_address_[c->address];
        if (open >= limits_.per_address) {
          Refuse(c, 503, kBusy);
          continue;
        }
        ++open;
        c->counted = true;
      }
      // The game's request is often there already, and a connection reset at once is gone:
      // either is dealt with without waiting for the next round of events.
      ReadMore(c);
      if (c->phase == Phase::kHead || c->phase == Phase::kBody) SetEvents(c, EPOLLIN | EPOLLRDHUP);
    }
  }

  void OnEvent(Conn* c) {
    switch (c->phase) {
      case Phase::kHead: return ReadMore(c);
      case Phase::kBody: return ReadBody(c);
      case Phase::kWriting: return Write(c);
      case Phase::kDraining: return Drain(c);
      case Phase::kWorking:
      case Phase::kClosed: return;
    }
  }

  void ReadMore(Conn* c) {
    if (c->in.empty()) {
      // Nothing is allocated for a connection until it sends: a flood of connections that
      // send nothing, or are reset at once, costs no memory.
      char first;
      ssize_t n = recv(c->fd, &first, 1, MSG_PEEK);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
      if (n <= 0) return Close(c);
      // Read straight into the head's own storage: no copy of the input is left elsewhere.
      // Being this large, the storage is never the string's inline buffer, so views into it
      // survive moves.
      c->in.resize(kFirstRoom);
    }
    while (true) {
      ssize_t n = recv(c->fd, c->in.data() + c->got, c->in.size() - c->got, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return;
      if (n <= 0) return Close(c);  // gone before its head was complete
      c->got += static_cast<size_t>(n);
      const std::string_view got(c->in.data(), c->got);
      const size_t end = HeadEnd(got, c->scan);
      if (end > kMaxHeadBytes || (end == 0 && c->got > kMaxHeadBytes)) {
        return Refuse(c, 431, "request too large");
      }
      if (end > 0) return HeadDone(c, end);
      c->scan = HeadScanFrom(got);
    }
  }

  // A GET goes on at once; a POST first reads its body, whatever of it came with the head.
  void HeadDone(Conn* c, size_t end) {
    RequestHead fields;
    if (int status = ReadHead(std::string_view(c->in.data(), end), &fields)) {
      const char* text = status == 405   ? "method not allowed"
                         : status == 411 ? "length required"
                         : status == 413 ? "request too large"
                         : status == 505 ? "HTTP version not supported"
                                         : "bad request";
      return Refuse(c, status, text);
    }
    // Which line is the proxy's can't be told: a client could have placed its own after it.
    if (c->from_proxy && fields.forwarded_for_lines > 1) {
      return Refuse(c, 400, "more than one X-Forwarded-For line");
    }
    c->client = ClientKey(*c, fields);
    c->head_end = end;
    c->whole = end + fields.content_length;
    if (c->got >= c->whole) return Dispatch(c);
    // A client at its cap is refused rather than taking the place of anyone else's body.
    int& held = bodies_per_client_[c->client];
    if (limits_.bodies_per_client > 0 && held >= limits_.bodies_per_client) {
      return Refuse(c, 503, kBusy);
    }
    ++held;
    c->body_counted = true;
    if (bodies_.size() >= limits_.bodies) Refuse(BodyToEvict(), 503, kBusy);
    MoveTo(c, bodies_, Phase::kBody, limits_.body_time);
    ReadBody(c);
  }

  // When every place for a body is taken: the body coming slowest, in bytes a second since
  // its head (counted over one second at least, so that a body just begun is not the first
  // to go): a client must send faster than the others to keep its place, and a trickle of a
  // few bytes holds none against a player on a slow line.
  Conn* BodyToEvict() {
    const Clock::time_point now = Clock::now();
    Conn* pick = nullptr;
    double slowest = 0;
    for (Conn& b : bodies_) {
      const double seconds = std::max(
          1.0, std::chrono::duration<double>(now - (b.deadline - limits_.body_time)).count());
      const double rate = static_cast<double>(b.got - b.head_end) / seconds;
      if (!pick || rate < slowest) {
        pick = &b;
        slowest = rate;
      }
    }
    return pick;
  }

  // Doubles the room for the body, at most to its length. The old storage, which may hold
  // the start of the scrambled input, is wiped rather than left to a reallocation.
  void Grow(Conn* c) {
    std::string room(std::min(c->whole, 2 * c->in.size()), '\0');
    std::memcpy(room.data(), c->in.data(), c->got);
    Wipe(c->in);
    c->in = std::move(room);
  }

  void ReadBody(Conn* c) {
    while (c->got < c->whole) {
      if (c->got == c->in.size()) Grow(c);
      const size_t room = std::min(c->in.size(), c->whole) - c->got;
      ssize_t n = recv(c->fd, c->in.data() + c->got, room, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return;
      if (n <= 0) return Close(c);  // gone before its body was complete
      c->got += static_cast<size_t>(n);
    }
    Dispatch(c);
  }

  void Dispatch(Conn* c) {
    c->in.resize(c->whole);  // what follows is dropped (a GET has no body)
    Request request;
    request.head = std::move(c->in);
    request.address = c->client;
    request.peer = PeerAddress(reinterpret_cast<const sockaddr*>(&c->from));
    request.complete = Clock::now();
    ReadHead(std::string_view(request.head).substr(0, c->head_end), &request.fields);
    request.body = std::string_view(request.head).substr(c->head_end);
    if (std::optional<std::string> reply = screen_(request)) {
      Wipe(request.head);
      return StartWrite(c, std::move(*reply));
    }
    if (workers_.Add(c, request)) {
      SetEvents(c, 0);
      MoveTo(c, working_, Phase::kWorking, milliseconds(0));
      return;
    }
    Wipe(request.head);
    Refuse(c, 503, kBusy);
  }

  void Refuse(Conn* c, int status, const char* text) {
    if (refused_) refused_(status);
    StartWrite(c, PlainReply(status, text));
  }

  void StartWrite(Conn* c, std::string reply) {
    Release(c->in);  // a refused head or body holds nothing while its reply goes out
    c->out = std::move(reply);
    c->sent = 0;
    MoveTo(c, writing_, Phase::kWriting, limits_.write_time);
    Write(c);
  }

  void Write(Conn* c) {
    while (c->sent < c->out.size()) {
      ssize_t n = send(c->fd, c->out.data() + c->sent, c->out.size() - c->sent,
                       MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        c->sent += static_cast<size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN) {
        SetEvents(c, EPOLLOUT);
        return;
      } else {
        return Close(c);
      }
    }
    c->out = std::string();
    shutdown(c->fd, SHUT_WR);
    MoveTo(c, draining_, Phase::kDraining, kLingerTime);
    if (SetEvents(c, EPOLLIN | EPOLLRDHUP)) Drain(c);
  }

  void Drain(Conn* c) {
    char buffer[4096];
    while (true) {
      ssize_t n = recv(c->fd, buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) break;
      if (n <= 0) return Close(c);
      c->drained += static_cast<size_t>(n);
      if (c->drained > kLingerBytes) return Close(c);
    }
  }

  void Close(Conn* c) {
    // epoll forgets a socket only once every copy of it is closed: taken off first, the
    // socket can't bring an event of this connection after it is gone, whatever holds a copy.
    SetEvents(c, 0);
    close(c->fd);
    if (c->counted) {
      auto it = per_address_.find(c->address);
      if (--it->second == 0) per_address_.erase(it);
    }
    LeaveBody(c);
    Release(c->in);
    graveyard_.splice(graveyard_.end(), *c->list, c->self);
    c->list = &graveyard_;
    c->phase = Phase::kClosed;
    if (!accepting_ && !stopping_) {
      accepting_ = true;
      if (!Watch(listen_fd_, &listen_mark_)) failure_ = Failed("epoll_ctl");
    }
  }

  void LeaveBody(Conn* c) {
    if (!c->body_counted) return;
    auto it = bodies_per_client_.find(c->client);
    if (--it->second == 0) bodies_per_client_.erase(it);
    c->body_counted = false;
  }

  // The address the limits count a request under: behind the trusted proxy the player's, the
  // last entry of X-Forwarded-For as the proxy saw it.
  std::string ClientKey(const Conn& c, const RequestHead& fields) {
    if (!c.from_proxy || fields.forwarded_for.empty()) return c.address;
    if (std::optional<std::string_view> host = ForwardedHost(fields.forwarded_for)) {
      if (std::optional<std::string> key = KeyOfText(*host)) return *key;
    }
    // Such as "unknown": the clients it hides share the proxy's own limits.
    WarnOnce(warned_forwarded_,
             "the trusted proxy sent an X-Forwarded-For entry that is no address; the clients "
             "behind such entries share one rate limit");
    return c.address;
  }

  void TakeReplies() {
    uint64_t count = 0;
    ssize_t ignored = read(wake_fd_, &count, sizeof count);
    (void)ignored;
    for (Workers::Reply& reply : workers_.TakeReplies()) {
      StartWrite(static_cast<Conn*>(reply.tag), std::move(reply.text));
    }
  }

  const ConnectionLimits limits_;
  const Screen screen_;
  Workers workers_;
  int listen_fd_ = -1, epoll_fd_ = -1, wake_fd_ = -1;
  char listen_mark_ = 0, wake_mark_ = 0;  // their addresses tell the two descriptors' events
  std::atomic<bool> running_{false}, stop_{false};
  std::atomic<int64_t> open_{0}, reading_heads_{0}, reading_bodies_{0};  // Counted
  std::function<void(int)> refused_;

  // The loop thread's own. Each list is in deadline order, its time being the same for all.
  ConnList heads_, bodies_, working_, writing_, draining_, graveyard_;
  std::unordered_map<std::string, int> per_address_;
  std::unordered_map<std::string, int> bodies_per_client_;
  std::string proxy_;  // ExactAddress of the trusted proxy; empty: none
  bool accepting_ = true, stopping_ = false, warned_forwarded_ = false, warned_watch_ = false;
  // Why the loop can't start or had to end; empty while it serves.
  std::string failure_;
};

Connections::Connections(const ConnectionLimits& limits, Screen screen, Handler handler)
    : loop_(std::make_unique<Loop>(limits, std::move(screen), std::move(handler))) {}

Connections::~Connections() = default;

int Connections::Bind(const std::string& address, int port, std::string* error) {
  return loop_->Bind(address, port, error);
}

bool Connections::Run(std::string* error) { return loop_->Run(error); }

bool Connections::Running() const { return loop_->Running(); }

void Connections::Stop() { loop_->Stop(); }

Connections::Figures Connections::Counted() const { return loop_->Counted(); }

void Connections::OnRefused(std::function<void(int)> refused) {
  loop_->OnRefused(std::move(refused));
}

}  // namespace scored

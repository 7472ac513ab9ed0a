// The fixed pool of worker threads behind the event loop: complete requests wait in a queue
// of bounded length, each is answered by the handler on one worker, and its reply goes back
// to the loop. Heavy requests (Request::heavy) take at most so many workers at once, so that
// a database holding up writes leaves workers for tables and logins.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/net/request.h"

namespace scored {

class Workers {
 public:
  // Runs on a worker: the whole reply to the request.
  using Handler = std::function<std::string(Request&)>;
  // A reply made, with the tag its request was added with.
  struct Reply {
    void* tag = nullptr;
    std::string text;
  };

  // `heavy` workers at most for heavy requests (0: all), `queue` requests waiting at most;
  // `made` runs on the worker after each reply, which TakeReplies then gives.
  Workers(int threads, int heavy, size_t queue, Handler handler, std::function<void()> made);
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  void Start();
  // Queues `request` (moving it) with `tag`; false when the queue is full, `request` untouched.
  bool Add(void* tag, Request& request);
  // The replies made since the last call.
  std::vector<Reply> TakeReplies();
  // Drops (and wipes) the requests still queued, and waits for those on a worker.
  void Stop();

 private:
  struct Job {
    void* tag = nullptr;
    Request request;
  };
  std::deque<Job>::iterator NextJob();
  void Work();

  const int thread_count_, heavy_;
  const size_t queue_;
  const Handler handler_;
  const std::function<void()> made_;
  std::mutex mutex_;  // guards jobs_, done_, heavy_running_ and stop_
  std::condition_variable ready_;
  std::deque<Job> jobs_;
  std::vector<Reply> done_;
  bool stop_ = false;
  int heavy_running_ = 0;
  std::vector<std::thread> threads_;
};

}  // namespace scored

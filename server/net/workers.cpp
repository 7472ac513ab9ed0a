// The worker pool of the score server.
#include "server/net/workers.h"

#include <algorithm>

#include "server/net/http_head.h"
#include "server/wipe.h"

namespace scored {

Workers::Workers(int threads, int heavy, size_t queue, Handler handler,
                 std::function<void()> made)
    : thread_count_(threads),
      heavy_(heavy),
      queue_(queue),
      handler_(std::move(handler)),
      made_(std::move(made)) {}

Workers::~Workers() { Stop(); }

void Workers::Start() {
  for (int i = 0; i < thread_count_; ++i) threads_.emplace_back([this] { Work(); });
}

bool Workers::Add(void* tag, Request& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (jobs_.size() >= queue_) return false;
  jobs_.push_back({tag, std::move(request)});
  ready_.notify_one();
  return true;
}

std::vector<Workers::Reply> Workers::TakeReplies() {
  std::vector<Reply> done;
  std::lock_guard<std::mutex> lock(mutex_);
  done.swap(done_);
  return done;
}

// The first job a worker may take: a heavy one only while fewer than `heavy_` run.
std::deque<Workers::Job>::iterator Workers::NextJob() {
  const bool heavy_may_run = heavy_ <= 0 || heavy_running_ < heavy_;
  return std::find_if(jobs_.begin(), jobs_.end(),
                      [&](const Job& job) { return heavy_may_run || !job.request.heavy; });
}

void Workers::Work() {
  while (true) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [&] { return stop_ || NextJob() != jobs_.end(); });
      if (stop_) return;
      const auto next = NextJob();
      job = std::move(*next);
      jobs_.erase(next);
      if (job.request.heavy) ++heavy_running_;
    }
    std::string reply;
    try {
      reply = handler_(job.request);
    } catch (...) {
      reply = PlainReply(500, "server error");
    }
    Wipe(job.request.head);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_.push_back({job.tag, std::move(reply)});
      if (job.request.heavy) --heavy_running_;
    }
    // A heavy job waiting for its turn may go now.
    if (job.request.heavy) ready_.notify_one();
    made_();
  }
}

// Requests still queued are dropped; those on a worker are finished first.
void Workers::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    for (Job& job : jobs_) Wipe(job.request.head);
    jobs_.clear();
  }
  ready_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

}  // namespace scored

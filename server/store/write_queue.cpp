// The writer thread of a store.
#include "server/store/write_queue.h"

#include <algorithm>

namespace scored {

namespace {

constexpr size_t kMaxBatch = 256;

}  // namespace

WriteQueue::WriteQueue(Commit commit, int held_up_writes)
    : commit_(std::move(commit)),
      held_up_writes_(static_cast<size_t>(std::max(1, held_up_writes))) {
  thread_ = std::thread(&WriteQueue::Loop, this);
}

WriteQueue::~WriteQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  thread_.join();
}

bool WriteQueue::HeldUp() const {
  return slow_ || (committing_ > 0 && Clock::now() - started_ > kHeldUp);
}

bool WriteQueue::Run(Job& job) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (stopping_) return false;
  // Held up, a write waits for no batch but its own: only while none runs, and a few at most.
  if (HeldUp() && (committing_ > 0 || queue_.size() >= held_up_writes_)) {
    job.busy = true;
    return false;
  }
  queue_.push_back(&job);
  work_.notify_one();
  finished_.wait(lock, [&] { return job.done; });
  return job.ok;
}

void WriteQueue::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and every queued write has been answered
    std::vector<Job*> batch;
    while (!queue_.empty() && batch.size() < kMaxBatch) {
      batch.push_back(queue_.front());
      queue_.pop_front();
    }
    committing_ = batch.size();
    started_ = Clock::now();
    lock.unlock();
    std::stable_sort(batch.begin(), batch.end(),
                     [](const Job* a, const Job* b) { return a->order < b->order; });
    const bool committed = commit_(batch);
    lock.lock();
    committing_ = 0;
    slow_ = Clock::now() - started_ > kHeldUp;
    for (Job* job : batch) {
      job->ok = job->ok && committed;
      job->done = true;
    }
    finished_.notify_all();
  }
}

}  // namespace scored

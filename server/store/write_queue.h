// The writes of a store, committed in batches by one writer thread: whatever has queued up
// goes into one transaction, so one disk flush acknowledges the whole batch and uploads are
// not limited to the disk's flush rate.
//
// A write waits on its request's worker thread. While the writer is held up (its batch has run
// for longer than kHeldUp, or the one before did: a lock held in the database), a write waits
// only for a batch of its own, with a few others at most, and the rest are refused at once
// rather than waiting out the database's time-out batch after batch. A writer that moves
// takes every write.
#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace scored {

class WriteQueue {
 public:
  // One write, run inside the batch's transaction; false rolls back this write alone.
  struct Job {
    std::function<bool()> apply;
    // Jobs run in the order of this text within a batch: every server takes the rows it
    // locks in the same order, so batches of two servers can't deadlock.
    std::string order;
    bool done = false;
    bool ok = false;
    bool busy = false;  // not written: the writer was held up, or the database's time-out came
  };
  // A batch running this long is held up; a few milliseconds is usual.
  static constexpr std::chrono::milliseconds kHeldUp{250};
  // Commits a batch: runs each job's apply, sets its ok, and returns whether the
  // transaction committed.
  using Commit = std::function<bool(std::vector<Job*>& batch)>;

  // At most `held_up_writes` writes wait while the writer is held up, and only while no batch
  // is being committed.
  WriteQueue(Commit commit, int held_up_writes);
  // Answers every queued write, then stops the thread.
  ~WriteQueue();
  WriteQueue(const WriteQueue&) = delete;
  WriteQueue& operator=(const WriteQueue&) = delete;

  // Queues the job and waits until its batch is committed or failed; whether it is stored.
  // False at once, with the job's busy set, when the writer is held up and enough wait.
  bool Run(Job& job);

 private:
  using Clock = std::chrono::steady_clock;
  void Loop();
  bool HeldUp() const;

  Commit commit_;
  const size_t held_up_writes_;
  std::mutex mutex_;  // guards everything below and each job's done, ok and busy
  std::condition_variable work_, finished_;
  std::deque<Job*> queue_;
  bool stopping_ = false;
  size_t committing_ = 0;      // writes in the batch being committed
  Clock::time_point started_;  // when that batch began
  bool slow_ = false;          // the last batch was held up
  std::thread thread_;
};

}  // namespace scored

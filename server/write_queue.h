// The writes of a store, committed in batches by one writer thread: whatever has queued up
// goes into one transaction, so one disk flush acknowledges the whole batch and uploads are
// not limited to the disk's flush rate.
#pragma once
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
    bool busy = false;  // not written: the database's time-out came
  };
  // Commits a batch: runs each job's apply, sets its ok, and returns whether the
  // transaction committed.
  using Commit = std::function<bool(std::vector<Job*>& batch)>;

  explicit WriteQueue(Commit commit);
  // Answers every queued write, then stops the thread.
  ~WriteQueue();
  WriteQueue(const WriteQueue&) = delete;
  WriteQueue& operator=(const WriteQueue&) = delete;

  // Queues the job and waits until its batch is committed or failed; whether it is stored.
  bool Run(Job& job);

 private:
  void Loop();

  Commit commit_;
  std::mutex mutex_;  // guards queue_, stopping_ and each job's done and ok
  std::condition_variable work_, finished_;
  std::deque<Job*> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace scored

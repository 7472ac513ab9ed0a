// The score server's database: accounts and score tables in one SQLite file (WAL, full
// synchronous commits, prepared statements only). A write returns only once it is on disk,
// so an answer the game has seen survives a crash of the server. Safe to use from many
// threads: writes are committed in batches by one writer thread, reads go through their own
// connection and a cache of the table texts.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "functions/scores.h"

struct sqlite3;
struct sqlite3_stmt;

namespace scored {

class Store {
 public:
  // Opens or creates the database file; nothing, with the reason in `error`, when it can't.
  static std::unique_ptr<Store> Open(const std::string& path, std::string* error);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // The stored password hash of `name`, or nothing when there is no such account.
  std::optional<std::string> AccountHash(const std::string& name);
  // Adds an account. False when the name is taken (or the write failed: `failed` says which).
  bool CreateAccount(const std::string& name, const std::string& hash, bool* failed);

  enum class Stored { kRanked, kNotRanked, kFailed };
  // Adds `r` to the table `key` of `week` and keeps that table's best 30 (highest score
  // first, the earlier game first on equal scores). The same record sent again is kept once.
  // kNotRanked when it is not among the 30. Records no longer accepted (kept by an older
  // server) are dropped from the table.
  Stored AddScore(int week, int64_t key, const Scores& r, const std::string& account);

  // The table's text (TableLines of each record, best first, joined by line feeds), or
  // nothing when no record has that key. Records no longer accepted are left out.
  std::optional<std::string> TableText(int week, int64_t key);

 private:
  Store() = default;
  struct Statement;
  // One write, run inside the writer's transaction; false rolls back this write alone.
  struct Job {
    std::function<bool()> apply;
    std::pair<int, int64_t> table{0, -1};  // the table it changes, if any
    bool done = false;
    bool ok = false;
  };
  bool Run(Job& job);
  void WriterLoop();
  bool CommitBatch(std::deque<Job*>& batch);

  sqlite3* writer_ = nullptr;
  sqlite3* reader_ = nullptr;
  std::unique_ptr<Statement> insert_account_, insert_score_, prune_, ranked_;
  std::unique_ptr<Statement> select_account_, select_table_;

  std::mutex read_mutex_;  // guards reader_ and its statements

  std::mutex write_mutex_;  // guards queue_, stopping_ and each job's done and ok
  std::condition_variable work_, finished_;
  std::deque<Job*> queue_;
  bool stopping_ = false;
  std::thread writer_thread_;

  std::mutex cache_mutex_;  // guards cache_ and generation_
  std::map<std::pair<int, int64_t>, std::optional<std::string>> cache_;
  uint64_t generation_ = 0;  // bumped by every commit that changes a table
};

}  // namespace scored

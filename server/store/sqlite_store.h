// The SQLite store: one file (WAL, full synchronous commits, prepared statements only) for one
// server. Reads go through their own connection and a cache of the table texts, which this
// process's writes keep fresh, and which is dropped whenever another process (the operator's
// vornic-scored admin) has committed to the file; the web pages' reads go through another.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <iterator>
#include <utility>

#include "server/store/store.h"
#include "server/store/write_queue.h"

struct sqlite3;

namespace scored {

class SqliteStore : public Store {
 public:
  static std::unique_ptr<Store> Open(const std::string& path, const StoreSettings& settings,
                                     std::string* error);
  ~SqliteStore() override;

  std::optional<std::string> AccountHash(const std::string& name, bool* failed) override;
  bool CreateAccount(const std::string& name, const std::string& hash, bool* failed,
                     const std::string& address, bool* capped) override;
  std::optional<std::string> BanReason(const std::string& name, bool* failed) override;
  Stored AddScore(int week, int64_t key, const Scores& r, const std::string& account, bool verified,
                  const std::string& replay, const std::string& replay_bytes) override;
  std::optional<std::string> TableText(int week, int64_t key, bool* failed) override;
  bool ReadRows(Read read, const std::vector<std::string>& values, Rows* rows) override;
  bool Answers() override;

 private:
  SqliteStore(const std::string& path, const StoreSettings& settings);
  struct Statement;
  bool Upgrade(std::string* error);
  bool CommitBatch(std::vector<WriteQueue::Job*>& batch);

  const std::string path_;
  const StoreSettings settings_;
  sqlite3* writer_ = nullptr;
  sqlite3* reader_ = nullptr;
  std::unique_ptr<Statement> insert_account_, insert_score_, prune_, ranked_, select_replay_;
  std::unique_ptr<Statement> purge_registrations_, count_registrations_, insert_registration_;
  std::unique_ptr<Statement> select_account_, select_table_, select_ban_, data_version_;
  // The web pages' reads run on a connection of their own, so that a page never holds up
  // the game's reads (a login's account, a table).
  sqlite3* web_reader_ = nullptr;
  std::mutex web_mutex_;  // guards web_reader_ and reads_
  std::unique_ptr<Statement> reads_[kReads];  // by Read, on web_reader_
  std::unique_ptr<WriteQueue> writes_;

  std::mutex read_mutex_;  // guards reader_ and its statements

  std::vector<std::pair<int, int64_t>> changed_;  // by the batch being written: writer thread only

  std::mutex cache_mutex_;  // guards cache_, generation_ and cached_version_
  std::map<std::pair<int, int64_t>, std::optional<std::string>> cache_;
  uint64_t generation_ = 0;  // bumped by every commit that changes a table
  int64_t cached_version_ = -1;  // the file's data version the cache was read at
};

}  // namespace scored

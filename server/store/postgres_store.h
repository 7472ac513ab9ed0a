// The PostgreSQL store: a database that several servers share. Reads go through a small
// pool of connections and a cache of the table texts, each kept with its table's version (the
// `writes` of its row in score_tables, which every write to the table raises in its own
// transaction): a fetch reads the version, and the table itself only when the version moved,
// so whatever any server committed before the fetch is in it. Writes through one connection, in
// batches (WriteQueue), at READ COMMITTED with a row lock per score table so that writers to
// one table, through any server, take turns. A lost connection fails the requests of the
// moment (503) and is made again for the next one; a statement held up by a lock (1 s) or
// slow (2 s) is stopped (503).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/store/store.h"
#include "server/store/write_queue.h"

namespace scored {

class PostgresStore : public Store {
 public:
  // `uri`: a libpq connection URI. A password is best left out of it (it shows in the process
  // list): libpq reads it from PGPASSFILE or ~/.pgpass, or a socket connection needs none.
  static std::unique_ptr<Store> Open(const std::string& uri, const StoreSettings& settings,
                                     std::string* error);
  ~PostgresStore() override;

  std::optional<std::string> AccountHash(const std::string& name, bool* failed) override;
  bool CreateAccount(const std::string& name, const std::string& hash, bool* failed,
                     const std::string& address, bool* capped) override;
  std::optional<std::string> BanReason(const std::string& name, bool* failed) override;
  Stored AddScore(int week, int64_t key, const Scores& r, const std::string& account, bool verified,
                  const std::string& replay, const std::string& replay_bytes) override;
  std::optional<std::string> TableText(int week, int64_t key, bool* failed) override;
  bool ReadRows(Read read, const std::vector<std::string>& values, Rows* rows) override;
  bool Answers() override;

  class Connection;
  enum Query : int;

 private:
  PostgresStore(const std::string& uri, const StoreSettings& settings);
  bool CommitBatch(std::vector<WriteQueue::Job*>& batch);
  // A connection of the read pool, waiting for one to come free.
  Connection* TakeReader();
  void GiveBack(Connection* connection);
  // The text of a table at `version` when the cache holds it.
  std::optional<std::optional<std::string>> Cached(const std::string& table, int64_t version);
  void Keep(const std::string& table, int64_t version, const std::optional<std::string>& text);

  std::vector<std::string> queries_;    // by Query
  std::atomic<bool> lost_{false};       // the database could not be reached
  std::unique_ptr<Connection> writer_;  // the writer thread's
  std::vector<std::unique_ptr<Connection>> readers_;
  std::mutex readers_mutex_;  // guards free_
  std::condition_variable reader_free_;
  std::vector<Connection*> free_;
  std::unique_ptr<WriteQueue> writes_;
  int registrations_per_day_ = 0;

  struct Version {
    int64_t version = 0;             // the table's writes when its text was read
    std::optional<std::string> text;
  };
  std::mutex cache_mutex_;                // guards cache_
  std::map<std::string, Version> cache_;  // by "WEEK KEY"
};

}  // namespace scored

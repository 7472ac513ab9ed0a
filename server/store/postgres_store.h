// The PostgreSQL store: a database that several servers share. Reads go through a small
// pool of connections and a cache of the tables, which every server's writes keep fresh
// through NOTIFY on one channel, heard by a listening connection of each server; while that
// connection is lost, every read goes to the database. Writes through one connection, in
// batches (WriteQueue), at READ COMMITTED with a row lock per score table so that writers to
// one table, through any server, take turns. A lost connection fails the requests of the
// moment (503) and is made again for the next one; a statement held up by a lock (1 s) or
// slow (2 s) is stopped (503).
#pragma once
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <map>
#include <optional>
#include <string>
#include <thread>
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
  // The values of every row of query `q`, joined by line feeds (nothing for no row), from the
  // cache under `cache_key` (none for "") while the listener hears the changes.
  std::optional<std::string> ReadCached(const std::string& cache_key, Query q,
                                        const std::vector<std::string>& values, bool* failed);
  // The listener's thread: LISTEN, and each notification forgets what it changed.
  void Listen();
  void Forget(const std::string& payload);
  // Whether the cache holds every change heard: listening, with nothing waiting to be heard.
  bool CacheFresh() const;

  std::vector<std::string> queries_;    // by Query
  std::atomic<bool> lost_{false};       // the database could not be reached
  std::unique_ptr<Connection> writer_;  // the writer thread's
  std::vector<std::unique_ptr<Connection>> readers_;
  std::mutex readers_mutex_;  // guards free_
  std::condition_variable reader_free_;
  std::vector<Connection*> free_;
  std::unique_ptr<WriteQueue> writes_;
  int registrations_per_day_ = 0;
  std::vector<std::string> changed_;  // "WEEK KEY" of the batch being written: writer thread only

  std::unique_ptr<Connection> listener_;  // the listening thread's
  std::thread listening_thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> listening_{false};  // LISTEN holds: the cache may be used
  std::atomic<int> listen_socket_{-1};  // the listening session's, while listening
  std::atomic<bool> hearing_{false};    // the listener is handling what it read
  std::mutex cache_mutex_;              // guards cache_ and generation_
  std::map<std::string, std::optional<std::string>> cache_;  // by "WEEK KEY"
  uint64_t generation_ = 0;             // bumped by every change heard
};

}  // namespace scored

// A PostgreSQL server of the test's own: initdb into a fresh temporary folder, started with
// pg_ctl on a socket in that folder only (no TCP port, so tests running side by side can't
// meet), stopped and removed at the end. The machine's own PostgreSQL service is not touched.
// As root, the cluster is made and run as the user "nobody", since PostgreSQL refuses root.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct pg_conn;

namespace scored::testkit {

class PostgresCluster {
 public:
  // True when Debian's PostgreSQL binaries (/usr/lib/postgresql/<version>/bin) are there.
  static bool Installed();
  // Makes and starts a cluster; nothing, with the reason in `error`, when it fails.
  static std::unique_ptr<PostgresCluster> Start(std::string* error);
  ~PostgresCluster();
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  // A new empty database; its connection URI (user "vornic", no password: the socket is
  // trusted), or "" when it could not be made.
  std::string NewDatabase();
  // Runs `sql` on the database of `uri`; the first column of the first row, or "" (and
  // `ok` false) when it failed.
  std::string Query(const std::string& uri, const std::string& sql, bool* ok = nullptr);
  // Stops the server ("fast": connections are cut) and starts it again.
  bool Stop();
  bool Resume();
  const std::string& folder() const { return folder_; }

 private:
  PostgresCluster() = default;
  // Runs a PostgreSQL program from bin_ as the cluster's owner; whether it succeeded.
  bool RunTool(const std::string& program, const std::vector<std::string>& args);
  std::string bin_, folder_;
  int databases_ = 0;
  bool running_ = false;
};

// A session of its own holding the lock of a score table's row in the database of `uri`, as
// an operator's query left open in a transaction would, until Release or its end.
class HeldTableLock {
 public:
  HeldTableLock(const std::string& uri, int week, int64_t key);
  ~HeldTableLock() { Release(); }
  HeldTableLock(const HeldTableLock&) = delete;
  HeldTableLock& operator=(const HeldTableLock&) = delete;
  // Whether the lock was taken.
  bool held() const { return held_; }
  // Ends the transaction, and with it the lock.
  void Release();

 private:
  pg_conn* session_ = nullptr;
  bool held_ = false;
};

}  // namespace scored::testkit

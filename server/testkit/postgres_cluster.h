// A PostgreSQL server of the test's own: initdb into a fresh temporary folder, started with
// pg_ctl on a socket in that folder only (no TCP port, so tests running side by side can't
// meet), stopped and removed at the end. The machine's own PostgreSQL service is not touched.
// As root, the cluster is made and run as the user "nobody", since PostgreSQL refuses root.
#pragma once
#include <memory>
#include <string>
#include <vector>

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

}  // namespace scored::testkit

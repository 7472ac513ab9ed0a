// The tests' own PostgreSQL server.
#include "server/testkit/postgres_cluster.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace scored::testkit {

namespace {

bool Exec(PGconn* session, const std::string& sql) {
  PGresult* r = PQexec(session, sql.c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  PQclear(r);
  return ok;
}

constexpr char kVersions[] = "/usr/lib/postgresql";
constexpr char kUnprivileged[] = "nobody";

// The bin folder of the newest PostgreSQL installed, or "".
std::string FindBin() {
  std::error_code ignored;
  std::string best;
  int best_version = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kVersions, ignored)) {
    const int version = std::atoi(entry.path().filename().c_str());
    const std::string bin = entry.path().string() + "/bin";
    if (version > best_version && access((bin + "/initdb").c_str(), X_OK) == 0 &&
        access((bin + "/pg_ctl").c_str(), X_OK) == 0) {
      best = bin;
      best_version = version;
    }
  }
  return best;
}

}  // namespace

bool PostgresCluster::Installed() {
  return !FindBin().empty();
}

bool PostgresCluster::RunTool(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {bin_ + "/" + program};
  argv.insert(argv.end(), args.begin(), args.end());
  const std::string log = folder_ + "/tools.log";
  // Looked up before the fork: the child of a threaded process may only make plain calls.
  const passwd* user = geteuid() == 0 ? getpwnam(kUnprivileged) : nullptr;
  if (geteuid() == 0 && !user) return false;
  const uid_t uid = user ? user->pw_uid : 0;
  const gid_t gid = user ? user->pw_gid : 0;
  pid_t pid = fork();
  if (pid == 0) {
    if (user && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) _exit(126);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
    }
    std::vector<char*> pointers;
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::unique_ptr<PostgresCluster> PostgresCluster::Start(std::string* error) {
  std::unique_ptr<PostgresCluster> cluster(new PostgresCluster());
  cluster->bin_ = FindBin();
  if (cluster->bin_.empty()) {
    *error = std::string("no PostgreSQL binaries in ") + kVersions;
    return nullptr;
  }
  // As root, in /tmp itself: a TMPDIR below root's home would be closed to the cluster's user.
  const std::filesystem::path temp =
      geteuid() == 0 ? std::filesystem::path("/tmp") : std::filesystem::temp_directory_path();
  std::string pattern = (temp / "vornic-pg-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    *error = "no temporary folder";
    return nullptr;
  }
  cluster->folder_ = pattern;
  const std::string& folder = cluster->folder_;
  if (geteuid() == 0) {
    const passwd* user = getpwnam(kUnprivileged);
    if (!user || chown(folder.c_str(), user->pw_uid, user->pw_gid) != 0) {
      *error = std::string("can't give the folder to the user ") + kUnprivileged;
      return nullptr;
    }
  }
  // -N: the cluster is thrown away, its files need no flush.
  if (!cluster->RunTool("initdb", {"-D", folder + "/data", "-A", "trust", "-U", "vornic",
                                   "--no-locale", "-E", "UTF8", "-N"})) {
    *error = "initdb failed, see " + folder + "/tools.log";
    return nullptr;
  }
  {
    std::ofstream conf(folder + "/data/postgresql.conf", std::ios::app);
    conf << "listen_addresses = ''\n"
         << "unix_socket_directories = '" << folder << "'\n"
         << "shared_buffers = 16MB\nmax_connections = 100\n";
  }
  if (!cluster->Resume()) {
    *error = "pg_ctl start failed, see " + folder + "/tools.log and " + folder + "/server.log";
    return nullptr;
  }
  return cluster;
}

bool PostgresCluster::Resume() {
  running_ = RunTool("pg_ctl", {"-D", folder_ + "/data", "-l", folder_ + "/server.log", "-w", "-t",
                                "30", "start"});
  return running_;
}

bool PostgresCluster::Stop() {
  const bool stopped = RunTool("pg_ctl", {"-D", folder_ + "/data", "-m", "fast", "-w", "stop"});
  running_ = !stopped;
  return stopped;
}

PostgresCluster::~PostgresCluster() {
  if (running_) {
    RunTool("pg_ctl", {"-D", folder_ + "/data", "-m", "immediate", "-w", "stop"});
  }
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

std::string PostgresCluster::Query(const std::string& uri, const std::string& sql, bool* ok) {
  PGconn* pg = PQconnectdb(uri.c_str());
  PGresult* r = PQstatus(pg) == CONNECTION_OK ? PQexec(pg, sql.c_str()) : nullptr;
  const ExecStatusType status = PQresultStatus(r);
  const bool done = r && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK);
  std::string first = done && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
  PQclear(r);
  PQfinish(pg);
  if (ok) *ok = done;
  return first;
}

std::string PostgresCluster::NewDatabase() {
  const std::string name = "scores_" + std::to_string(++databases_);
  const std::string base = "postgresql://vornic@/";
  const std::string where = "?host=" + folder_;
  bool ok = false;
  Query(base + "postgres" + where, "CREATE DATABASE " + name, &ok);
  return ok ? base + name + where : "";
}

HeldTableLock::HeldTableLock(const std::string& uri, int week, int64_t key)
    : session_(PQconnectdb(uri.c_str())) {
  held_ = Exec(session_, "BEGIN") &&
          Exec(session_, "SELECT 1 FROM score_tables WHERE week = " + std::to_string(week) +
                             " AND tkey = " + std::to_string(key) + " FOR UPDATE");
}

void HeldTableLock::Release() {
  if (!session_) return;
  Exec(session_, "ROLLBACK");
  PQfinish(session_);
  session_ = nullptr;
}

}  // namespace scored::testkit

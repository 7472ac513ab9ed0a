// vornic-scored admin's way into the two stores: SQLite through its own connection to the
// file the server uses, PostgreSQL through a libpq session of its own.
#include "server/store/admin_store.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "server/store/store.h"

namespace scored {

namespace {

constexpr int kBusyTimeoutMs = 5000;
// The servers keep each table's text with its row's `writes` (server/store/postgres_store.cpp):
// raised for every table, the change is served by each server from its next fetch.
constexpr char kNewVersions[] = "UPDATE score_tables SET writes = writes + 1";
// The servers' writers lock a table's row in score_tables before changing its records: the
// operator's change takes all of them first, in the writers' order, so the two can't deadlock.
constexpr char kLockTables[] = "SELECT 1 FROM score_tables ORDER BY week, tkey FOR UPDATE";

bool Flush(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

std::string Folder(const std::string& file) {
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
}

class SqliteAdmin : public AdminStore {
 public:
  explicit SqliteAdmin(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
  ~SqliteAdmin() override { sqlite3_close(db_); }

  std::optional<std::vector<int64_t>> Change(const std::vector<Step>& steps,
                                             std::string* error) override {
    if (!Exec("BEGIN IMMEDIATE", error)) return std::nullopt;
    std::vector<int64_t> changed;
    for (const Step& step : steps) {
      if (!Run(step, nullptr, error)) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return std::nullopt;
      }
      changed.push_back(sqlite3_changes(db_));
    }
    if (!Exec("COMMIT", error)) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return std::nullopt;
    }
    return changed;
  }

  std::optional<Rows> Query(const Step& step, std::string* error) override {
    Rows rows;
    if (!Run(step, &rows, error)) return std::nullopt;
    return rows;
  }

  bool Backup(const std::string& file, std::string* error) override {
    std::string temp = file + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
      *error = file + ": " + std::strerror(errno);
      return false;
    }
    close(fd);
    sqlite3* copy = nullptr;
    bool ok = sqlite3_open_v2(temp.c_str(), &copy, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (ok) {
      // One step takes the whole file in one read transaction: the servers' writes go on
      // into the write-ahead log meanwhile, and the copy is of one moment.
      sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db_, "main");
      int rc = SQLITE_BUSY;
      for (int tries = 0; backup && tries < 100 && (rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
           ++tries) {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(50);
      }
      ok = backup && rc == SQLITE_DONE && sqlite3_backup_finish(backup) == SQLITE_OK;
      if (!ok) {
        if (backup) sqlite3_backup_finish(backup);
        *error = file + ": " + sqlite3_errmsg(copy);
      }
    } else {
      *error = file + ": " + (copy ? sqlite3_errmsg(copy) : "out of memory");
    }
    sqlite3_close(copy);
    if (ok && (!Flush(temp, O_RDONLY) || std::rename(temp.c_str(), file.c_str()) != 0 ||
               !Flush(Folder(file), O_RDONLY | O_DIRECTORY))) {
      *error = file + ": " + std::strerror(errno);
      ok = false;
    }
    if (!ok) std::remove(temp.c_str());
    return ok;
  }

  std::string Contains(const std::string& column, int param) const override {
    return "instr(" + column + ", ?" + std::to_string(param) + ") > 0";
  }
  bool Postgres() const override { return false; }

 private:
  bool Exec(const char* sql, std::string* error) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    *error = path_ + ": " + sqlite3_errmsg(db_);
    return false;
  }

  bool Run(const Step& step, Rows* rows, std::string* error) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, step.sql.c_str(), -1, &stmt, nullptr);
    for (size_t i = 0; rc == SQLITE_OK && i < step.values.size(); ++i) {
      const std::string& v = step.values[i];
      rc = sqlite3_bind_text(stmt, static_cast<int>(i + 1), v.data(), static_cast<int>(v.size()),
                             SQLITE_TRANSIENT);
    }
    if (rc == SQLITE_OK) {
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!rows) continue;
        rows->emplace_back();
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
          const unsigned char* text = sqlite3_column_text(stmt, c);
          rows->back().emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
      }
    }
    sqlite3_finalize(stmt);
    if (rc == SQLITE_DONE) return true;
    *error = path_ + ": " + sqlite3_errmsg(db_);
    return false;
  }

  sqlite3* db_;
  std::string path_;
};

class PostgresAdmin : public AdminStore {
 public:
  explicit PostgresAdmin(PGconn* pg) : pg_(pg) {}
  ~PostgresAdmin() override { PQfinish(pg_); }

  std::optional<std::vector<int64_t>> Change(const std::vector<Step>& steps,
                                             std::string* error) override {
    std::vector<int64_t> changed;
    bool ok = Run({"BEGIN", {}}, nullptr) && Run({kLockTables, {}}, nullptr);
    for (size_t i = 0; ok && i < steps.size(); ++i) {
      ok = Run(steps[i], nullptr, &changed);
    }
    ok = ok && Run({kNewVersions, {}}, nullptr) && Run({"COMMIT", {}}, nullptr);
    if (ok) return changed;
    *error = Reason();
    Run({"ROLLBACK", {}}, nullptr);
    return std::nullopt;
  }

  std::optional<Rows> Query(const Step& step, std::string* error) override {
    Rows rows;
    if (Run(step, &rows)) return rows;
    *error = Reason();
    return std::nullopt;
  }

  bool Backup(const std::string&, std::string* error) override {
    *error =
        "backup copies SQLite files only; for PostgreSQL use pg_dump, which takes a consistent "
        "copy while the servers run: pg_dump -Fc -f FILE 'URI' (see server/README.md)";
    return false;
  }

  std::string Contains(const std::string& column, int param) const override {
    return "strpos(" + column + ", $" + std::to_string(param) + ") > 0";
  }
  bool Postgres() const override { return true; }
  std::string Reason() const {  // libpq's message, without its line feed
    std::string text = PQerrorMessage(pg_);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return "the PostgreSQL database: " + text;
  }

 private:
  bool Run(const Step& step, Rows* rows, std::vector<int64_t>* changed = nullptr) {
    std::vector<const char*> values;
    for (const std::string& v : step.values) values.push_back(v.c_str());
    PGresult* r = PQexecParams(pg_, PostgresForm(step.sql).c_str(),
                               static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                               nullptr, 0);
    const ExecStatusType status = PQresultStatus(r);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    for (int row = 0; ok && rows && row < PQntuples(r); ++row) {
      rows->emplace_back();
      for (int c = 0; c < PQnfields(r); ++c) rows->back().emplace_back(PQgetvalue(r, row, c));
    }
    if (ok && changed) changed->push_back(std::atoll(PQcmdTuples(r)));
    PQclear(r);
    return ok;
  }

  PGconn* pg_;
};

}  // namespace

std::unique_ptr<AdminStore> AdminStore::Open(const std::string& where, std::string* error) {
  // The schema as this server version has it, made or upgraded as a server's start would.
  if (!Store::Open(where, StoreSettings{}, error)) return nullptr;
  if (IsPostgresUri(where)) {
    const char* keys[] = {"application_name", "dbname", nullptr};
    const char* values[] = {"vornic-scored admin", where.c_str(), nullptr};
    PGconn* pg = PQconnectdbParams(keys, values, 1);
    if (PQstatus(pg) != CONNECTION_OK) {
      *error = PostgresAdmin(pg).Reason();
      return nullptr;
    }
    return std::make_unique<PostgresAdmin>(pg);
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(where.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    *error = where + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  return std::make_unique<SqliteAdmin>(db, where);
}

}  // namespace scored

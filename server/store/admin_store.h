// The database as vornic-scored admin reaches it, beside the servers running on it: changes
// in one transaction each, taking the table locks the servers' writers take, after which
// every running server serves the change from its next request; plain reads; and a copy of
// an SQLite file made while it is served. Values are always passed apart from the statement.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scored {

class AdminStore {
 public:
  // A statement with numbered parameters ?1, ?2... and their values, as text.
  struct Step {
    std::string sql;
    std::vector<std::string> values;
  };
  using Rows = std::vector<std::vector<std::string>>;

  // Opens `where` as the server would (an SQLite file or a postgresql:// URI), creating or
  // upgrading its schema first; nothing, with the reason in `error`, when it can't.
  static std::unique_ptr<AdminStore> Open(const std::string& where, std::string* error);
  virtual ~AdminStore() = default;

  // Runs `steps` in one transaction; the rows each changed, or nothing with the reason in
  // `error` (then nothing changed).
  virtual std::optional<std::vector<int64_t>> Change(const std::vector<Step>& steps,
                                                     std::string* error) = 0;
  // The rows of one query, each column as text ("" for NULL).
  virtual std::optional<Rows> Query(const Step& step, std::string* error) = 0;
  // Copies the database to `file` while servers go on using it (written beside it, flushed
  // and renamed into place). PostgreSQL refuses with the way to do it there.
  virtual bool Backup(const std::string& file, std::string* error) = 0;
  // The condition "`column` holds the text of parameter ?`param`", in this database's words.
  virtual std::string Contains(const std::string& column, int param) const = 0;
  virtual bool Postgres() const = 0;

 protected:
  AdminStore() = default;
  AdminStore(const AdminStore&) = delete;
  AdminStore& operator=(const AdminStore&) = delete;
};

}  // namespace scored

// vornic-scored admin: each command one transaction with its audit row.
#include "server/admin.h"

#include <ctime>
#include <memory>
#include <optional>

#include "game/daily_date.h"
#include "server/api/protocol.h"
#include "server/store/admin_store.h"

namespace scored {

namespace {

constexpr size_t kMaxReason = 200;
// The prune keeps daily tables this long: past a year, for a player's page a year on.
constexpr int64_t kDailyTablesKeptDays = 400;
constexpr int64_t kDaySeconds = 86400;
constexpr int kListedAccounts = 1000;

// What the database holds came partly from players: shown with anything that is no printable
// character as "?", so no name can drive the operator's terminal.
std::string Shown(const std::string& text) {
  std::string out;
  for (char c : text) out += c >= ' ' && c <= '~' ? c : '?';
  return out;
}

std::string Time(const std::string& seconds) {
  int64_t t = 0;
  if (!ReadDecimal(seconds, 0, INT64_MAX, &t)) return Shown(seconds);
  const std::time_t when = static_cast<std::time_t>(t);
  std::tm parts{};
  char text[32];
  if (!gmtime_r(&when, &parts) || !std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts)) {
    return seconds;
  }
  return text;
}

bool ReasonAllowed(const std::string& reason) {
  if (reason.empty() || reason.size() > kMaxReason) return false;
  for (char c : reason) {
    if (c < ' ' || c > '~') return false;
  }
  return true;
}

struct Command {
  std::string db, reason;
  bool have_reason = false;
  std::vector<std::string> words;  // the command and its arguments
};

std::optional<Command> Read(const std::vector<std::string>& args, std::string* error) {
  Command c;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--db" || a == "--reason") {
      if (i + 1 >= args.size()) {
        *error = a + " needs a value";
        return std::nullopt;
      }
      (a == "--db" ? c.db : c.reason) = args[++i];
      c.have_reason = c.have_reason || a == "--reason";
    } else if (a.rfind("--", 0) == 0) {
      *error = "unknown argument " + a;
      return std::nullopt;
    } else {
      c.words.push_back(a);
    }
  }
  if (c.db.empty() || c.words.empty()) {
    *error = "--db and a command are needed";
    return std::nullopt;
  }
  if (c.have_reason && !ReasonAllowed(c.reason)) {
    *error = "the reason takes 1 to 200 printable characters";
    return std::nullopt;
  }
  return c;
}

class Admin {
 public:
  Admin(AdminStore& store, const Command& command, std::ostream& out)
      : store_(store), c_(command), out_(out), now_(std::to_string(std::time(nullptr))) {}

  // The command's outcome: "" when done, else what went wrong.
  std::string Run() {
    const std::string& name = c_.words[0];
    const size_t args = c_.words.size() - 1;
    struct Entry {
      const char* name;
      size_t args_min, args_max;
      bool needs_reason;
      std::string (Admin::*run)();
    };
    static const Entry kCommands[] = {
        {"ban", 1, 1, true, &Admin::Ban},
        {"unban", 1, 1, false, &Admin::Unban},
        {"remove-record", 2, 2, true, &Admin::RemoveRecord},
        {"list-accounts", 0, 1, false, &Admin::ListAccounts},
        {"backup", 1, 1, false, &Admin::Backup},
        {"audit", 0, 0, false, &Admin::Audit},
        {"prune", 0, 0, false, &Admin::Prune},
    };
    for (const Entry& e : kCommands) {
      if (name != e.name) continue;
      if (args < e.args_min || args > e.args_max) return name + ": wrong number of arguments";
      if (e.needs_reason && !c_.have_reason) return name + " needs --reason TEXT";
      return (this->*e.run)();
    }
    return "unknown command " + Shown(name);
  }

 private:
  const std::string& Arg(size_t n) const { return c_.words[n]; }

  // The action's change with its audit row, in one transaction; the rows each step changed.
  std::optional<std::vector<int64_t>> Change(std::vector<AdminStore::Step> steps,
                                             const std::string& action,
                                             const std::string& target) {
    steps.push_back({"INSERT INTO audit(at, action, target, reason) VALUES(?1, ?2, ?3, ?4)",
                     {now_, action, target, c_.reason}});
    return store_.Change(steps, &error_);
  }
  std::optional<AdminStore::Rows> Query(const std::string& sql,
                                        const std::vector<std::string>& values) {
    return store_.Query({sql, values}, &error_);
  }
  bool HasAccount(const std::string& name) {
    std::optional<AdminStore::Rows> rows =
        Query("SELECT name FROM accounts WHERE name = ?1", {name});
    if (rows && rows->empty()) error_ = "no account named " + Shown(name);
    return rows && !rows->empty();
  }

  std::string Ban() {
    const std::string& name = Arg(1);
    if (!HasAccount(name)) return error_;
    std::optional<std::vector<int64_t>> changed = Change(
        {{"INSERT INTO bans(name, reason, since) VALUES(?1, ?2, ?3) ON CONFLICT(name) DO UPDATE "
          "SET reason = excluded.reason, since = excluded.since",
          {name, c_.reason, now_}},
         {"DELETE FROM scores WHERE account = ?1", {name}}},
        "ban", name);
    if (!changed) return error_;
    out_ << "banned " << Shown(name) << ": " << (*changed)[1] << " records removed\n";
    return "";
  }

  std::string Unban() {
    const std::string& name = Arg(1);
    std::optional<AdminStore::Rows> rows = Query("SELECT name FROM bans WHERE name = ?1", {name});
    if (!rows) return error_;
    if (rows->empty()) return Shown(name) + " is not banned";
    if (!Change({{"DELETE FROM bans WHERE name = ?1", {name}}}, "unban", name)) return error_;
    out_ << "unbanned " << Shown(name) << "\n";
    return "";
  }

  std::string RemoveRecord() {
    const std::string& name = Arg(1);
    int64_t stamp = 0;
    if (!ReadDecimal(Arg(2), INT64_MIN, INT64_MAX, &stamp)) {
      return "remove-record: the time stamp is a number, as the table shows it";
    }
    std::optional<AdminStore::Rows> rows = Query(
        "SELECT count(*) FROM scores WHERE account = ?1 AND stamp = ?2", {name, Arg(2)});
    if (!rows) return error_;
    if (rows->empty() || (*rows)[0][0] == "0") {
      return "no record of " + Shown(name) + " with the time stamp " + Arg(2);
    }
    std::optional<std::vector<int64_t>> changed =
        Change({{"DELETE FROM scores WHERE account = ?1 AND stamp = ?2", {name, Arg(2)}}},
               "remove-record", name + " " + Arg(2));
    if (!changed) return error_;
    out_ << "removed " << (*changed)[0] << " record of " << Shown(name) << "\n";
    return "";
  }

  std::string ListAccounts() {
    const std::string pattern = c_.words.size() > 1 ? Arg(1) : "";
    std::optional<AdminStore::Rows> rows = Query(
        "SELECT a.name, a.created, (SELECT count(*) FROM scores s WHERE s.account = a.name), "
        "coalesce(b.reason, '') FROM accounts a LEFT JOIN bans b ON b.name = a.name WHERE " +
            store_.Contains("a.name", 1) + " ORDER BY a.name LIMIT " +
            std::to_string(kListedAccounts),
        {pattern});
    if (!rows) return error_;
    for (const auto& row : *rows) {
      out_ << Shown(row[0]) << "\tregistered " << Time(row[1]) << "\t" << row[2] << " records";
      if (!row[3].empty()) out_ << "\tbanned: " << Shown(row[3]);
      out_ << "\n";
    }
    if (rows->size() == static_cast<size_t>(kListedAccounts)) {
      out_ << "(the first " << kListedAccounts << " shown: give a PATTERN)\n";
    }
    return "";
  }

  std::string Backup() {
    const std::string& file = Arg(1);
    if (store_.Postgres()) {
      std::string refusal;
      store_.Backup(file, &refusal);
      return refusal;
    }
    // Audited first, so the copy holds its own row too.
    if (!Change({}, "backup", file) || !store_.Backup(file, &error_)) return error_;
    out_ << "copied to " << Shown(file) << "\n";
    return "";
  }

  std::string Audit() {
    std::optional<AdminStore::Rows> rows =
        Query("SELECT at, action, target, reason FROM audit ORDER BY id", {});
    if (!rows) return error_;
    for (const auto& row : *rows) {
      out_ << Time(row[0]) << " UTC\t" << Shown(row[1]) << "\t" << Shown(row[2]) << "\t"
           << Shown(row[3]) << "\n";
    }
    return "";
  }

  std::string Prune() {
    const std::string top = std::to_string(kMaxTableKey), daily = std::to_string(kDailyWeek);
    // A daily table's key is its day as YYYYMMDD, which orders as the days do.
    const std::string oldest = std::to_string(
        DailyDateOfDays(std::time(nullptr) / kDaySeconds - kDailyTablesKeptDays));
    const std::string no_game = " WHERE week <> ?2 AND (tkey < 0 OR tkey > ?1)";
    const std::string old_day = " WHERE week = ?1 AND tkey < ?2";
    std::vector<AdminStore::Step> steps = {{"DELETE FROM scores" + no_game, {top, daily}},
                                           {"DELETE FROM scores" + old_day, {daily, oldest}}};
    if (store_.Postgres()) {
      steps.push_back({"DELETE FROM score_tables" + no_game, {top, daily}});
      steps.push_back({"DELETE FROM score_tables" + old_day, {daily, oldest}});
    }
    std::optional<std::vector<int64_t>> changed =
        Change(steps, "prune", "keys past " + top + ", days before " + oldest);
    if (!changed) return error_;
    out_ << "removed " << (*changed)[0] << " records of tables no game plays\n"
         << "removed " << (*changed)[1] << " records of daily tables more than "
         << kDailyTablesKeptDays << " days old\n";
    return "";
  }

  AdminStore& store_;
  const Command& c_;
  std::ostream& out_;
  const std::string now_;
  std::string error_;
};

}  // namespace

int RunAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string error;
  std::optional<Command> command = Read(args, &error);
  if (!command) {
    err << "vornic-scored admin: " << error << "\n" << kAdminUsage;
    return 1;
  }
  std::unique_ptr<AdminStore> store = AdminStore::Open(command->db, &error);
  if (!store) {
    err << "vornic-scored admin: " << error << "\n";
    return 1;
  }
  error = Admin(*store, *command, out).Run();
  if (error.empty()) return 0;
  err << "vornic-scored admin: " << error << "\n";
  return 1;
}

}  // namespace scored

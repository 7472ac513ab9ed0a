// The SQLite store. Every write goes through the writer thread (server/store/write_queue.h).
#include "server/store/sqlite_store.h"

#include <sqlite3.h>

#include <ctime>

#include "server/api/protocol.h"

namespace scored {

namespace {

constexpr size_t kMaxCachedTables = 4096;
constexpr int kBusyTimeoutMs = 5000;

// The first schema, as the first servers made it (user_version 0). Later versions change it
// in Upgrade.
const char kFirstSchema[] = R"(
CREATE TABLE IF NOT EXISTS accounts(
  name TEXT PRIMARY KEY,
  hash TEXT NOT NULL,
  created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS scores(
  id INTEGER PRIMARY KEY,
  week INTEGER NOT NULL,
  tkey INTEGER NOT NULL,
  score INTEGER NOT NULL,
  stamp INTEGER NOT NULL,
  fields TEXT NOT NULL,
  best TEXT NOT NULL,
  account TEXT NOT NULL,
  UNIQUE(week, tkey, fields, best));
CREATE INDEX IF NOT EXISTS scores_rank ON scores(week, tkey, score DESC, stamp, id);
)";

// The schema's versions after the first, by the user_version each sets.
struct Change {
  int version;
  const char* sql;
};
const Change kChanges[] = {
    {2, "ALTER TABLE scores ADD COLUMN verified INTEGER NOT NULL DEFAULT 0"},
    // The digest of a verified record's replay, kept once per table, and the order in which
    // the verified records were proven (those of before in the order they came).
    {3,
     "ALTER TABLE scores ADD COLUMN replay TEXT;"
     "ALTER TABLE scores ADD COLUMN proven INTEGER;"
     "UPDATE scores SET proven = id WHERE verified <> 0;"
     "CREATE UNIQUE INDEX scores_replay ON scores(week, tkey, replay);"},
    // A table's rows past the 30: an account's rows, for the prune and the player's page, and
    // the rows in the order they rank, so that the best 30 are read without sorting them all.
    {4,
     "CREATE INDEX scores_account ON scores(account, week, tkey);"
     "CREATE INDEX scores_order ON scores(week, tkey, score DESC, verified DESC, proven, stamp, "
     "id);"},
    // Operators' bans and the audit of what they did (vornic-scored admin), and the recent
    // registrations by client address, for the cap on accounts per address and day.
    {5,
     "CREATE TABLE bans(name TEXT PRIMARY KEY, reason TEXT NOT NULL, since INTEGER NOT NULL);"
     "CREATE TABLE audit(id INTEGER PRIMARY KEY, at INTEGER NOT NULL, action TEXT NOT NULL, "
     "target TEXT NOT NULL, reason TEXT NOT NULL);"
     "CREATE TABLE registrations(address TEXT NOT NULL, at INTEGER NOT NULL);"
     "CREATE INDEX registrations_address ON registrations(address, at);"
     "CREATE INDEX registrations_at ON registrations(at);"},
    // The bytes of a verified record's replay, as hex digits, served beside its record.
    {6, "ALTER TABLE scores ADD COLUMN replay_data TEXT"},
    // The daily tables: rows of week -1 (kDailyWeek) keyed by their day, in the tables as
    // they are. Nothing to change; the version alone keeps servers before it off the file,
    // which would list those rows as a week's and prune them away.
    {7, ""},
};
constexpr int kSchemaVersion = 7;
constexpr int64_t kDaySeconds = 24 * 60 * 60;

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

struct SqliteStore::Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }

  // Binds the values in order and runs to the first row (SQLITE_ROW) or the end (SQLITE_DONE).
  template <class... Values>
  int Step(const Values&... values) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    int index = 0;
    (Bind(++index, values), ...);
    return sqlite3_step(stmt);
  }
  int Next() { return sqlite3_step(stmt); }
  std::string Text(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string();
  }
  int64_t Int(int column) const { return sqlite3_column_int64(stmt, column); }
  int Columns() const { return sqlite3_column_count(stmt); }
  // Releases the read transaction the statement holds open.
  void Done() { sqlite3_reset(stmt); }

 private:
  void Bind(int index, int64_t v) { sqlite3_bind_int64(stmt, index, v); }
  void Bind(int index, int v) { sqlite3_bind_int64(stmt, index, v); }
  void Bind(int index, const std::string& v) {
    sqlite3_bind_text(stmt, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  void Bind(int index, const std::vector<std::string>& values) {
    for (const std::string& v : values) Bind(index++, v);
  }
};

SqliteStore::SqliteStore(const std::string& path, const StoreSettings& settings)
    : path_(path), settings_(settings) {}

std::unique_ptr<Store> SqliteStore::Open(const std::string& path, const StoreSettings& settings,
                                         std::string* error) {
  std::unique_ptr<SqliteStore> store(new SqliteStore(path, settings));
  auto fail = [&](sqlite3* db) {
    *error = path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    return nullptr;
  };
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &store->writer_, flags, nullptr) != SQLITE_OK) {
    return fail(store->writer_);
  }
  sqlite3* w = store->writer_;
  sqlite3_busy_timeout(w, kBusyTimeoutMs);
  // WAL with a flush at every commit: a committed write is on disk.
  Statement mode;
  if (sqlite3_prepare_v2(w, "PRAGMA journal_mode=WAL", -1, &mode.stmt, nullptr) != SQLITE_OK ||
      mode.Step() != SQLITE_ROW) {
    return fail(w);
  }
  if (mode.Text(0) != "wal") {
    *error = path + ": the database can't use write-ahead logging (its journal mode stays " +
             mode.Text(0) + ")";
    return nullptr;
  }
  mode.Done();
  if (!Exec(w, "PRAGMA synchronous=FULL")) return fail(w);
  if (!store->Upgrade(error)) {
    *error = path + ": " + *error;
    return nullptr;
  }
  if (sqlite3_open_v2(path.c_str(), &store->reader_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    return fail(store->reader_);
  }
  sqlite3_busy_timeout(store->reader_, kBusyTimeoutMs);
  if (sqlite3_open_v2(path.c_str(), &store->web_reader_,
                      SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    return fail(store->web_reader_);
  }
  sqlite3_busy_timeout(store->web_reader_, kBusyTimeoutMs);

  const StoreSql sql = MakeStoreSql(settings.verified_only, true);
  struct {
    sqlite3* db;
    std::unique_ptr<Statement>* slot;
    std::string sql;
  } const statements[] = {
      {w, &store->insert_account_, sql.insert_account},
      {w, &store->insert_score_, sql.insert_score},
      {w, &store->prune_, sql.prune_table},
      {w, &store->ranked_, sql.ranked},
      {w, &store->select_replay_, sql.select_replay},
      {w, &store->purge_registrations_, sql.purge_registrations},
      {w, &store->count_registrations_, sql.count_registrations},
      {w, &store->insert_registration_, sql.insert_registration},
      {store->reader_, &store->select_account_, sql.select_account},
      {store->reader_, &store->select_table_, sql.select_table},
      {store->reader_, &store->select_ban_, sql.select_ban},
      {store->reader_, &store->data_version_, "PRAGMA data_version"},
  };
  auto prepare = [](sqlite3* db, std::unique_ptr<Statement>* slot, const std::string& text) {
    *slot = std::make_unique<Statement>();
    return sqlite3_prepare_v2(db, text.c_str(), -1, &(*slot)->stmt, nullptr) == SQLITE_OK;
  };
  for (const auto& s : statements) {
    if (!prepare(s.db, s.slot, s.sql)) return fail(s.db);
  }
  for (size_t i = 0; i < std::size(sql.reads); ++i) {
    if (!prepare(store->web_reader_, &store->reads_[i], sql.reads[i])) {
      return fail(store->web_reader_);
    }
  }
  SqliteStore* self = store.get();
  store->writes_ = std::make_unique<WriteQueue>(
      [self](std::vector<WriteQueue::Job*>& batch) { return self->CommitBatch(batch); },
      settings.held_up_writes);
  return store;
}

bool SqliteStore::Upgrade(std::string* error) {
  sqlite3* w = writer_;
  if (!Exec(w, "BEGIN IMMEDIATE")) {
    *error = sqlite3_errmsg(w);
    return false;
  }
  Statement read;
  int version = -1;
  if (sqlite3_prepare_v2(w, "PRAGMA user_version", -1, &read.stmt, nullptr) == SQLITE_OK &&
      read.Step() == SQLITE_ROW) {
    version = static_cast<int>(read.Int(0));
  }
  read.Done();
  bool ok = version >= 0 && Exec(w, kFirstSchema);
  if (ok && version > kSchemaVersion) {
    Exec(w, "ROLLBACK");
    *error = "made by a newer vornic-scored (schema " + std::to_string(version) + ")";
    return false;
  }
  for (const Change& change : kChanges) {
    if (ok && version < change.version) ok = Exec(w, change.sql);
  }
  if (ok && version < kSchemaVersion) {
    ok = Exec(w, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
  }
  if (ok && Exec(w, "COMMIT")) return true;
  *error = sqlite3_errmsg(w);
  Exec(w, "ROLLBACK");
  return false;
}

SqliteStore::~SqliteStore() {
  writes_.reset();  // answers the queued writes first
  insert_account_.reset();
  insert_score_.reset();
  prune_.reset();
  ranked_.reset();
  select_replay_.reset();
  purge_registrations_.reset();
  count_registrations_.reset();
  insert_registration_.reset();
  select_account_.reset();
  select_table_.reset();
  for (auto& read : reads_) read.reset();
  sqlite3_close(web_reader_);
  select_ban_.reset();
  data_version_.reset();
  sqlite3_close(reader_);
  sqlite3_close(writer_);
}

std::optional<std::string> SqliteStore::AccountHash(const std::string& name, bool* failed) {
  std::lock_guard<std::mutex> lock(read_mutex_);
  std::optional<std::string> hash;
  const int rc = select_account_->Step(name);
  if (rc == SQLITE_ROW) hash = select_account_->Text(0);
  select_account_->Done();
  if (failed) *failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
  return hash;
}

std::optional<std::string> SqliteStore::BanReason(const std::string& name, bool* failed) {
  std::lock_guard<std::mutex> lock(read_mutex_);
  std::optional<std::string> reason;
  const int rc = select_ban_->Step(name);
  if (rc == SQLITE_ROW) reason = select_ban_->Text(0);
  select_ban_->Done();
  if (failed) *failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
  return reason;
}

bool SqliteStore::CreateAccount(const std::string& name, const std::string& hash, bool* failed,
                                const std::string& address, bool* capped) {
  bool created = false, full = false;
  WriteQueue::Job job;
  job.order = "a" + name;
  job.apply = [&] {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    const int cap = settings_.registrations_per_day;
    if (cap > 0) {
      if (purge_registrations_->Step(now - kDaySeconds) != SQLITE_DONE) return false;
      const int rc = count_registrations_->Step(address, now - kDaySeconds);
      full = rc == SQLITE_ROW && count_registrations_->Int(0) >= cap;
      count_registrations_->Done();
      if (rc != SQLITE_ROW) return false;
      if (full) return true;
    }
    if (insert_account_->Step(name, hash, now) != SQLITE_DONE) return false;
    created = sqlite3_changes(writer_) == 1;
    return !created || cap <= 0 || insert_registration_->Step(address, now) == SQLITE_DONE;
  };
  *failed = !writes_->Run(job);
  if (capped) *capped = !*failed && full;
  return !*failed && created;
}

Store::Stored SqliteStore::AddScore(int week, int64_t key, const Scores& r,
                                    const std::string& account, bool verified,
                                    const std::string& replay,
                                    const std::string& replay_bytes) {
  const std::string fields = RecordFields(r);
  const std::string best = BestValues(r);
  bool ranked = false, taken = false;
  WriteQueue::Job job;
  job.order = WriteOrder(week, key);
  job.apply = [&] {
    // The record whose rank answers: this one, or the one its replay is kept for already,
    // in which case nothing is written.
    std::string kept_fields = fields, kept_best = best;
    bool kept = false;
    if (!replay.empty()) {
      const int rc = select_replay_->Step(week, key, replay);
      kept = rc == SQLITE_ROW;
      taken = kept && select_replay_->Text(0) != account;
      if (kept) {
        kept_fields = select_replay_->Text(1);
        kept_best = select_replay_->Text(2);
      }
      select_replay_->Done();
      if (rc != SQLITE_ROW && rc != SQLITE_DONE) return false;
      if (taken) return true;
    }
    if (!kept) {
      changed_.emplace_back(week, key);
      if (insert_score_->Step(week, key, r.Score, r.Timestamp, fields, best, account,
                              verified ? 1 : 0, replay, ReplayHex(replay_bytes)) != SQLITE_DONE ||
          prune_->Step(week, key, kOnlineTableSize, account) != SQLITE_DONE) {
        return false;
      }
    }
    int found = ranked_->Step(week, key, kept_fields, kept_best);
    ranked_->Done();
    if (found != SQLITE_ROW && found != SQLITE_DONE) return false;
    ranked = found == SQLITE_ROW;
    return true;
  };
  if (!writes_->Run(job)) return job.busy ? Stored::kBusy : Stored::kFailed;
  if (taken) return Stored::kTaken;
  return ranked ? Stored::kRanked : Stored::kNotRanked;
}

std::optional<std::string> SqliteStore::TableText(int week, int64_t key, bool* failed) {
  if (failed) *failed = false;
  uint64_t generation = 0;
  // Another process (vornic-scored admin) may have changed the file since: any commit of
  // another connection changes the data version, and then no cached table is trusted.
  int64_t version = -1;
  {
    std::lock_guard<std::mutex> lock(read_mutex_);
    if (data_version_->Step() == SQLITE_ROW) version = data_version_->Int(0);
    data_version_->Done();
  }
  {
    std::lock_guard<std::mutex> lock(cache_mutex_);
    if (version < 0 || version != cached_version_) {
      cache_.clear();
      ++generation_;
      cached_version_ = version;
    }
    auto it = cache_.find({week, key});
    if (it != cache_.end()) return it->second;
    generation = generation_;
  }
  std::optional<std::string> text;
  int rc = SQLITE_DONE;
  {
    std::lock_guard<std::mutex> lock(read_mutex_);
    for (rc = select_table_->Step(week, key); rc == SQLITE_ROW; rc = select_table_->Next()) {
      text = (text ? *text + "\n" : std::string()) + select_table_->Text(0) + "\n" +
             select_table_->Text(1);
    }
    select_table_->Done();
  }
  if (rc != SQLITE_DONE) {
    if (failed) *failed = true;
    return std::nullopt;
  }
  // A commit since the read may have changed the table: then the text is not kept.
  std::lock_guard<std::mutex> lock(cache_mutex_);
  if (generation == generation_) {
    if (cache_.size() >= kMaxCachedTables) cache_.clear();
    cache_[{week, key}] = text;
  }
  return text;
}

bool SqliteStore::CommitBatch(std::vector<WriteQueue::Job*>& batch) {
  changed_.clear();
  if (!Exec(writer_, "BEGIN IMMEDIATE")) return false;
  for (WriteQueue::Job* job : batch) {
    Exec(writer_, "SAVEPOINT job");
    job->ok = job->apply();
    if (!job->ok) Exec(writer_, "ROLLBACK TO job");
    Exec(writer_, "RELEASE job");
  }
  if (!Exec(writer_, "COMMIT")) {
    Exec(writer_, "ROLLBACK");
    return false;
  }
  std::lock_guard<std::mutex> lock(cache_mutex_);
  for (const auto& table : changed_) cache_.erase(table);
  ++generation_;
  return true;
}

// ---- Reads for the web pages and the health check ----

bool SqliteStore::ReadRows(Read read, const std::vector<std::string>& values, Rows* rows) {
  rows->clear();
  std::lock_guard<std::mutex> lock(web_mutex_);
  Statement& statement = *reads_[static_cast<int>(read)];
  int rc = statement.Step(values);
  for (; rc == SQLITE_ROW; rc = statement.Next()) {
    std::vector<std::string>& row = rows->emplace_back();
    for (int column = 0; column < statement.Columns(); ++column) row.push_back(statement.Text(column));
  }
  statement.Done();
  return rc == SQLITE_DONE;
}

bool SqliteStore::Answers() {
  Rows rows;
  if (!ReadRows(Read::kHealth, {}, &rows)) return false;
  // The open connections keep reading a file that was removed or replaced; a new one reads
  // what a restart would.
  const std::string health = MakeStoreSql(false).reads[static_cast<int>(Read::kHealth)];
  sqlite3* fresh = nullptr;
  bool ok = sqlite3_open_v2(path_.c_str(), &fresh, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                            nullptr) == SQLITE_OK;
  {
    Statement check;  // finalized before its connection closes
    ok = ok && sqlite3_prepare_v2(fresh, health.c_str(), -1, &check.stmt, nullptr) == SQLITE_OK &&
         check.Step() == SQLITE_ROW;
  }
  sqlite3_close(fresh);
  return ok;
}

}  // namespace scored

// The score server's database. Every write goes through the writer thread, which commits
// whatever has queued up in one transaction: one disk flush acknowledges the whole batch, so
// uploads are not limited to the disk's flush rate.
#include "server/store.h"

#include <sqlite3.h>

#include "server/protocol.h"

namespace scored {

namespace {

constexpr size_t kMaxBatch = 256;
constexpr size_t kMaxCachedTables = 4096;
constexpr int kBusyTimeoutMs = 5000;

const char kSchema[] = R"(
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

// The order of a table: highest score first, the earlier game first on equal scores.
#define RANK_ORDER " ORDER BY score DESC, stamp, id "

// The records served. Records kept by an older server that checked less (a score no game can
// reach, a name the game would take for "no table") are not, and go when the table changes.
const std::string kVisible = " AND score BETWEEN 0 AND " + std::to_string(kMaxScore) +
                             " AND score % " + std::to_string(kScoreStep) +
                             " = 0 AND instr(upper(fields), '<HEAD>') = 0 ";

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

struct Store::Statement {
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
  // Releases the read transaction the statement holds open.
  void Done() { sqlite3_reset(stmt); }

 private:
  void Bind(int index, int64_t v) { sqlite3_bind_int64(stmt, index, v); }
  void Bind(int index, int v) { sqlite3_bind_int64(stmt, index, v); }
  void Bind(int index, const std::string& v) {
    sqlite3_bind_text(stmt, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
};

std::unique_ptr<Store> Store::Open(const std::string& path, std::string* error) {
  std::unique_ptr<Store> store(new Store());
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
      mode.Step() != SQLITE_ROW || mode.Text(0) != "wal") {
    *error = path + ": the database can't use write-ahead logging";
    return nullptr;
  }
  mode.Done();
  if (!Exec(w, "PRAGMA synchronous=FULL") || !Exec(w, kSchema)) return fail(w);
  if (sqlite3_open_v2(path.c_str(), &store->reader_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    return fail(store->reader_);
  }
  sqlite3_busy_timeout(store->reader_, kBusyTimeoutMs);

  struct {
    sqlite3* db;
    std::unique_ptr<Statement>* slot;
    std::string sql;
  } const statements[] = {
      {w, &store->insert_account_,
       "INSERT OR IGNORE INTO accounts(name, hash, created) VALUES(?, ?, strftime('%s','now'))"},
      {w, &store->insert_score_,
       "INSERT OR IGNORE INTO scores(week, tkey, score, stamp, fields, best, account) "
       "VALUES(?, ?, ?, ?, ?, ?, ?)"},
      {w, &store->prune_,
       "DELETE FROM scores WHERE week = ?1 AND tkey = ?2 AND id NOT IN "
       "(SELECT id FROM scores WHERE week = ?1 AND tkey = ?2" + kVisible + RANK_ORDER "LIMIT ?3)"},
      {w, &store->ranked_,
       "SELECT 1 FROM scores WHERE week = ? AND tkey = ? AND fields = ? AND best = ?"},
      {store->reader_, &store->select_account_, "SELECT hash FROM accounts WHERE name = ?"},
      {store->reader_, &store->select_table_,
       "SELECT fields, best FROM scores WHERE week = ? AND tkey = ?" + kVisible + RANK_ORDER},
  };
  for (const auto& s : statements) {
    *s.slot = std::make_unique<Statement>();
    if (sqlite3_prepare_v2(s.db, s.sql.c_str(), -1, &(*s.slot)->stmt, nullptr) != SQLITE_OK) {
      return fail(s.db);
    }
  }
  store->writer_thread_ = std::thread(&Store::WriterLoop, store.get());
  return store;
}

Store::~Store() {
  {
    std::lock_guard<std::mutex> lock(write_mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  if (writer_thread_.joinable()) writer_thread_.join();
  insert_account_.reset();
  insert_score_.reset();
  prune_.reset();
  ranked_.reset();
  select_account_.reset();
  select_table_.reset();
  sqlite3_close(reader_);
  sqlite3_close(writer_);
}

std::optional<std::string> Store::AccountHash(const std::string& name) {
  std::lock_guard<std::mutex> lock(read_mutex_);
  std::optional<std::string> hash;
  if (select_account_->Step(name) == SQLITE_ROW) hash = select_account_->Text(0);
  select_account_->Done();
  return hash;
}

bool Store::CreateAccount(const std::string& name, const std::string& hash, bool* failed) {
  bool created = false;
  Job job;
  job.apply = [&] {
    if (insert_account_->Step(name, hash) != SQLITE_DONE) return false;
    created = sqlite3_changes(writer_) == 1;
    return true;
  };
  *failed = !Run(job);
  return !*failed && created;
}

Store::Stored Store::AddScore(int week, int64_t key, const Scores& r, const std::string& account) {
  const std::string fields = RecordFields(r);
  const std::string best = BestValues(r);
  bool ranked = false;
  Job job;
  job.table = {week, key};
  job.apply = [&] {
    if (insert_score_->Step(week, key, r.Score, r.Timestamp, fields, best, account) != SQLITE_DONE ||
        prune_->Step(week, key, kTableSize) != SQLITE_DONE) {
      return false;
    }
    int found = ranked_->Step(week, key, fields, best);
    ranked_->Done();
    if (found != SQLITE_ROW && found != SQLITE_DONE) return false;
    ranked = found == SQLITE_ROW;
    return true;
  };
  if (!Run(job)) return Stored::kFailed;
  return ranked ? Stored::kRanked : Stored::kNotRanked;
}

std::optional<std::string> Store::TableText(int week, int64_t key) {
  uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> lock(cache_mutex_);
    auto it = cache_.find({week, key});
    if (it != cache_.end()) return it->second;
    generation = generation_;
  }
  std::optional<std::string> text;
  {
    std::lock_guard<std::mutex> lock(read_mutex_);
    for (int rc = select_table_->Step(week, key); rc == SQLITE_ROW; rc = select_table_->Next()) {
      text = (text ? *text + "\n" : std::string()) + select_table_->Text(0) + "\n" +
             select_table_->Text(1);
    }
    select_table_->Done();
  }
  // A commit since the read may have changed the table: then the text is not kept.
  std::lock_guard<std::mutex> lock(cache_mutex_);
  if (generation == generation_) {
    if (cache_.size() >= kMaxCachedTables) cache_.clear();
    cache_[{week, key}] = text;
  }
  return text;
}

bool Store::Run(Job& job) {
  std::unique_lock<std::mutex> lock(write_mutex_);
  if (stopping_) return false;
  queue_.push_back(&job);
  work_.notify_one();
  finished_.wait(lock, [&] { return job.done; });
  return job.ok;
}

void Store::WriterLoop() {
  std::unique_lock<std::mutex> lock(write_mutex_);
  while (true) {
    work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and every queued write has been answered
    std::deque<Job*> batch;
    while (!queue_.empty() && batch.size() < kMaxBatch) {
      batch.push_back(queue_.front());
      queue_.pop_front();
    }
    lock.unlock();
    bool committed = CommitBatch(batch);
    lock.lock();
    for (Job* job : batch) {
      job->ok = job->ok && committed;
      job->done = true;
    }
    finished_.notify_all();
  }
}

bool Store::CommitBatch(std::deque<Job*>& batch) {
  if (!Exec(writer_, "BEGIN IMMEDIATE")) return false;
  for (Job* job : batch) {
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
  for (Job* job : batch) {
    if (job->ok && job->table.second >= 0) cache_.erase(job->table);
  }
  ++generation_;
  return true;
}

}  // namespace scored

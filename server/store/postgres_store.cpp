// The PostgreSQL store, on libpq. Statements are prepared once per connection, with their
// values passed apart from the text.
#include "server/store/postgres_store.h"

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <iostream>
#include <iterator>
#include <string_view>

#include "server/api/protocol.h"

namespace scored {

namespace {

constexpr int kReaders = 8;
constexpr std::chrono::milliseconds kRetryTime{250};
constexpr int kSchemaVersion = 6;
constexpr int64_t kDaySeconds = 24 * 60 * 60;
// The cache holds at most this many tables; past that it starts again.
constexpr size_t kMaxCached = 4096;
// Held while one server creates or upgrades the schema, so that servers starting together
// do it once. An arbitrary number of this program's own.
constexpr char kSchemaLock[] = "SELECT pg_advisory_xact_lock(7428135001)";

// Version 1: the first, with the verified flag. A later change gets a version of its own,
// applied in Open after this, in the same transaction.
const char kSchema[] = R"(
CREATE TABLE accounts(
  name text PRIMARY KEY,
  hash text NOT NULL,
  created bigint NOT NULL);
CREATE TABLE score_tables(
  week integer NOT NULL,
  tkey bigint NOT NULL,
  writes bigint NOT NULL DEFAULT 0,
  PRIMARY KEY(week, tkey));
CREATE TABLE scores(
  id bigserial PRIMARY KEY,
  week integer NOT NULL,
  tkey bigint NOT NULL,
  score bigint NOT NULL,
  stamp bigint NOT NULL,
  fields text NOT NULL,
  best text NOT NULL,
  account text NOT NULL,
  verified integer NOT NULL DEFAULT 0,
  UNIQUE(week, tkey, fields, best));
CREATE INDEX scores_rank ON scores(week, tkey, score DESC, stamp, id);
INSERT INTO vornic_schema(version) VALUES(1);
)";

// The schema's versions after the first, by the version each sets.
struct Change {
  int version;
  const char* sql;
};
const Change kChanges[] = {
    // The digest of a verified record's replay, kept once per table, and the order in which
    // the verified records were proven (those of before in the order they came).
    {2, R"(
ALTER TABLE scores ADD COLUMN replay text;
ALTER TABLE scores ADD COLUMN proven bigint;
UPDATE scores SET proven = id WHERE verified <> 0;
CREATE UNIQUE INDEX scores_replay ON scores(week, tkey, replay);
INSERT INTO vornic_schema(version) VALUES(2);
)"},
    // A table's rows past the 30: an account's rows, for the prune and the player's page, and
    // the rows in the order they rank, so that the best 30 are read without sorting them all.
    {3, R"(
CREATE INDEX scores_account ON scores(account, week, tkey);
CREATE INDEX scores_order ON scores(week, tkey, score DESC, verified DESC, proven, stamp, id);
INSERT INTO vornic_schema(version) VALUES(3);
)"},
    // Operators' bans and the audit of what they did (vornic-scored admin), and the recent
    // registrations by client address, for the cap on accounts per address and day.
    {4, R"(
CREATE TABLE bans(name text PRIMARY KEY, reason text NOT NULL, since bigint NOT NULL);
CREATE TABLE audit(id bigserial PRIMARY KEY, at bigint NOT NULL, action text NOT NULL,
  target text NOT NULL, reason text NOT NULL);
CREATE TABLE registrations(address text NOT NULL, at bigint NOT NULL);
CREATE INDEX registrations_address ON registrations(address, at);
CREATE INDEX registrations_at ON registrations(at);
INSERT INTO vornic_schema(version) VALUES(4);
)"},
    // The bytes of a verified record's replay, as hex digits, served beside its record.
    {5, R"(
ALTER TABLE scores ADD COLUMN replay_data text;
INSERT INTO vornic_schema(version) VALUES(5);
)"},
    // The daily tables: rows of week -1 (kDailyWeek) keyed by their day, in the tables as
    // they are. Nothing to change; the version alone keeps servers before it off the
    // database, which would list those rows as a week's and prune them away.
    {6, R"(
INSERT INTO vornic_schema(version) VALUES(6);
)"},
};

// A server's wait for the database: a statement stopped past these gets 503 rather than
// holding its request past the game's 3 seconds. A lock (another server's batch on the same
// table, or a session holding a row by hand) is given 1 s; any statement, its lock waits
// included, 2 s.
constexpr char kSessionTimeouts[] =
    "-c idle_in_transaction_session_timeout=10000 -c lock_timeout=1000 "
    "-c statement_timeout=2000";
// What PostgreSQL says (SQLSTATE) when a lock or statement time-out stops a statement.
constexpr std::string_view kLockTimedOut = "55P03", kStatementTimedOut = "57014";

// The writers of one table take turns on its row, held to the end of their transaction:
// what the next one ranks and prunes includes what the one before committed. Each raises the
// row's `writes`, the version by which the servers' caches know the table's text. A row made
// anew (`admin prune` drops rows) starts at the time in microseconds, past any version its
// table had before, so that a text cached then is never taken for the new one's.
constexpr char kLockTable[] =
    "INSERT INTO score_tables(week, tkey, writes) "
    "VALUES($1, $2, (extract(epoch FROM clock_timestamp()) * 1000000)::bigint) "
    "ON CONFLICT(week, tkey) DO UPDATE SET writes = score_tables.writes + 1";
constexpr char kSelectVersion[] = "SELECT writes FROM score_tables WHERE week = $1 AND tkey = $2";

using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;

bool Succeeded(const Result& r) {
  const ExecStatusType status = PQresultStatus(r.get());
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// libpq's messages end with a line feed.
std::string Reason(PGconn* pg) {
  std::string text = pg ? PQerrorMessage(pg) : "out of memory";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// True when the connection text names a password itself.
bool HoldsPassword(const std::string& uri) {
  PQconninfoOption* options = PQconninfoParse(uri.c_str(), nullptr);
  bool found = false;
  for (PQconninfoOption* o = options; o && o->keyword; ++o) {
    found = found || (std::string(o->keyword) == "password" && o->val && *o->val);
  }
  PQconninfoFree(options);
  return found;
}

}  // namespace

enum PostgresStore::Query : int {
  kInsertAccount,
  kInsertScore,
  kPruneTable,
  kRanked,
  kSelectAccount,
  kSelectTable,
  kSelectReplay,
  kLock,
  kSelectBan,
  kPurgeRegistrations,
  kCountRegistrations,
  kInsertRegistration,
  kTableVersion,
  kFirstRead,  // Store::Read's reads, in its order
  kQueries = kFirstRead + Store::kReads
};

// One libpq connection, made again when it was lost.
class PostgresStore::Connection {
 public:
  Connection(const std::string& uri, const std::vector<std::string>& queries,
             std::atomic<bool>* lost)
      : uri_(uri), queries_(queries), prepared_(queries.size(), false), lost_(lost) {}
  ~Connection() { PQfinish(pg_); }

  // Connected, connecting again first if the connection was lost; false, with the reason
  // in `error` when given, when the database can't be reached.
  bool Ready(std::string* error = nullptr) {
    if (pg_ && PQstatus(pg_) == CONNECTION_OK) return true;
    // While the database is away, requests are answered 503 at once rather than each
    // waiting for a connection to fail.
    const auto now = std::chrono::steady_clock::now();
    if (pg_ && now < retry_at_) {
      if (error) *error = Reason(pg_);
      return false;
    }
    PQfinish(pg_);
    std::fill(prepared_.begin(), prepared_.end(), false);
    // The URI's own settings win over these, given before it. A database machine that stops
    // answering over TCP fails a request within about 10 s rather than holding it; a server
    // that stops answering in the middle of a batch (its machine cut off) has its
    // transaction ended by the database after 10 s, so that its table locks don't hold up
    // the other servers' uploads for as long as TCP takes to notice; and a statement waits
    // no longer than kSessionTimeouts.
    const std::pair<const char*, const char*> settings[] = {
        {"connect_timeout", "5"},
        {"tcp_user_timeout", "10000"},
        {"keepalives_idle", "10"},
        {"keepalives_interval", "5"},
        {"keepalives_count", "2"},
        {"options", kSessionTimeouts},
        {"application_name", "vornic-scored"},
        {"dbname", uri_.c_str()},
    };
    std::vector<const char*> keys, values;
    for (const auto& [key, value] : settings) {
      keys.push_back(key);
      values.push_back(value);
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    pg_ = PQconnectdbParams(keys.data(), values.data(), 1);
    if (PQstatus(pg_) == CONNECTION_OK) {
      // Notices ("already exists, skipping") are no news for the log.
      PQsetNoticeProcessor(
          pg_, [](void*, const char*) {}, nullptr);
      if (lost_->exchange(false)) {
        std::cerr << "vornic-scored: connected to the database again" << std::endl;
      }
      return true;
    }
    retry_at_ = std::chrono::steady_clock::now() + kRetryTime;
    if (error) *error = Reason(pg_);
    if (!lost_->exchange(true)) {
      std::cerr << "vornic-scored: the database can't be reached: " << Reason(pg_) << std::endl;
    }
    return false;
  }

  // A read outside any transaction: on a connection the database dropped since its last use
  // (a restart) it is run again on a new one.
  Result Read(Query q, const std::vector<std::string>& values) {
    Result r = Run(q, values);
    if (!Succeeded(r) && PQstatus(pg_) == CONNECTION_BAD && Ready()) r = Run(q, values);
    return r;
  }

  // Runs query `q` with `values`; prepared on this connection the first time.
  Result Run(Query q, const std::vector<std::string>& values) {
    const std::string name = "q" + std::to_string(q);
    if (!prepared_[q]) {
      Result made(PQprepare(pg_, name.c_str(), queries_[q].c_str(), 0, nullptr), PQclear);
      if (!Succeeded(made)) return Noted(std::move(made));
      prepared_[q] = true;
    }
    std::vector<const char*> texts;
    for (const std::string& v : values) texts.push_back(v.c_str());
    return Noted(Result(PQexecPrepared(pg_, name.c_str(), static_cast<int>(texts.size()),
                                       texts.data(), nullptr, nullptr, 0),
                        PQclear));
  }
  // Whether the last Run was stopped by the session's lock or statement time-out.
  bool TimedOut() const { return timed_out_; }

  // Runs statements without values, such as BEGIN.
  bool Exec(const char* sql) { return Succeeded(Result(PQexec(pg_, sql), PQclear)); }
  PGconn* pg() { return pg_; }

 private:
  Result Noted(Result r) {
    const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
    timed_out_ = state && (state == kLockTimedOut || state == kStatementTimedOut);
    return r;
  }

  std::string uri_;
  const std::vector<std::string>& queries_;
  std::vector<bool> prepared_;
  PGconn* pg_ = nullptr;
  std::atomic<bool>* lost_;                         // the store's: said so on the standard error
  std::chrono::steady_clock::time_point retry_at_;  // after a failed one, no new try before
  bool timed_out_ = false;
};

PostgresStore::PostgresStore(const std::string& uri, const StoreSettings& settings) {
  const StoreSql sql = MakeStoreSql(settings.verified_only);
  queries_.resize(kQueries);
  const std::pair<Query, const std::string&> shared[] = {
      {kInsertAccount, sql.insert_account},
      {kInsertScore, sql.insert_score},
      {kPruneTable, sql.prune_table},
      {kRanked, sql.ranked},
      {kSelectAccount, sql.select_account},
      {kSelectTable, sql.select_table},
      {kSelectReplay, sql.select_replay},
      {kSelectBan, sql.select_ban},
      {kPurgeRegistrations, sql.purge_registrations},
      {kCountRegistrations, sql.count_registrations},
      {kInsertRegistration, sql.insert_registration},
  };
  for (const auto& [query, text] : shared) queries_[query] = PostgresForm(text);
  queries_[kLock] = kLockTable;
  for (size_t i = 0; i < std::size(sql.reads); ++i) queries_[kFirstRead + i] = PostgresForm(sql.reads[i]);
  queries_[kTableVersion] = kSelectVersion;
  registrations_per_day_ = settings.registrations_per_day;
  writer_ = std::make_unique<Connection>(uri, queries_, &lost_);
  for (int i = 0; i < kReaders; ++i) {
    readers_.push_back(std::make_unique<Connection>(uri, queries_, &lost_));
    free_.push_back(readers_.back().get());
  }
}

std::unique_ptr<Store> PostgresStore::Open(const std::string& uri, const StoreSettings& settings,
                                           std::string* error) {
  if (HoldsPassword(uri)) {
    std::cerr << "vornic-scored: the --db URI holds a password, which other users see in the "
                 "process list: give it in ~/.pgpass or the file PGPASSFILE names instead"
              << std::endl;
  }
  std::unique_ptr<PostgresStore> store(new PostgresStore(uri, settings));
  Connection& w = *store->writer_;
  std::string reason;
  if (!w.Ready(&reason)) {
    *error = "the PostgreSQL database: " + reason;
    return nullptr;
  }
  // Created or upgraded in one transaction, by one server at a time, taking as long as that
  // takes (the server serves nothing before).
  bool ok = w.Exec("BEGIN") && w.Exec("SET LOCAL lock_timeout = 0") &&
            w.Exec("SET LOCAL statement_timeout = 0") && w.Exec(kSchemaLock) &&
            w.Exec("CREATE TABLE IF NOT EXISTS vornic_schema(version integer NOT NULL)");
  Result version(PQexec(w.pg(), "SELECT max(version) FROM vornic_schema"), PQclear);
  ok = ok && Succeeded(version) && PQntuples(version.get()) == 1;
  const int found =
      ok && !PQgetisnull(version.get(), 0, 0) ? std::atoi(PQgetvalue(version.get(), 0, 0)) : 0;
  if (ok && found > kSchemaVersion) {
    *error = "the PostgreSQL database was made by a newer vornic-scored (schema " +
             std::to_string(found) + ")";
    return nullptr;
  }
  if (ok && found == 0) ok = w.Exec(kSchema);
  for (const Change& change : kChanges) {
    if (ok && std::max(found, 1) < change.version) ok = w.Exec(change.sql);
  }
  if (!ok || !w.Exec("COMMIT")) {
    *error = "the PostgreSQL database: " + Reason(w.pg());
    return nullptr;
  }
  PostgresStore* self = store.get();
  store->writes_ = std::make_unique<WriteQueue>(
      [self](std::vector<WriteQueue::Job*>& batch) { return self->CommitBatch(batch); },
      settings.held_up_writes);
  return store;
}

PostgresStore::~PostgresStore() { writes_.reset(); }

namespace {

// The values of every row of `r`, joined by line feeds; nothing for no row.
std::optional<std::string> Joined(const Result& r) {
  std::optional<std::string> text;
  for (int row = 0; row < PQntuples(r.get()); ++row) {
    for (int column = 0; column < PQnfields(r.get()); ++column) {
      text = (text ? *text + "\n" : std::string()) + PQgetvalue(r.get(), row, column);
    }
  }
  return text;
}

}  // namespace

std::optional<std::optional<std::string>> PostgresStore::Cached(const std::string& table,
                                                                int64_t version) {
  std::lock_guard<std::mutex> lock(cache_mutex_);
  auto it = cache_.find(table);
  if (it == cache_.end() || it->second.version != version) return std::nullopt;
  return it->second.text;
}

void PostgresStore::Keep(const std::string& table, int64_t version,
                         const std::optional<std::string>& text) {
  std::lock_guard<std::mutex> lock(cache_mutex_);
  auto it = cache_.find(table);
  // Of two reads racing, the one of the later version stays.
  if (it != cache_.end() && it->second.version > version) return;
  if (it == cache_.end() && cache_.size() >= kMaxCached) cache_.clear();
  cache_[table] = Version{version, text};
}

// Read every time: an upload or a login reads the database anyway or is rare beside the
// fetches, and a ban holds from the request after its commit.
std::optional<std::string> PostgresStore::BanReason(const std::string& name, bool* failed) {
  Connection* c = TakeReader();
  std::optional<std::string> reason;
  bool ok = c->Ready();
  if (ok) {
    Result r = c->Read(kSelectBan, {name});
    ok = Succeeded(r);
    if (ok) reason = Joined(r);
  }
  GiveBack(c);
  if (failed) *failed = !ok;
  return reason;
}

PostgresStore::Connection* PostgresStore::TakeReader() {
  std::unique_lock<std::mutex> lock(readers_mutex_);
  reader_free_.wait(lock, [&] { return !free_.empty(); });
  Connection* c = free_.back();
  free_.pop_back();
  return c;
}

void PostgresStore::GiveBack(Connection* connection) {
  {
    std::lock_guard<std::mutex> lock(readers_mutex_);
    free_.push_back(connection);
  }
  reader_free_.notify_one();
}

std::optional<std::string> PostgresStore::AccountHash(const std::string& name, bool* failed) {
  Connection* c = TakeReader();
  std::optional<std::string> hash;
  bool ok = c->Ready();
  if (ok) {
    Result r = c->Read(kSelectAccount, {name});
    ok = Succeeded(r);
    if (ok && PQntuples(r.get()) > 0) hash = PQgetvalue(r.get(), 0, 0);
  }
  GiveBack(c);
  if (failed) *failed = !ok;
  return hash;
}

std::optional<std::string> PostgresStore::TableText(int week, int64_t key, bool* failed) {
  const std::string w = std::to_string(week), k = std::to_string(key), table = w + " " + k;
  Connection* c = TakeReader();
  std::optional<std::string> text;
  bool ok = c->Ready();
  if (ok) {
    // The version first, then the text: a write committed between the two is in the text
    // kept under the older version, which the next fetch finds moved and reads again.
    Result v = c->Read(kTableVersion, {w, k});
    ok = Succeeded(v);
    // A table never written has no row and no records: nothing to keep.
    const bool versioned = ok && PQntuples(v.get()) > 0;
    const int64_t version = versioned ? std::atoll(PQgetvalue(v.get(), 0, 0)) : 0;
    std::optional<std::optional<std::string>> cached;
    if (versioned) cached = Cached(table, version);
    if (cached) {
      text = *cached;
    } else if (ok) {
      Result r = c->Read(kSelectTable, {w, k});
      ok = Succeeded(r);
      if (ok) text = Joined(r);
      if (ok && versioned) Keep(table, version, text);
    }
  }
  GiveBack(c);
  if (failed) *failed = !ok;
  return ok ? text : std::nullopt;
}

bool PostgresStore::CreateAccount(const std::string& name, const std::string& hash, bool* failed,
                                  const std::string& address, bool* capped) {
  bool created = false, full = false;
  WriteQueue::Job job;
  job.order = "a" + name;
  job.apply = [&] {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    const std::string day_ago = std::to_string(now - kDaySeconds);
    if (registrations_per_day_ > 0) {
      if (!Succeeded(writer_->Run(kPurgeRegistrations, {day_ago}))) return false;
      Result count = writer_->Run(kCountRegistrations, {address, day_ago});
      if (!Succeeded(count)) return false;
      full = std::atoll(PQgetvalue(count.get(), 0, 0)) >= registrations_per_day_;
      if (full) return true;
    }
    Result r = writer_->Run(kInsertAccount, {name, hash, std::to_string(now)});
    created = Succeeded(r) && std::string(PQcmdTuples(r.get())) == "1";
    if (!Succeeded(r)) return false;
    return !created || registrations_per_day_ <= 0 ||
           Succeeded(writer_->Run(kInsertRegistration, {address, std::to_string(now)}));
  };
  *failed = !writes_->Run(job);
  if (capped) *capped = !*failed && full;
  return !*failed && created;
}

Store::Stored PostgresStore::AddScore(int week, int64_t key, const Scores& r,
                                      const std::string& account, bool verified,
                                      const std::string& replay,
                                      const std::string& replay_bytes) {
  const std::string w = std::to_string(week), k = std::to_string(key);
  const std::string fields = RecordFields(r), best = BestValues(r);
  bool ranked = false, taken = false;
  WriteQueue::Job job;
  job.order = WriteOrder(week, key);
  job.apply = [&] {
    if (!Succeeded(writer_->Run(kLock, {w, k}))) return false;
    // The record whose rank answers: this one, or the one its replay is kept for already,
    // in which case nothing is written.
    std::string kept_fields = fields, kept_best = best;
    bool kept = false;
    if (!replay.empty()) {
      Result row = writer_->Run(kSelectReplay, {w, k, replay});
      if (!Succeeded(row)) return false;
      kept = PQntuples(row.get()) > 0;
      taken = kept && PQgetvalue(row.get(), 0, 0) != account;
      if (taken) return true;
      if (kept) {
        kept_fields = PQgetvalue(row.get(), 0, 1);
        kept_best = PQgetvalue(row.get(), 0, 2);
      }
    }
    if (!kept) {
      const std::string score = std::to_string(r.Score), stamp = std::to_string(r.Timestamp);
      if (!Succeeded(writer_->Run(kInsertScore, {w, k, score, stamp, fields, best, account,
                                                 verified ? "1" : "0", replay,
                                                 ReplayHex(replay_bytes)})) ||
          !Succeeded(writer_->Run(kPruneTable, {w, k, std::to_string(kOnlineTableSize), account}))) {
        return false;
      }
    }
    Result found = writer_->Run(kRanked, {w, k, kept_fields, kept_best});
    ranked = Succeeded(found) && PQntuples(found.get()) > 0;
    return Succeeded(found);
  };
  if (!writes_->Run(job)) return job.busy ? Stored::kBusy : Stored::kFailed;
  if (taken) return Stored::kTaken;
  return ranked ? Stored::kRanked : Stored::kNotRanked;
}

bool PostgresStore::CommitBatch(std::vector<WriteQueue::Job*>& batch) {
  Connection& w = *writer_;
  // A connection the database dropped since the last batch fails at BEGIN: once more on a
  // new one.
  auto begin = [&] { return w.Ready() && w.Exec("BEGIN"); };
  // No savepoint per write (two more round trips each): a write that fails rolls the batch
  // back, and the batch runs again without it.
  std::vector<WriteQueue::Job*> left = batch;
  while (!left.empty()) {
    if (!begin() && !begin()) return false;
    auto failed = std::find_if(left.begin(), left.end(),
                               [](WriteQueue::Job* job) { return !(job->ok = job->apply()); });
    if (failed == left.end()) {
      // A COMMIT of a transaction that failed answers ROLLBACK.
      Result commit(PQexec(w.pg(), "COMMIT"), PQclear);
      return Succeeded(commit) && std::string(PQcmdStatus(commit.get())) == "COMMIT";
    }
    w.Exec("ROLLBACK");
    if (PQstatus(w.pg()) != CONNECTION_OK) return false;
    if (!w.TimedOut()) {
      left.erase(failed);
      continue;
    }
    // A lock or statement time-out would stop each write to that table (or account) again,
    // a second at a time: they all give way at once.
    const std::string order = (*failed)->order;
    for (WriteQueue::Job* job : left) {
      if (job->order != order) continue;
      job->ok = false;
      job->busy = true;
    }
    left.erase(std::remove_if(left.begin(), left.end(),
                              [&](WriteQueue::Job* job) { return job->order == order; }),
               left.end());
  }
  return true;  // every write failed: nothing to commit
}

// ---- Reads for the web pages and the health check ----

bool PostgresStore::ReadRows(Read read, const std::vector<std::string>& values, Rows* rows) {
  rows->clear();
  Connection* c = TakeReader();
  bool ok = c->Ready();
  if (ok) {
    Result r = c->Read(static_cast<Query>(kFirstRead + static_cast<int>(read)), values);
    ok = Succeeded(r);
    for (int row = 0; ok && row < PQntuples(r.get()); ++row) {
      std::vector<std::string>& texts = rows->emplace_back();
      for (int column = 0; column < PQnfields(r.get()); ++column) {
        texts.emplace_back(PQgetvalue(r.get(), row, column));
      }
    }
  }
  GiveBack(c);
  return ok;
}

bool PostgresStore::Answers() {
  Rows rows;
  return ReadRows(Read::kHealth, {}, &rows);
}

}  // namespace scored

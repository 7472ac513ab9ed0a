// The score server's database: accounts and score tables, behind one interface with two
// stores. `--db FILE` is an SQLite file on this machine (server/store/sqlite_store.cpp), the
// default; `--db postgresql://...` is a PostgreSQL database that several servers can share
// (server/store/postgres_store.cpp). Both rank, prune and reply alike. A write returns only
// once it is committed, so an answer the game has seen survives a crash of the server. Safe to
// use from many threads: writes are committed in batches by one writer thread
// (server/store/write_queue.h).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "functions/scores.h"

namespace scored {

struct StoreSettings {
  // Only verified records are ranked, kept among the 30 and served. Unverified ones are kept
  // aside (at most a table's worth), so that turning this off again loses nothing.
  bool verified_only = false;
  // Writes that may wait for a writer that is held up (WriteQueue); past that a write is
  // refused at once (kBusy): each would wait out the database's time-out, and the uploads
  // queued behind them for a worker longer still.
  int held_up_writes = 2;
  // Accounts one client address (AddressKey) may register in 24 hours, through any server of
  // the database; 0: no cap.
  int registrations_per_day = 0;
};

class Store {
 public:
  // Opens `where`: a PostgreSQL connection URI (postgresql://... or postgres://...) or an
  // SQLite file, created if missing. The schema is created or upgraded. Nothing, with the
  // reason in `error` (never a password), when it can't.
  static std::unique_ptr<Store> Open(const std::string& where, const StoreSettings& settings,
                                     std::string* error);
  virtual ~Store() = default;

  // The stored password hash of `name`, or nothing when there is no such account or, with
  // `failed` set, when the database could not be read.
  virtual std::optional<std::string> AccountHash(const std::string& name,
                                                 bool* failed = nullptr) = 0;
  // Adds an account. False when the name is taken, when `address` has registered its
  // registrations_per_day in the last 24 hours (`capped` set) or when the write failed
  // (`failed` set). Of simultaneous registrations of one name, through any server, one makes
  // the account.
  virtual bool CreateAccount(const std::string& name, const std::string& hash, bool* failed,
                             const std::string& address = "", bool* capped = nullptr) = 0;
  // The reason an operator gave when banning `name` (vornic-scored admin ban), or nothing
  // when it is not banned or, with `failed` set, when the database could not be read. A ban
  // made while the server runs holds from the next request on.
  virtual std::optional<std::string> BanReason(const std::string& name, bool* failed) = 0;

  enum class Stored {
    kRanked,
    kNotRanked,
    kTaken,  // its replay is kept for another account's record: nothing stored
    kBusy,   // the database was held up (a lock held there, or a waiting line too long)
    kFailed,
  };
  // Adds `r` to the table `key` of `week` and keeps that table's best 30: highest score first;
  // on equal scores verified records first, in the order they were proven here (their arrival),
  // then the others by their time stamps (the earlier game first). The same record sent again
  // is kept once; sent again `verified`, the kept one becomes verified. A verified record's
  // `replay` (ReplayDigest) is kept once per table: sent again by the same account, whatever
  // its record, it is answered as the record kept for it; by another account, kTaken.
  // kNotRanked when it is not among the 30 served. Records no longer accepted (kept by an
  // older server) are dropped from the table. `replay_bytes`, the verified replay itself, is
  // kept with its record and goes when the record goes (Read::kReplay serves it).
  virtual Stored AddScore(int week, int64_t key, const Scores& r, const std::string& account,
                          bool verified, const std::string& replay = "",
                          const std::string& replay_bytes = "") = 0;

  // The table's text (TableLines of each record, best first, joined by line feeds), or
  // nothing when no record has that key or, with `failed` set, when the database could not
  // be read. Records no longer accepted are left out.
  virtual std::optional<std::string> TableText(int week, int64_t key, bool* failed = nullptr) = 0;

  // ---- Reads for the web pages and the health check (server/web/site.h): none writes ----

  // The reads, each a statement of StoreSql (its parameters given as texts).
  enum class Read {
    kTableRows,   // ?1 week, ?2 key, ?3 ranks to skip, ?4 rows
    kPlayerRows,  // ?1 account, ?2 rows
    kWeeks,       // ?1 weeks
    kHealth,      // none
    kReplay,      // ?1 week, ?2 key, ?3 digest: the replay's bytes as hex digits, of a served row
    kDays,        // ?1 the daily tables' week, ?2 days: each day's key and its records served
  };
  static constexpr int kReads = 6;
  using Rows = std::vector<std::vector<std::string>>;
  // Runs `read` with `values`, every column as text (NULL as ""); false when the database
  // could not be read.
  virtual bool ReadRows(Read read, const std::vector<std::string>& values, Rows* rows) = 0;
  // True when the database answers a read now; SQLite's file must also open and read anew, as
  // it would at a restart (a file removed, replaced or damaged under the server fails).
  virtual bool Answers() = 0;

 protected:
  Store() = default;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
};

// The statements both stores run, with numbered parameters ?1, ?2... The rows served are
// those with a score a game can reach, a name the game does not read as "no table" (older
// servers stored others) and, with `verified_only`, verified; prune_table keeps the best 30
// of them and, with `verified_only`, the best 30 of all records too. Past the 30 served, each
// account's best record of a table stays, so that a player's rank can be told however far down.
struct StoreSql {
  std::string insert_account;  // ?1 name, ?2 hash, ?3 time; a row changed when made
  std::string insert_score;    // ?1 week, ?2 key, ?3 score, ?4 stamp, ?5 fields, ?6 best,
                               // ?7 account, ?8 verified (0 or 1), ?9 replay ("" for none),
                               // ?10 the replay's bytes as hex digits ("" for none)
  std::string prune_table;     // ?1 week, ?2 key, ?3 records to keep, ?4 the uploader's account
  std::string ranked;          // ?1 week, ?2 key, ?3 fields, ?4 best: a row when served
  std::string select_replay;   // ?1 week, ?2 key, ?3 replay: account, fields and best of its row
  std::string select_account;  // ?1 name: the hash
  std::string select_table;    // ?1 week, ?2 key: fields and best of each served record
  // The reads of Store::Read, by its order. The rows' reads give fields, best, verified, the
  // replay's digest, the rank, the records ranked in its table and 1 when the replay's bytes
  // are kept (else 0); the player's rows week and key first, the daily tables' (week < 0) after
  // the weeks', newest day first.
  std::string reads[Store::kReads];
  std::string select_ban;      // ?1 name: the reason of its ban
  // The registrations of the last 24 hours by client address: ?1 the time a day ago, the
  // rows before it dropped; ?1 address, ?2 that time: how many; ?1 address, ?2 now: one more.
  std::string purge_registrations, count_registrations, insert_registration;
};
// `sqlite`: in SQLite's form, which steers its planner where PostgreSQL's needs no help.
StoreSql MakeStoreSql(bool verified_only, bool sqlite = false);
// The order of a write to table `key` of `week` among the writes of a batch
// (WriteQueue::Job::order); account writes go first ("a" + name).
std::string WriteOrder(int week, int64_t key);
// Whether the --db text names a PostgreSQL database rather than an SQLite file.
bool IsPostgresUri(const std::string& where);
// A statement with numbered parameters ?1, ?2... in PostgreSQL's form ($1, $2...).
std::string PostgresForm(std::string sql);

}  // namespace scored

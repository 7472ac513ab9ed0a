// Choosing the store by the --db text, and what both stores serve.
#include "server/store/store.h"

#include <algorithm>
#include <cstdio>

#include "server/api/protocol.h"
#include "server/store/postgres_store.h"
#include "server/store/sqlite_store.h"

namespace scored {

std::unique_ptr<Store> Store::Open(const std::string& where, const StoreSettings& settings,
                                   std::string* error) {
  if (IsPostgresUri(where)) return PostgresStore::Open(where, settings, error);
  return SqliteStore::Open(where, settings, error);
}

namespace {

// The order of a table: highest score first; on equal scores the verified records first, in
// the order they were proven here (a record's time stamp is the client's to make up, and a
// replay holds none), then the others, the earlier game first.
constexpr char kRankOrder[] = " ORDER BY score DESC, verified DESC, proven, stamp, id ";

std::string Served(bool verified_only) {
  return " AND score BETWEEN 0 AND " + std::to_string(kMaxScore) + " AND score % " +
         std::to_string(kScoreStep) + " = 0 AND upper(fields) NOT LIKE '%<HEAD>%'" +
         (verified_only ? " AND verified <> 0 " : " ");
}

}  // namespace

StoreSql MakeStoreSql(bool verified_only) {
  const std::string served = Served(verified_only);
  const std::string best_of_table = "SELECT id FROM scores WHERE week = ?1 AND tkey = ?2";
  StoreSql sql;
  sql.insert_account =
      "INSERT INTO accounts(name, hash, created) VALUES(?1, ?2, ?3) ON CONFLICT DO NOTHING";
  // A verified record's place among the proven ones of its table: after all of them. The
  // writers of a table take turns, so each one sees the places given before it.
  sql.insert_score =
      "INSERT INTO scores(week, tkey, score, stamp, fields, best, account, verified, replay, "
      "proven) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, nullif(?9, ''), CASE WHEN ?8 <> 0 THEN "
      "(SELECT coalesce(max(proven), 0) + 1 FROM scores WHERE week = ?1 AND tkey = ?2) END) "
      "ON CONFLICT(week, tkey, fields, best) DO UPDATE SET verified = 1, "
      "replay = coalesce(scores.replay, excluded.replay), "
      "proven = coalesce(scores.proven, excluded.proven) WHERE excluded.verified <> 0";
  sql.prune_table = "DELETE FROM scores WHERE week = ?1 AND tkey = ?2 AND id NOT IN (" +
                    best_of_table + served + kRankOrder + "LIMIT ?3)";
  if (verified_only) {
    sql.prune_table +=
        " AND id NOT IN (" + best_of_table + Served(false) + kRankOrder + "LIMIT ?3)";
  }
  sql.ranked =
      "SELECT 1 FROM scores WHERE week = ?1 AND tkey = ?2 AND fields = ?3 AND best = ?4" + served;
  sql.select_replay =
      "SELECT account, fields, best FROM scores WHERE week = ?1 AND tkey = ?2 AND replay = ?3";
  sql.select_account = "SELECT hash FROM accounts WHERE name = ?1";
  sql.select_table =
      "SELECT fields, best FROM scores WHERE week = ?1 AND tkey = ?2" + served + kRankOrder;
  sql.select_ban = "SELECT reason FROM bans WHERE name = ?1";
  sql.purge_registrations = "DELETE FROM registrations WHERE at < ?1";
  sql.count_registrations = "SELECT count(*) FROM registrations WHERE address = ?1 AND at >= ?2";
  sql.insert_registration = "INSERT INTO registrations(address, at) VALUES(?1, ?2)";
  return sql;
}

std::string WriteOrder(int week, int64_t key) {
  char text[64];
  std::snprintf(text, sizeof text, "t%011d:%020lld", week, static_cast<long long>(key));
  return text;
}

bool IsPostgresUri(const std::string& where) {
  return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

std::string PostgresForm(std::string sql) {
  std::replace(sql.begin(), sql.end(), '?', '$');
  return sql;
}

}  // namespace scored

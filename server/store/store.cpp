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

// The step is checked as "<= 0", the same as "= 0" for a score not below 0: PostgreSQL's
// planner guesses an equality on an expression keeps one row in 200, then expects fewer served
// rows than a LIMIT of 30 asks for and sorts the whole table instead of reading the order's
// index; an inequality it guesses at a third.
std::string Served(bool verified_only) {
  return " AND score BETWEEN 0 AND " + std::to_string(kMaxScore) + " AND score % " +
         std::to_string(kScoreStep) + " <= 0 AND upper(fields) NOT LIKE '%<HEAD>%'" +
         (verified_only ? " AND verified <> 0 " : " ");
}

// The served records of a table ranked: the rank `n` and the records ranked `total`, in
// `partition` (a table, or each table of the rows chosen).
std::string RankedRows(const std::string& columns, const std::string& where, bool verified_only,
                       const std::string& partition = "") {
  const std::string over = "OVER (" + (partition.empty() ? "" : "PARTITION BY " + partition);
  return "SELECT " + columns + ", row_number() " + over + kRankOrder + ") AS n, count(*) " + over +
         ") AS total FROM scores WHERE " + where + Served(verified_only);
}

}  // namespace

StoreSql MakeStoreSql(bool verified_only, bool sqlite) {
  const std::string served = Served(verified_only);
  const std::string table = "week = ?1 AND tkey = ?2";
  const std::string best_of_table = "SELECT id FROM scores WHERE " + table;
  const std::string top = " LIMIT " + std::to_string(kOnlineTableSize);
  StoreSql sql;
  sql.insert_account =
      "INSERT INTO accounts(name, hash, created) VALUES(?1, ?2, ?3) ON CONFLICT DO NOTHING";
  // A verified record's place among the proven ones of its table: after all of them. The
  // writers of a table take turns, so each one sees the places given before it.
  sql.insert_score =
      "INSERT INTO scores(week, tkey, score, stamp, fields, best, account, verified, replay, "
      "proven, replay_data) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, nullif(?9, ''), CASE WHEN "
      "?8 <> 0 THEN (SELECT coalesce(max(proven), 0) + 1 FROM scores WHERE week = ?1 AND "
      "tkey = ?2) END, nullif(?10, '')) "
      "ON CONFLICT(week, tkey, fields, best) DO UPDATE SET verified = 1, "
      "replay = coalesce(scores.replay, excluded.replay), "
      "replay_data = CASE WHEN scores.replay IS NULL THEN excluded.replay_data ELSE "
      "scores.replay_data END, "
      "proven = coalesce(scores.proven, excluded.proven) WHERE excluded.verified <> 0";
  // Each account's best stays past the 30: its rank is shown on its player's page. Only the
  // uploader's rows and those of the accounts at the edge of the 30 (the one pushed out) can
  // have stopped being an account's best, so the prune looks at those accounts' rows alone,
  // by the index on account: an upload costs the same however many accounts the table holds.
  std::string affected = "(SELECT CAST(?4 AS TEXT) AS account UNION SELECT account FROM (SELECT "
                         "account FROM scores WHERE " + table + served + kRankOrder +
                         "LIMIT ?3 + 1) AS edge";
  if (verified_only) {
    affected += " UNION SELECT account FROM (SELECT account FROM scores WHERE " + table +
                Served(false) + kRankOrder + "LIMIT ?3 + 1) AS edge_of_all";
  }
  affected += ")";
  // An account's rows of the table, by the index on account alone: "+" leaves week and key
  // out of reach of the table's order, which either planner may otherwise take (PostgreSQL
  // does while its statistics lag a table that grew) and then read every row of the table.
  const std::string of_account = "account = affected.account AND +week = ?1 AND +tkey = ?2";
  // Each of those accounts' best row (none for an account without a served row).
  const std::string bests = "SELECT id FROM (SELECT (SELECT id FROM scores WHERE " + of_account +
                            served + kRankOrder + "LIMIT 1) AS id FROM " + affected +
                            " AS affected) AS bests WHERE id IS NOT NULL";
  // The candidates are those accounts' rows. PostgreSQL would join the accounts to a read of
  // the whole table; there the rows of each account are read apart (a lateral read, kept
  // apart by OFFSET 0).
  const std::string candidates =
      sqlite ? table + " AND account IN " + affected
             : "id = ANY (ARRAY(SELECT mine.id FROM " + affected + " AS affected CROSS JOIN "
               "LATERAL (SELECT id FROM scores WHERE " + of_account + " OFFSET 0) AS mine))";
  sql.prune_table = "DELETE FROM scores WHERE " + candidates + " AND id NOT IN (" +
                    best_of_table + served + kRankOrder + "LIMIT ?3) AND id NOT IN (" + bests +
                    ")";
  if (verified_only) {
    sql.prune_table +=
        " AND id NOT IN (" + best_of_table + Served(false) + kRankOrder + "LIMIT ?3)";
  }
  sql.ranked = "SELECT 1 FROM (SELECT fields, best FROM scores WHERE " + table + served +
               kRankOrder + top + ") AS served WHERE fields = ?3 AND best = ?4";
  sql.select_replay =
      "SELECT account, fields, best FROM scores WHERE week = ?1 AND tkey = ?2 AND replay = ?3";
  sql.select_account = "SELECT hash FROM accounts WHERE name = ?1";
  sql.select_table = "SELECT fields, best FROM scores WHERE " + table + served + kRankOrder + top;
  const std::string shown = "fields, best, verified, coalesce(replay, '')";
  // Whether the replay's bytes are kept, so the page links only replays it can serve (rows
  // proven before they were kept have none).
  const std::string kept = "CASE WHEN replay_data IS NULL THEN 0 ELSE 1 END";
  // The page's rows in the order of the index, numbered from the ranks skipped; the count
  // of the table alone reads all of its rows.
  sql.reads[static_cast<int>(Store::Read::kTableRows)] =
      "SELECT " + shown + ", CAST(?3 AS INTEGER) + row_number() OVER (" + kRankOrder +
      "), (SELECT count(*) FROM scores WHERE " + table + served + "), " + kept +
      " FROM (SELECT * FROM scores "
      "WHERE " + table + served + kRankOrder + "LIMIT CAST(?4 AS INTEGER) OFFSET CAST(?3 AS "
      "INTEGER)) AS page ORDER BY 5";
  sql.reads[static_cast<int>(Store::Read::kPlayerRows)] =
      "SELECT week, tkey, " + shown + ", n, total, kept FROM (" +
      RankedRows("week, tkey, account, fields, best, verified, replay, " + kept + " AS kept",
                 "(week, tkey) IN (SELECT week, tkey FROM scores WHERE account = ?1)", verified_only,
                 "week, tkey") +
      ") AS ranked WHERE account = ?1 ORDER BY week DESC, CASE WHEN week < 0 THEN -tkey ELSE tkey "
      "END, n LIMIT CAST(?2 AS INTEGER)";
  sql.reads[static_cast<int>(Store::Read::kWeeks)] =
      "SELECT DISTINCT week FROM scores WHERE week >= 0" + served +
      "ORDER BY week DESC LIMIT CAST(?1 AS INTEGER)";
  sql.reads[static_cast<int>(Store::Read::kHealth)] = "SELECT count(*) FROM accounts WHERE name = ''";
  sql.reads[static_cast<int>(Store::Read::kReplay)] =
      "SELECT replay_data FROM scores WHERE " + table + " AND replay = ?3 AND replay_data IS NOT "
      "NULL" + served;
  // Read along the index by rank, whose rows of a week come grouped by key.
  sql.reads[static_cast<int>(Store::Read::kDays)] =
      "SELECT tkey, count(*) FROM scores WHERE week = ?1" + served +
      "GROUP BY tkey ORDER BY tkey DESC LIMIT CAST(?2 AS INTEGER)";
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

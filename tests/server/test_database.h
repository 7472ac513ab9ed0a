// The database of a test run on either store: an SQLite file in a fresh folder, or a new
// database of a PostgreSQL server of the test's own (skipped, saying so, when Debian's
// postgresql is not installed).
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "server/testkit/postgres_cluster.h"
#include "temp_dir.h"

namespace server_test {

enum class Kind { kSqlite, kPostgres };

inline std::string KindName(const testing::TestParamInfo<Kind>& kind) {
  return kind.param == Kind::kSqlite ? "file" : "database";
}

struct TestDatabase {
  // Sets `where` (the --db text); the test is skipped when PostgreSQL is wanted and missing.
  void Make(Kind kind) {
    where = dir.File("scores.db");
    if (kind == Kind::kSqlite) return;
    if (!scored::testkit::PostgresCluster::Installed()) {
      GTEST_SKIP() << "PostgreSQL is not installed (Debian's package postgresql)";
    }
    std::string error;
    cluster = scored::testkit::PostgresCluster::Start(&error);
    ASSERT_TRUE(cluster) << error;
    where = cluster->NewDatabase();
    ASSERT_FALSE(where.empty());
  }

  TempDir dir;
  std::unique_ptr<scored::testkit::PostgresCluster> cluster;
  std::string where;
};

}  // namespace server_test

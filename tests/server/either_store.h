// The real server on SQLite or on a PostgreSQL database of the test's own, for the cases that
// run on both stores (TEST_P of a fixture made from EitherStore, instantiated with
// testing::Values(Kind::kSqlite) and testing::Values(Kind::kPostgres), named by KindName).
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "server/testkit/postgres_cluster.h"
#include "server/testkit/server_process.h"
#include "temp_dir.h"

namespace server_test {

enum class Kind { kSqlite, kPostgres };

class EitherStore : public testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    db_ = dir_.File("scores.db");
    if (GetParam() == Kind::kSqlite) return;
    if (!scored::testkit::PostgresCluster::Installed()) {
      GTEST_SKIP() << "PostgreSQL is not installed (Debian's package postgresql)";
    }
    std::string error;
    cluster_ = scored::testkit::PostgresCluster::Start(&error);
    ASSERT_TRUE(cluster_) << error;
    db_ = cluster_->NewDatabase();
    ASSERT_FALSE(db_.empty());
  }
  // The server on the test's database with `extra` arguments and no rate limit.
  void Start(std::vector<std::string> extra) {
    extra.insert(extra.end(), {"--rate", "0"});
    std::string error;
    server_ = scored::testkit::ServerProcess::Start(db_, extra, &error);
    ASSERT_TRUE(server_) << error;
  }

  TempDir dir_;
  std::unique_ptr<scored::testkit::PostgresCluster> cluster_;
  std::string db_;
  std::unique_ptr<scored::testkit::ServerProcess> server_;
};

inline std::string KindName(const testing::TestParamInfo<Kind>& kind) {
  return kind.param == Kind::kSqlite ? "file" : "database";
}

}  // namespace server_test

// The real vornic-scored's tables under uploads that tried to bend them: one account sending
// one true replay again and again with other time stamps or re-encoded (one row, another
// player's proven record kept, another account refused), on SQLite and on PostgreSQL.
#include <gtest/gtest.h>

#include "functions/text.h"
#include "server/testkit/game_client.h"
#include "server/testkit/postgres_cluster.h"
#include "server/testkit/server_process.h"
#include "server/testkit/true_replays.h"
#include "temp_dir.h"

namespace {

using namespace scored::testkit;

constexpr int kWeek = 117;
constexpr char kPassword[] = "pass word";
constexpr char kTaken[] = "score not proven: this replay is already ranked for another player";

// The names and scores of a table reply, best first, as the game reads them.
std::vector<std::pair<std::string, int64_t>> Ranked(const std::string& body) {
  std::vector<std::pair<std::string, int64_t>> out;
  if (Upper(body).find("<HEAD>") != std::string::npos) return out;
  for (int n = 1; n <= 30; ++n) {
    const std::string fields = SplitText(body, "\n", 2 * n - 1);
    if (fields.find('|') == std::string::npos) continue;
    out.emplace_back(SplitText(fields, "|", 2), std::stoll(SplitText(fields, "|", 1)));
  }
  return out;
}
using Rows = std::vector<std::pair<std::string, int64_t>>;

enum class Kind { kSqlite, kPostgres };

// A server on SQLite or on a PostgreSQL database of the test's own.
class VerifiedTables : public testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    db_ = dir_.File("scores.db");
    if (GetParam() == Kind::kSqlite) return;
    if (!PostgresCluster::Installed()) {
      GTEST_SKIP() << "PostgreSQL is not installed (Debian's package postgresql)";
    }
    std::string error;
    cluster_ = PostgresCluster::Start(&error);
    ASSERT_TRUE(cluster_) << error;
    db_ = cluster_->NewDatabase();
    ASSERT_FALSE(db_.empty());
  }
  void Start(std::vector<std::string> extra) {
    extra.insert(extra.end(), {"--rate", "0"});
    std::string error;
    server_ = ServerProcess::Start(db_, extra, &error);
    ASSERT_TRUE(server_) << error;
  }
  Reply Verified(const std::string& name, const Scores& r, const std::string& replay) {
    return GamePost(server_->port(), kVerifiedPage,
                    VerifiedForm(kWeek, name, kPassword, r, replay));
  }
  Rows Table(int key) { return Ranked(GameGet(server_->port(), TableGet(kWeek, key)).body); }

  server_test::TempDir dir_;
  std::unique_ptr<PostgresCluster> cluster_;
  std::string db_;
  std::unique_ptr<ServerProcess> server_;
};

std::string KindName(const testing::TestParamInfo<Kind>& kind) {
  return kind.param == Kind::kSqlite ? "file" : "database";
}
INSTANTIATE_TEST_SUITE_P(Sqlite, VerifiedTables, testing::Values(Kind::kSqlite), KindName);
INSTANTIATE_TEST_SUITE_P(Postgres, VerifiedTables, testing::Values(Kind::kPostgres), KindName);

// One account uploads one true replay 30 times with the time stamps 0 to 29, then re-encoded
// in ways that leave its game as it is: every upload is answered as the first, the replay
// takes one row, and another player's proven record of the same score keeps its place ahead
// of it (it came first). Another account sending that replay, in any encoding, is refused.
TEST_P(VerifiedTables, OneReplayTakesOneRowWhateverItsRecordSays) {
  ASSERT_NO_FATAL_FAILURE(Start({"--verified-only"}));
  const TrueGame anna = EasyGameOfTwoLevels();
  ASSERT_EQ(anna.error, "");
  // Bo's game: the same moves a step later, another game to the same 4400.
  Replay later = anna.replay;
  later.runs.front().length += 1;
  later.steps += 1;
  const TrueGame bo = Replayed(later);
  ASSERT_EQ(bo.error, "");
  ASSERT_EQ(bo.record.Score, anna.record.Score);
  ASSERT_NE(bo.bytes, anna.bytes);
  for (const char* name : {"Anna_R", "Bo_R", "Cleo_R"}) {
    ASSERT_EQ(GameGet(server_->port(), LoginGet(kWeek, name, kPassword)).status, 200);
  }
  EXPECT_EQ(Verified("Bo_R", bo.record, bo.bytes).body, "Score Saved");

  for (int stamp = 0; stamp < 30; ++stamp) {
    Scores r = anna.record;
    r.Timestamp = stamp;
    const Reply reply = Verified("Anna_R", r, anna.bytes);
    EXPECT_EQ(reply.status, 200) << stamp;
    EXPECT_EQ(reply.body, "Score Saved") << stamp;
  }
  const Rows both = {{"Bo_R", 4400}, {"Anna_R", 4400}};
  EXPECT_EQ(Table(0), both);

  // The same game as another build, or another recorder, writes it.
  const struct {
    const char* what;
    void (*change)(Replay&);
  } encodings[] = {
      {"as it is", [](Replay&) {}},
      {"another build text", [](Replay& r) { r.build = "vornic, another compiler 99"; }},
      {"its first run split in two",
       [](Replay& r) {
         r.runs.front().length -= 1;
         r.runs.insert(r.runs.begin(), ControlRun{r.runs.front().controls, 1});
       }},
      {"slow-system mode on", [](Replay& r) { r.slow_system = true; }},
      {"the ending flag turned", [](Replay& r) { r.quit = !r.quit; }},
  };
  int stamp = 100;
  for (const auto& e : encodings) {
    Replay changed = anna.replay;
    e.change(changed);
    const std::string bytes = EncodeReplay(changed);
    Scores r = anna.record;
    r.Timestamp = ++stamp;
    EXPECT_EQ(Verified("Anna_R", r, bytes).body, "Score Saved") << e.what;
    const Reply refused = Verified("Cleo_R", anna.record, bytes);
    EXPECT_EQ(refused.status, 403) << e.what;
    EXPECT_EQ(refused.body, kTaken) << e.what;
  }
  EXPECT_EQ(Table(0), both);
}

}  // namespace

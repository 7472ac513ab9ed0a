// Kill -9 during saves: a child process saves the setup file and the score file over and over
// and is killed at random moments. After every kill both files must be there, complete and
// loadable: one whole version each, never a mix, never missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "functions/account.h"
#include "functions/scores.h"
#include "functions/setup_file.h"
#include "platform/files.h"
#include "state/app.h"
#include "state/settings.h"
#include "support/fixture.h"

namespace {

using testing_support::ReadText;

constexpr int kKills = 200;

// Version v of what the game holds: its number in the requested width and in every record,
// with a number of key bindings and records that changes from version to version, so files
// of two versions differ in length as well as in content.
void MakeVersion(int v) {
  SetDefaultSettings();
  SetOption(kOptWidth, 1000 + v);
  for (int k = 60; k < 90; ++k) SetControl(k, k < 60 + v % 30 ? 1 + v % 200 : 0);
  ScoreList records;
  for (int n = 0; n <= v % 7; ++n) {
    auto r = std::make_shared<Scores>();
    r->Score = v;
    r->Name = "Version " + std::to_string(v) + std::string(static_cast<size_t>(n * 9), 'x');
    r->Timestamp = 64612319400 + n;
    records.push_back(r);
  }
  ReplaceRecords(std::move(records));
  SetRegName("account " + std::to_string(v));
}

bool SaveVersion(int v) {
  MakeVersion(v);
  SaveIni();
  return SaveScores();
}

// Saves versions from `first` on until it is killed (or, should nobody kill it, for two
// seconds). Never returns.
[[noreturn]] void SaveForever(int first) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (int v = first; std::chrono::steady_clock::now() < until; ++v) SaveVersion(v);
  _exit(0);
}

class SaveKillTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    GetUniqueKey();
    LoadScores();  // a fresh folder: from now on a save replaces the file
  }

  // The version the setup file holds, or -1 when it is missing or not exactly one version.
  static int SetupVersion() {
    const std::string text = ReadText("Setup.ini");
    const size_t at = text.find("Width=");
    if (at == std::string::npos) return -1;
    const int v = std::atoi(text.c_str() + at + 6) - 1000;
    MakeVersion(v);
    return text == platform::JoinCrLf(SetupLines()) ? v : -1;
  }

  // The version the score file holds, or -1 when it is missing or not exactly one version.
  static int ScoresVersion() {
    auto bytes = platform::ReadBytes("nuscores.dat");
    if (!bytes) return -1;
    const DecodedScores file = DecodeScoreFile(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (file.Damaged() || file.records.empty()) return -1;
    const int v = static_cast<int>(file.records.front().second->Score);
    if (file.RegName != "account " + std::to_string(v)) return -1;
    if (static_cast<int>(file.records.size()) != v % 7 + 1) return -1;
    for (const auto& [line, r] : file.records)
      if (r->Score != v) return -1;
    return v;
  }
};

TEST_F(SaveKillTest, EveryKillLeavesBothFilesWholeAndLoadable) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  // Kills spread over about three saves of both files, however fast this disk flushes; the
  // span widens whenever a child was killed before it saved anything (a busy machine).
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(SaveVersion(0));
  const auto one_save = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  constexpr int kMinSpanUs = 1000, kMaxSpanUs = 300000;
  int span_us = std::clamp(static_cast<int>(one_save.count()) * 3, kMinSpanUs, kMaxSpanUs);

  std::set<int> seen;
  int next = 1;
  for (int kill = 0; kill < kKills; ++kill) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) SaveForever(next);
    usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, span_us)(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    const int setup = SetupVersion();
    const int scores = ScoresVersion();
    ASSERT_GE(setup, 0) << "the setup file after kill " << kill;
    ASSERT_GE(scores, 0) << "the score file after kill " << kill;
    // Each file is the last version saved or the one being saved when the kill came.
    EXPECT_TRUE(setup == scores || setup == scores + 1) << "after kill " << kill;
    span_us = scores < next ? std::min(span_us * 2, kMaxSpanUs)
                            : std::max(span_us * 9 / 10, kMinSpanUs);
    seen.insert(scores);
    // The next child saves the version the score file lacks, then newer ones.
    next = scores + 1;
  }
  // The kills came while saves were going on, not only before the first one.
  EXPECT_GE(seen.size(), 10u);
}

}  // namespace

// Score records and the score file: order, round trips, damaged and hostile files.
#include "functions/scores.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "functions/account.h"
#include "functions/score_keys.h"
#include "platform/files.h"
#include "state/app.h"
#include "state/debug_log.h"
#include "support/fixture.h"

namespace {

using testing_support::ReadText;

// The fields not passed in, such as Level, GameFlags, Quit, Badges and Best, keep their defaults;
// a test that needs them sets them afterwards.
ScoreRef Record(int64_t score, const std::string& name, int mode, int64_t stamp) {
  auto r = std::make_shared<Scores>();
  r->Score = score;
  r->Name = name;
  r->GameMode = mode;
  r->Timestamp = stamp;
  return r;
}

// Gives the names in the list's own order, so one comparison checks both which records are there
// and how they are sorted.
std::vector<std::string> Names(const ScoreList& list) {
  std::vector<std::string> out;
  for (const auto& r : list) out.push_back(r->Name);
  return out;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // Replaces any file of that name. The stream is a temporary that closes at the end of the
  // statement, so the bytes are in the file before the next line reads it. Binary mode keeps line
  // ends as they are given.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> FileLines(const std::string& path) {
  // A file that can't be read gives no lines at all, so a test sees a wrong count and not an
  // error.
  return platform::ReadLines(path).value_or(std::vector<std::string>{});
}

class ScoresTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetScoreState();
    GetUniqueKey();
  }
  // Saves, forgets the list and the account, and loads again.
  void SaveAndReload() {
    SaveScores();
    ReplaceRecords({});
    SetRegName("forgotten");
    SetRegPass("forgotten");
    LoadScores();
  }
};

// A negative result puts the first record ahead, which is the case when its timestamp is the
// greater one.
TEST(ScoresOrder, NewerFirst) {
  Scores a, b;
  a.Timestamp = 64612319401;
  b.Timestamp = 64612319400;
  EXPECT_LT(a.Compare(b), 0);
  EXPECT_GT(b.Compare(a), 0);
  EXPECT_EQ(a.Compare(a), 0);
  // The two timestamps now differ by 2^32 and have the same lower half, so a comparison cut to 32
  // bits would call them equal.
  b.Timestamp = a.Timestamp + (int64_t{1} << 32);  // the full 64 bits count
  EXPECT_GT(a.Compare(b), 0);

  // Both ties have the time 20 and must keep the order they came in, which takes a stable sort.
  ScoreList list{Record(1, "old", 0, 10), Record(2, "new", 0, 30), Record(3, "tie1", 0, 20),
                 Record(4, "tie2", 0, 20)};
  SortScores(list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"new", "tie1", "tie2", "old"}));
}

TEST(ScoresText, FieldsMarkerAndBestValues) {
  Scores r;
  r.Score = 1200;
  r.Name = "Ann";
  r.Badges = 5;
  r.Timestamp = 64612319400;
  r.GameMode = 1;
  r.Best[kBestSlots] = 1;
  std::string best = "0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1";
  EXPECT_EQ(RecordText(r), std::string("1200|Ann|5|64612319400|0|1|0|0") + BestMarker + best);
  r.Score = -7;
  EXPECT_EQ(RecordFields(r), "-7|Ann|5|64612319400|0|1|0|0");
}

TEST_F(ScoresTest, SaveAndLoadKeepEveryField) {
  auto a = Record(1200, "Ann", 1, 64612319400);
  a->Badges = 5;
  a->Best[1] = 7;
  a->Best[kBestSlots] = 1;
  auto b = Record(int64_t{1} << 40, "Bo Zo\xEB", 2, 64612319500);
  b->Level = 3;
  b->GameFlags = 9;
  b->Quit = 1;
  auto c = Record(-15, "  padded  ", 0, 64612319300);
  ReplaceRecords({a, c, b});
  SetRegName("reg");
  SetRegPass("p4ss word");
  SetMyName("Typed");

  SaveAndReload();

  ASSERT_EQ(Scoreboard.Highscores.size(), 3u);
  EXPECT_EQ(Names(Scoreboard.Highscores), (std::vector<std::string>{"Bo Zo\xEB", "Ann", "padded"}));
  for (const auto& got : Scoreboard.Highscores) {
    const auto& want = got->Name == "Ann" ? *a : got->Name == "padded" ? *c : *b;
    EXPECT_EQ(RecordFields(*got), got->Name == "padded" ? "-15|padded|0|64612319300|0|0|0|0"
                                                        : RecordFields(want));
    EXPECT_EQ(BestValues(*got), BestValues(want));
  }
  EXPECT_EQ(Account.MyName, "Bo Zo\xEB");  // the newest record's name
  EXPECT_EQ(Account.RegName, "reg");
  EXPECT_EQ(Account.RegPass, "p4ss word");
  EXPECT_FALSE(Scoreboard.KeepDamaged);
}

TEST_F(ScoresTest, FileIsScrambledLinesNewestFirstWithoutOnlineRecords) {
  ReplaceRecords({Record(10, "local", 0, 100), Record(99, "online", -2, 200)});
  SaveScores();
  std::string text = ReadText("nuscores.dat");
  EXPECT_EQ(text, Scramble("|", RegKey) + "\r\n" + Scramble(RecordText(*Record(10, "local", 0, 100))) + "\r\n");
  EXPECT_EQ(Scoreboard.Highscores.size(), 2u);  // still in memory

  LoadScores();
  EXPECT_EQ(Names(Scoreboard.Highscores), std::vector<std::string>{"local"});
  EXPECT_EQ(Account.RegName, "");  // the empty account comes back as two empty texts
  EXPECT_EQ(Account.RegPass, "");
}

// The one line is the account's. Without a record there is no newest name to take over, so MyName
// stays.
TEST_F(ScoresTest, AnEmptyListIsOneLineAndLeavesTheNameAlone) {
  SaveScores();
  EXPECT_EQ(FileLines("nuscores.dat").size(), 1u);
  SetMyName("Kept");
  LoadScores();
  EXPECT_EQ(Account.MyName, "Kept");
  EXPECT_TRUE(Scoreboard.Highscores.empty());
}

TEST_F(ScoresTest, AMissingFileChangesNothing) {
  ReplaceRecords({Record(5, "mem", 0, 1)});
  SetRegName("r");
  SetMyName("m");
  LoadScores();
  EXPECT_EQ(Names(Scoreboard.Highscores), std::vector<std::string>{"mem"});
  EXPECT_EQ(Account.RegName, "r");
  EXPECT_EQ(Account.MyName, "m");
}

TEST_F(ScoresTest, GamesSinceStartUpSurviveASaveAndReload) {
  ReplaceRecords({Record(1, "first", 0, 1)});
  SaveScores();
  AddRecord(Record(2, "since", 0, 2));
  SaveScores();  // what a display change does before it reloads
  LoadScores();
  EXPECT_EQ(Names(Scoreboard.Highscores), (std::vector<std::string>{"since", "first"}));
  // Written through a temporary file that is renamed into place: nothing else is left.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(scratch)) entries += e.path().filename() != "Debug.txt";
  EXPECT_EQ(entries, 1);
}

TEST_F(ScoresTest, ATamperedLineIsDroppedAndTheFileKeptBeforeTheNextSave) {
  ReplaceRecords({Record(1, "a", 0, 3), Record(2, "b", 0, 2), Record(3, "c", 0, 1)});
  SaveScores();
  std::vector<std::string> lines = FileLines("nuscores.dat");
  lines[2][10] = lines[2][10] == '0' ? '1' : '0';  // record "b"
  const std::string damaged = platform::JoinCrLf(lines);
  WriteFile("nuscores.dat", damaged);

  LoadScores();
  EXPECT_EQ(Names(Scoreboard.Highscores), (std::vector<std::string>{"a", "c"}));
  EXPECT_TRUE(Scoreboard.KeepDamaged);

  SaveScores();
  EXPECT_EQ(ReadText("nuscores.dat.bad"), damaged);
  LoadScores();
  EXPECT_EQ(Names(Scoreboard.Highscores), (std::vector<std::string>{"a", "c"}));
  EXPECT_FALSE(Scoreboard.KeepDamaged);
  SaveScores();
  EXPECT_EQ(ReadText("nuscores.dat.bad"), damaged);  // a clean save doesn't touch it

  // A second damaged file is kept too, without replacing the first copy.
  WriteFile("nuscores.dat", "garbage\r\n" + damaged);
  LoadScores();
  SaveScores();
  EXPECT_EQ(ReadText("nuscores.dat.bad"), damaged);
  EXPECT_EQ(ReadText("nuscores.dat.bad2"), "garbage\r\n" + damaged);
}

TEST_F(ScoresTest, KeptCopiesAreBoundedAndNeverOverwritten) {
  OpenDebugLog();
  std::vector<std::string> copies = {"nuscores.dat.bad"};
  for (int n = 2; n <= 99; ++n) copies.push_back("nuscores.dat.bad" + std::to_string(n));
  for (const auto& name : copies) WriteFile(name, "copy " + name);
  WriteFile("nuscores.dat", "damaged once more");
  LoadScores();
  ASSERT_TRUE(Scoreboard.KeepDamaged);
  AddRecord(Record(1, "a", 0, 3));  // a game played since

  EXPECT_TRUE(SaveScores());  // the new list is saved all the same
  for (const auto& name : copies) EXPECT_EQ(ReadText(name), "copy " + name);
  EXPECT_EQ(platform::FileType("nuscores.dat.bad100"), 0);
  EXPECT_NE(ReadText("Debug.txt").find("Damaged score file not kept: 99 copies are kept already"),
            std::string::npos);
  LoadScores();
  EXPECT_EQ(Names(Scoreboard.Highscores), std::vector<std::string>{"a"});
}

// The score file holds the account's password: only its owner may read it or its copies,
// and nothing planted beside it can take the data elsewhere.
TEST_F(ScoresTest, TheFileAndItsCopiesAreTheOwnersAlone) {
  const mode_t old_mask = ::umask(022);
  ReplaceRecords({Record(1, "a", 0, 3)});
  SetRegPass("secret");
  WriteFile("victim", "not yours");
  std::filesystem::create_symlink("victim", "nuscores.dat.tmp");
  EXPECT_TRUE(SaveScores());
  EXPECT_EQ(ReadText("victim"), "not yours");
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status("nuscores.dat")));

  WriteFile("nuscores.dat.tmp", "left by a crash");
  WriteFile("nuscores.dat", "damaged");
  LoadScores();
  EXPECT_TRUE(SaveScores());
  EXPECT_EQ(platform::FileType("nuscores.dat.tmp"), 0);
  EXPECT_EQ(ReadText("nuscores.dat.bad"), "damaged");
  for (const char* name : {"nuscores.dat", "nuscores.dat.bad"}) {
    auto perms = std::filesystem::status(name).permissions();
    EXPECT_EQ(perms, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << name;
  }
  ::umask(old_mask);
}

TEST_F(ScoresTest, AFailedAccountLineReadsAsXXX) {
  ReplaceRecords({Record(1, "a", 0, 3)});
  SetRegName("n");
  SaveScores();
  std::vector<std::string> lines = FileLines("nuscores.dat");
  lines[0][0] = lines[0][0] == 'A' ? 'B' : 'A';
  WriteFile("nuscores.dat", platform::JoinCrLf(lines));
  LoadScores();
  EXPECT_EQ(Account.RegName, "XXX");
  EXPECT_EQ(Account.RegPass, "XXX");
  EXPECT_EQ(Names(Scoreboard.Highscores), std::vector<std::string>{"a"});
}

TEST_F(ScoresTest, LooseFieldsReadAsAbsoluteNumbersOrZero) {
  std::string best = std::string(BestMarker) + "7|-3|x";
  std::string lines = Scramble("|", RegKey) + "\n" +
                      Scramble("12|Ann|-5|64612319400|-1|-2|-3|-4" + best) + "\n" +
                      Scramble("99| Lone ") + "\n" +  // missing fields, no marker
                      Scramble("no fields here") + "\n" + Scramble("abc") + "\n";
  WriteFile("nuscores.dat", lines);
  LoadScores();
  ASSERT_EQ(Scoreboard.Highscores.size(), 2u);
  const Scores& ann = *Scoreboard.Highscores.front();
  EXPECT_EQ(RecordFields(ann), "12|Ann|5|64612319400|1|2|3|4");
  EXPECT_EQ(ann.Best[1], 7);
  EXPECT_EQ(ann.Best[2], 3);
  EXPECT_EQ(ann.Best[3], 0);
  EXPECT_EQ(ann.Best[kBestSlots], 0);
  EXPECT_EQ(RecordFields(*Scoreboard.Highscores.back()), "99|Lone|0|0|0|0|0|0");
  EXPECT_EQ(Account.MyName, "Ann");  // the first record line, though not the newest after sorting
}

// One kind of damage: a name for the failure message, and a function that makes the bad bytes out
// of a good file.
struct BadFile {
  const char* what;
  std::function<std::string(const std::string& good)> bytes;
  size_t records;  // records that still load
};

TEST_F(ScoresTest, DamagedOrHostileFilesLoadWhatTheyCan) {
  ReplaceRecords({Record(1, "a", 0, 3), Record(2, "b", 0, 2), Record(3, "c", 0, 1)});
  SaveScores();
  const std::string good = ReadText("nuscores.dat");
  const std::string huge_name(400000, 'n');
  std::string binary;
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 7919) % 256);

  const BadFile cases[] = {
      {"empty", [](const std::string&) { return std::string(); }, 0},
      {"truncated mid-line", [](const std::string& g) { return g.substr(0, g.size() - 40); }, 2},
      {"binary", [&](const std::string&) { return binary; }, 0},
      {"binary after good lines", [&](const std::string& g) { return g + binary; }, 3},
      {"a line of 1 MB", [](const std::string& g) { return g + std::string(1 << 20, 'A') + "\r\n"; }, 3},
      {"a line of 1 MB of digits", [](const std::string& g) { return std::string(1 << 20, '9') + "\r\n" + g; }, 3},
      {"odd-length hex", [](const std::string& g) {
         std::string s = g;
         s.insert(s.find('\n') + 1, "F");
         return s;
       }, 2},
      {"non-hex characters", [](const std::string& g) {
         std::string s = g;
         for (size_t i = s.find('\n') + 1; i < s.size(); i += 13) {
           if (s[i] != '\r' && s[i] != '\n') s[i] = 'g';
         }
         return s;
       }, 0},
      {"zero bytes end lines", [](const std::string& g) {
         std::string s = g;
         for (char& c : s) c = c == '\n' ? '\0' : c;
         return s;
       }, 3},
      {"line feeds only", [](const std::string& g) {
         std::string s;
         for (char c : g) if (c != '\r') s += c;
         return s;
       }, 3},
      {"carriage returns inside lines", [](const std::string& g) {
         std::string s;
         for (char c : g) s += c == '\n' ? std::string("\n") : std::string(1, c) + "\r";
         return s;
       }, 3},
  };
  for (const auto& c : cases) {
    WriteFile("nuscores.dat", c.bytes(good));
    ReplaceRecords({});
    LoadScores();
    EXPECT_EQ(Scoreboard.Highscores.size(), c.records) << c.what;
  }

  // A file written with other keys loads nothing, but is kept before it is replaced.
  const std::string foreign = Scramble(RecordText(*Record(1, "a", 0, 3)), "another key");
  WriteFile("nuscores.dat", Scramble("|", RegKey) + "\r\n" + foreign + "\r\n");
  LoadScores();
  EXPECT_TRUE(Scoreboard.Highscores.empty());
  EXPECT_TRUE(Scoreboard.KeepDamaged);

  // A record that does load may be huge.
  ReplaceRecords({Record(1, huge_name, 0, 1)});
  SaveAndReload();
  ASSERT_EQ(Scoreboard.Highscores.size(), 1u);
  EXPECT_EQ(Scoreboard.Highscores.front()->Name, huge_name);
}

TEST_F(ScoresTest, AFileNotYetReadIsNeverReplaced) {
  WriteFile("nuscores.dat", "precious");
  ReplaceRecords({Record(1, "mem", 0, 1)});
  EXPECT_FALSE(SaveScores());
  EXPECT_EQ(ReadText("nuscores.dat"), "precious");
  LoadScores();  // nothing in it loads, so it is kept aside before the save
  SaveScores();
  EXPECT_EQ(ReadText("nuscores.dat.bad"), "precious");
  EXPECT_EQ(FileLines("nuscores.dat").size(), 1u);
}

TEST_F(ScoresTest, AnUnreadableFileIsNeverReplaced) {
  std::filesystem::create_directory("nuscores.dat");  // exists, but can't be read as a file
  ReplaceRecords({Record(1, "mem", 0, 1)});
  LoadScores();
  EXPECT_EQ(Names(Scoreboard.Highscores), std::vector<std::string>{"mem"});
  EXPECT_FALSE(SaveScores());
  EXPECT_EQ(platform::FileType("nuscores.dat"), 2);
}

}  // namespace

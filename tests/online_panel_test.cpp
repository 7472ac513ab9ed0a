// The Online tab, frame by frame against a scripted score server: typing into the form, the
// error line, logging in with a message of the day, the fetched table and the uploads, a
// missing table, one refresh per held click, and hostile table replies.
#include "main/online_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "functions/account.h"
#include "functions/assets.h"
#include "functions/draw.h"
#include "functions/frame.h"
#include "functions/online_messages.h"
#include "functions/replay_files.h"
#include "functions/score_keys.h"
#include "functions/score_tables.h"
#include "functions/scores.h"
#include "functions/server_calls.h"
#include "functions/setup_file.h"
#include "functions/text.h"
#include "game/daily_date.h"
#include "game/daily_run.h"
#include "game/difficulty.h"
#include "platform/keys.h"
#include "server/testkit/game_client.h"
#include "state/app.h"
#include "support/fixture.h"
#include "support/script_server.h"

namespace {

using testing_support::ScriptServer;

// The side panel on the 1280 x 960 virtual screen.
constexpr int kLeft = 940, kWide = 335;
constexpr int kRefreshX = 1100, kRefreshY = 140;

// The path of difficulty d's table on the score server.
std::string TablePath(int d) {
  return "tables/" + std::to_string(kCatalogueNumber) + "/" + std::to_string(d) + ".txt";
}

// A table reply of `pairs` records scoring first, first + step, ...
std::string Table(int pairs, int64_t first, int64_t step = 100) {
  std::string body;
  for (int n = 0; n < pairs; ++n) {
    body += std::to_string(first + n * step) + "|Rival " + std::to_string(n) +
            "|3|64612319400|0|0|0|0\n";
    body += "5";
    for (int k = 2; k <= 30; ++k) body += "|" + std::to_string(k);
    body += "\n";
  }
  return body;
}

class OnlineTabTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    SetDrawBudgets(50000, 0, 0);
    testing_support::UseTableIcons();
    SetScoreServer(server.address());
    Point(0, 0);
    Step();  // the form's boxes are where the first frame drew them
  }

  // One frame of the title screen as far as the Online tab is concerned.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      CleanAccount();
      OnlineTab(kLeft, kWide, 50);
      OnlineHousekeeping(kLeft, kWide, true);
      platform::Gfx().Flip(0);
    }
  }
  void Point(int x, int y) {
    hl.input->MoveMouse(static_cast<float>(x), static_cast<float>(y));
    TrackPointer();
  }
  void Click(const FormBox& b) { Click(b.x + b.w / 2, b.y + b.h / 2); }
  void Click(int x, int y) {
    Point(x, y);
    hl.input->SetMouseButton(platform::kMouseLeft, true);
    Step();
    hl.input->SetMouseButton(platform::kMouseLeft, false);
    Step();
  }
  void LogInAs(const std::string& name, const std::string& pass) {
    SetRegName(name);
    SetRegPass(pass);
    Click(OnlinePanel.login_box);
  }
  // Between the cases of one test: no records, the panel logged out.
  void FreshCase() {
    ResetScoreState();
    ResetScoreTableState();
    ResetOnlinePanelState();
    SetGameMode(kEasy);
    SetDailyChosen(false);
    Step();
  }
  // A local record, ranked as the title screen's table ranks it, so it is the local best.
  void SetLocalBest(int64_t score) {
    auto r = std::make_shared<Scores>();
    r->Score = score;
    r->Name = "Tess";
    r->Timestamp = 64612319400;
    r->Best[kCompletedSlot] = 1;
    AddRecord(r);
    Graph(kLeft, kWide, r->GameMode, r->Level, r->GameFlags, 0);
    ASSERT_EQ(ScoreTables.ThisIsHigh, r);
  }
  // A refresh by a player logged in as Tess, with a local best of `local` points, against `s`.
  void RefreshAgainst(const ScriptServer& s, int64_t local) {
    SetScoreServer(s.address());
    SetRegName("Tess");
    SetRegPass("secret");
    SetLocalBest(local);
    ShowLoggedIn({});
    RequestRefresh();
    Step(3);
  }
  bool Shows(const std::string& text) { return hl.graphics->LastFrameHasText(text); }
  // The colour `text` was drawn in in the last frame; -1 values when it wasn't drawn.
  std::vector<int> ColourOf(const std::string& text) {
    for (const auto& c : hl.graphics->LastFrame())
      if (c.kind == platform::headless::DrawCall::kText && c.text == text)
        return {c.state.r, c.state.g, c.state.b};
    return {-1, -1, -1};
  }

  ScriptServer server;
};

TEST_F(OnlineTabTest, TypedCharactersGoIntoTheFocusedFieldAndAColonBecomesAnUnderscore) {
  Click(OnlinePanel.name_box);
  EXPECT_EQ(OnlinePanel.intextedit, 1);
  hl.input->Type("ab:c");
  Step(5);
  EXPECT_EQ(Account.RegName, "ab_c");
  hl.input->SetKey(vk::Tab, true);
  Step();
  hl.input->SetKey(vk::Tab, false);
  EXPECT_EQ(OnlinePanel.intextedit, 2);
  hl.input->Type("pw;1");
  Step(5);
  EXPECT_EQ(Account.RegPass, "pw_1");
  EXPECT_TRUE(Shows("****") || Shows("****_"));
  EXPECT_FALSE(Shows("pw_1"));
  hl.input->SetKey(vk::Return, true);
  Step();
  EXPECT_EQ(OnlinePanel.intextedit, 0);
  EXPECT_EQ(server.Accepted(), 0);
}

TEST_F(OnlineTabTest, FocusKeysAndTheBlinkingCarets) {
  SetRegName("Tess");
  SetRegPass("pw12");
  // Unfocused, the name's caret and the password's blink in opposite phases.
  struct Blink {
    int64_t ms;
    int focus;
    const char *name, *pass;
  } blinks[] = {
      {750 * 100 + 100, 0, "Tess", "****_"},  {750 * 100 + 400, 0, "Tess_", "****"},
      {500 * 100 + 100, 1, "Tess", "****"},   {500 * 100 + 300, 1, "Tess_", "****_"},
      {500 * 100 + 100, 2, "Tess_", "****_"}, {500 * 100 + 300, 2, "Tess", "****"},
  };
  for (const Blink& b : blinks) {
    hl.system->now_ms = b.ms;
    FocusTextField(b.focus);
    Step();
    EXPECT_TRUE(Shows(b.name)) << b.ms << " focus " << b.focus;
    EXPECT_TRUE(Shows(b.pass)) << b.ms << " focus " << b.focus;
  }
  // Down and Up move between the fields, Enter leaves them; a click outside drops the focus.
  struct Key {
    int from, code, to;
  } keys[] = {{1, vk::Down, 2}, {2, vk::Up, 1},     {1, vk::Up, 1},
              {2, vk::Down, 2}, {1, vk::Return, 0}, {0, vk::Tab, 0}};
  for (const Key& k : keys) {
    FocusTextField(k.from);
    hl.input->SetKey(k.code, true);
    Step();
    hl.input->SetKey(k.code, false);
    Step();
    EXPECT_EQ(OnlinePanel.intextedit, k.to) << k.from << " key " << k.code;
  }
  FocusTextField(kNameField);
  Click(OnlinePanel.pass_box);
  EXPECT_EQ(OnlinePanel.intextedit, 2);
  Click(300, 300);
  EXPECT_EQ(OnlinePanel.intextedit, 0);
}

TEST_F(OnlineTabTest, AFailedLoginShowsWhatWasWrongInRed) {
  server.Answer("login.php", ScriptServer::Ok("Nope"));
  struct Case {
    std::string name, pass, error;
    int requests;  // a too-short account is refused without one
  } cases[] = {
      {"Tess", "abc", "PASSWORD TOO SHORT", 0},
      {"Tes", "abc", "USERNAME TOO SHORT", 0},
      {"Tes", "secret", "USERNAME TOO SHORT", 0},
      {"Tess", "secret", "WRONG PASSWORD", 1},
  };
  for (const Case& c : cases) {
    const int before = server.Count("login.php");
    LogInAs(c.name, c.pass);
    EXPECT_EQ(OnlinePanel.loggedin, 0);
    EXPECT_TRUE(Shows(c.error)) << c.name << " " << c.pass;
    EXPECT_EQ(ColourOf(c.error), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(server.Count("login.php") - before, c.requests) << c.name << " " << c.pass;
  }
  // The line follows the fields as they change.
  SetRegPass("ab");
  Step();
  EXPECT_TRUE(Shows("PASSWORD TOO SHORT"));
}

TEST_F(OnlineTabTest, WelcomeLogsInShowsTheMessageOfTheDayAndFetchesTheTable) {
  server.Answer("login.php", ScriptServer::Ok("Welcome!|First line\nSecond line|"));
  server.Answer(TablePath(0), ScriptServer::Ok(Table(2, 500)));
  LogInAs("Tess", "secret");
  EXPECT_EQ(OnlinePanel.loggedin, 1);
  Step(3);
  EXPECT_TRUE(Shows("Refresh Scores"));
  EXPECT_TRUE(Shows("First line"));
  EXPECT_TRUE(Shows("Second line"));
  EXPECT_FALSE(Shows("Login"));
  EXPECT_EQ(OnlinePanel.motds, 2);
  EXPECT_EQ(server.Count(TablePath(0)), 1);
  ASSERT_EQ(Scoreboard.AltScores.size(), 2u);
  EXPECT_TRUE(Shows("Rival 0"));  // drawn by the online table
  // The login message is the name and the account block, under the game key.
  const std::string first = server.Requests()[0];
  const std::string input = SplitText(SplitText(first, "input=", 2), " ", 1);
  EXPECT_EQ(Unscramble(input), "Tess|" + Scramble("Tess|secret", RegKey));
}

// The panel keeps 19 lines of a message, however many it is handed.
// After a login the tab says whose account it is, in place of the form.
TEST_F(OnlineTabTest, ALoginShowsWhoIsLoggedIn) {
  server.Answer("login.php", ScriptServer::Ok("Welcome!|first|"));
  LogInAs("Tess", "secret");
  Step();
  EXPECT_EQ(OnlinePanel.loggedin, 1);
  EXPECT_TRUE(Shows("Logged in as Tess"));
  EXPECT_FALSE(Shows("Username"));
}

TEST_F(OnlineTabTest, ALongMessageOfTheDayKeepsItsFirst19Lines) {
  std::vector<std::string> motd;
  for (int n = 1; n <= 25; ++n) motd.push_back("line " + std::to_string(n));
  ShowLoggedIn(motd);
  ASSERT_EQ(OnlinePanel.motds, 19);
  EXPECT_EQ(OnlinePanel.MOTD[1], "line 1");
  EXPECT_EQ(OnlinePanel.MOTD[19], "line 19");
}

TEST_F(OnlineTabTest, FetchedPairsAndTheUpload) {
  struct Case {
    const char* what;
    int pairs;
    int64_t first;  // the table's lowest score
    int64_t local;  // the local best, 0: none
    int uploads;
  } cases[] = {
      {"30 pairs all above the local best", 30, 1000, 900, 0},
      {"30 pairs, the local best beats one", 30, 1000, 1000, 1},
      {"30 pairs, the local best beats all", 30, 1000, 99999, 1},
      {"29 pairs all above: room in the table", 29, 1000, 900, 1},
      {"29 pairs, the local best beats several", 29, 1000, 2000, 1},
      {"29 pairs and no local best", 29, 1000, 0, 0},
      {"an empty table", 0, 0, 900, 1},
  };
  for (const Case& c : cases) {
    FreshCase();
    ScriptServer s;
    s.Answer(TablePath(1), ScriptServer::Ok(Table(c.pairs, c.first)));
    s.Answer("scores.php", ScriptServer::Ok("Thanks"));
    SetScoreServer(s.address());
    SetGameMode(kMedium);
    SetRegName("Tess");
    SetRegPass("secret");
    if (c.local > 0) SetLocalBest(c.local);
    ShowLoggedIn({});
    RequestRefresh();
    Step(3);
    EXPECT_EQ(OnlinePanel.GetThis, RefreshStep::kIdle) << c.what;
    EXPECT_EQ(static_cast<int>(Scoreboard.AltScores.size()), c.pairs) << c.what;
    for (const ScoreRef& r : Scoreboard.AltScores) EXPECT_EQ(r->GameMode, -1) << c.what;
    EXPECT_EQ(s.Count("scores.php"), c.uploads) << c.what;
    // The table is fetched again after the upload the server took, so it shows it; the
    // second fetch replaces the first's records.
    EXPECT_EQ(s.Count(TablePath(1)), 1 + c.uploads) << c.what;
    if (c.uploads == 1) {
      std::string req;
      for (const std::string& r : s.Requests())
        if (r.find("scores.php") != std::string::npos) req = r;
      const std::string input = SplitText(SplitText(req, "Input=", 2), " ", 1);
      const Scores& best = *ScoreTables.ThisIsHigh;
      EXPECT_EQ(Unscramble(input), "Tess|" + AccountBlock() + "|" + RecordFields(best) + "|" +
                                       BestMarker + "|" + BestValues(best))
          << c.what;
    }
  }
}

TEST_F(OnlineTabTest, AMissingTableInAnyLetterCaseUploadsTheLocalBestOnce) {
  for (const char* page : {"<html><head><title>404</title></head></html>",
                           "<HTML><HEAD></HEAD>1|x|0|0|0|0|0|0</HTML>"}) {
    FreshCase();
    ScriptServer s;
    s.Answer("tables", ScriptServer::Ok(page));
    RefreshAgainst(s, 50);
    EXPECT_TRUE(Scoreboard.AltScores.empty());
    EXPECT_EQ(s.Count("scores.php"), 1);
  }
}

TEST_F(OnlineTabTest, AHeldClickRefreshesOnce) {
  server.Answer("tables", ScriptServer::Ok(Table(3, 100)));
  SetRegName("Tess");
  SetRegPass("secret");
  ShowLoggedIn({});
  Point(kRefreshX, kRefreshY);
  hl.input->SetMouseButton(platform::kMouseLeft, true);
  Step(20);
  EXPECT_EQ(server.Count("tables"), 1);
  EXPECT_EQ(Scoreboard.AltScores.size(), 3u);
  hl.input->SetMouseButton(platform::kMouseLeft, false);
  Step(2);
  hl.input->SetMouseButton(platform::kMouseLeft, true);
  Step(20);
  EXPECT_EQ(server.Count("tables"), 2);
  EXPECT_EQ(Scoreboard.AltScores.size(), 3u);  // the refreshed table replaced the old one
}

TEST_F(OnlineTabTest, HostileTablesNeverReachTheLocalListOrTheScoreFile) {
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>(i * 7919 % 256);
  std::string many_lines;
  for (int i = 0; i < 10000; ++i) many_lines += std::to_string(i) + "|a|b\n";
  const std::string huge =
      "99999999999999999999999999|Big|99999999999999|-99999999999999999999|"
      "-5|-2147483648|99999999999|2147483648\n-99999999999|2147483647\n";
  struct Case {
    const char* what;
    std::string body;
    size_t records;
  } cases[] = {
      {"empty", "", 0},
      {"binary", binary, 30},
      {"no blank line", "x", 0},
      {"10,000 lines", many_lines, 30},
      {"no |", "just text\nmore\n", 0},
      {"not numbers", "a|b|c|d|e|f|g|h\nx|y\n", 1},
      {"64-bit overflow", huge, 1},
      {"more than 30 pairs", Table(40, 10), 30},
      {"| and control characters in names", "1|a\x01\x1b[2J|b|0\n\x7f|\n", 1},
  };
  for (const Case& c : cases) {
    // The reader alone.
    const auto table = ReadScoreTable(c.body);
    EXPECT_LE(table.size(), c.records) << c.what;
    for (const Scores& r : table) EXPECT_LT(r.GameMode, 0) << c.what;
    // And through the panel: a raw reply without a blank line has no body at all.
    FreshCase();
    ScriptServer s;
    s.Answer("tables", std::string(c.what) == "no blank line" ? c.body : ScriptServer::Ok(c.body));
    SetScoreServer(s.address());
    SetLocalBest(10);
    ShowLoggedIn({});
    RequestRefresh();
    Step(3);
    EXPECT_LE(Scoreboard.AltScores.size(), c.records) << c.what;
    for (const ScoreRef& r : Scoreboard.AltScores) EXPECT_LT(r->GameMode, 0) << c.what;
    std::filesystem::remove(scratch + "nuscores.dat");  // the last case's, never read
    ASSERT_TRUE(SaveScores()) << c.what;
    const auto saved = DecodeScoreFile(testing_support::ReadText(scratch + "nuscores.dat"));
    ASSERT_EQ(saved.records.size(), 1u) << c.what;  // the local record alone
    EXPECT_EQ(saved.records[0].second->Score, 10) << c.what;
  }
  // The overflowing fields saturate; the mode stays negative.
  const auto big = ReadScoreTable(huge);
  ASSERT_EQ(big.size(), 1u);
  EXPECT_EQ(big[0].Score, INT64_MAX);
  EXPECT_EQ(big[0].Timestamp, INT64_MIN);
  EXPECT_EQ(big[0].GameMode, -2147483647);
  EXPECT_EQ(big[0].Level, 5);
  EXPECT_EQ(big[0].Best[1], 2147483646);
}

}  // namespace

namespace {

// A login, an upload and a fetch the server did not answer say so, not "WRONG PASSWORD".
TEST_F(OnlineTabTest, AServerThatIsNotReachedIsNotAWrongPassword) {
  int refused_port = 0;
  { refused_port = ScriptServer().port(); }
  ScriptServer closes(ScriptServer::Mode::kCloseAtOnce);
  struct Case {
    std::string server;
    const char* error;
  } cases[] = {
      {"127.0.0.1:" + std::to_string(refused_port), "SERVER NOT REACHED"},
      {closes.address(), "NO ANSWER FROM THE SERVER"},
      {server.address(), "WRONG PASSWORD"},  // answered, with no welcome
  };
  server.Answer("login.php", ScriptServer::Ok("Nope"));
  for (const Case& c : cases) {
    FreshCase();
    SetScoreServer(c.server);
    LogInAs("Tess", "secret");
    EXPECT_EQ(OnlinePanel.loggedin, 0) << c.server;
    EXPECT_TRUE(Shows(c.error)) << c.server;
    EXPECT_EQ(ColourOf(c.error), (std::vector<int>{255, 0, 0})) << c.server;
  }
  // The refresh of a logged-in player: no table and no upload that would wait as long again.
  FreshCase();
  SetScoreServer("127.0.0.1:" + std::to_string(refused_port));
  SetLocalBest(50);
  ShowLoggedIn({});
  RequestRefresh();
  Step(3);
  EXPECT_TRUE(Shows("Refresh failed: server not reached"));
}

// One click, one login, however many frames the button is held, and even when each
// attempt is refused.
TEST_F(OnlineTabTest, AHeldLoginButtonLogsInOnce) {
  server.Answer("login.php", ScriptServer::Ok("Nope"));
  SetRegName("Tess");
  SetRegPass("secret");
  Point(OnlinePanel.login_box.x + 5, OnlinePanel.login_box.y + 5);
  hl.input->SetMouseButton(platform::kMouseLeft, true);
  Step(12);
  EXPECT_EQ(server.Count("login.php"), 1);
  hl.input->SetMouseButton(platform::kMouseLeft, false);
  Step();
  hl.input->SetMouseButton(platform::kMouseLeft, true);
  Step(12);
  EXPECT_EQ(server.Count("login.php"), 2);
}

// A refused upload: the server's reply in one line (printable, cut to the panel) until the
// next refresh, and no second fetch, since the table did not change.
TEST_F(OnlineTabTest, ARefusedUploadShowsTheServersReplyUntilTheNextRefresh) {
  MakeGameTree(true);
  OpenDisplayWithFonts();
  const std::string long_reply = "bad score: " + std::string(200, 'x') + "\x01\nsecond line";
  struct Case {
    std::string raw;
    std::string shown;  // the start of the line
  } cases[] = {
      {"HTTP/1.1 400 Bad Request\r\n\r\nbad score", "Upload refused: bad score"},
      {"HTTP/1.1 403 Forbidden\r\n\r\nWRONG PASSWORD", "Upload refused: WRONG PASSWORD"},
      {"HTTP/1.1 500 Internal\r\n\r\n", "Upload refused: HTTP 500"},
      // Too long for one line: broken after the last word that fits, the rest cut.
      {"HTTP/1.1 400 Bad Request\r\n\r\n" + long_reply, "Upload refused: bad score:"},
  };
  for (const Case& c : cases) {
    FreshCase();
    ScriptServer s;
    s.Answer("tables", ScriptServer::Ok(Table(2, 100)));
    s.Answer("scores.php", c.raw);
    RefreshAgainst(s, 500);
    EXPECT_EQ(s.Count("scores.php"), 1) << c.raw;
    EXPECT_EQ(s.Count("tables"), 1) << c.raw;
    Step(30);
    std::string line;
    for (const std::string& t : hl.graphics->LastFrameTexts())
      if (t.rfind("Upload refused", 0) == 0) line = t;
    EXPECT_EQ(line.rfind(c.shown, 0), 0u) << c.raw;
    EXPECT_EQ(line.find_first_of("\n\x01"), std::string::npos) << c.raw;
    UseFont(kFaceMain, kStep18);
    EXPECT_LE(platform::Gfx().TextWidth(line), kWide - 20) << c.raw;
  }
  // The next refresh (nothing to upload now) takes the line away.
  server.Answer("tables", ScriptServer::Ok(Table(2, 100)));
  SetScoreServer(server.address());
  ResetScoreTableState();  // no local best
  RequestRefresh();
  Step(3);
  EXPECT_EQ(server.Count("tables"), 1);
  for (const std::string& t : hl.graphics->LastFrameTexts())
    EXPECT_EQ(t.find("Upload"), std::string::npos) << t;
}

// A daily run's record of `day` scoring `score`, in the local list; with `replay`, its
// replay file beside it.
ScoreRef AddDailyRecord(int day, int64_t score, const std::string& replay) {
  auto r = std::make_shared<Scores>();
  r->Score = score;
  r->Name = "Tess";
  r->Timestamp = 64612319400 + score;
  r->GameMode = kDailyTableMode;
  r->Level = day;
  r->Best[kCompletedSlot] = 1;
  AddRecord(r);
  if (!replay.empty()) {
    EXPECT_TRUE(SaveReplay(r, replay));
  } else {
    ForgetReplay(*r);  // an earlier case's file of the same name
  }
  ResetReplayFiles();  // read back from its file, as in a later run
  return r;
}

// While Daily is chosen the tab is today's daily table: its heading names the day, a
// refresh fetches the day's table and uploads the day's best daily game with its replay
// (the other days' and the difficulties' records stay home), and the server's answer shows
// as the weekly upload's does; a record without its replay, and a server without daily
// tables, say so.
TEST_F(OnlineTabTest, TheDailyTableTakesTheDaysBestWithItsReplay) {
  MakeGameTree(true);
  OpenDisplayWithFonts();
  const int today = DailyToday();
  const std::string daily_path = "daily/" + std::to_string(today) + ".txt";
  const std::string saved = "HTTP/1.1 200 OK\r\n\r\nScore Saved";
  struct Case {
    const char* what;
    std::string table;   // the reply to the table's fetch
    const char* replay;  // the local best's replay, "" none
    std::string upload;  // the reply to daily.php
    int uploads;         // requests to daily.php
    std::string notice;  // what the tab says under the button
  } cases[] = {
      {"room in the table", ScriptServer::Ok(Table(3, 100)), "replay bytes", saved, 1, ""},
      {"an empty day (404)", "HTTP/1.1 404 Not Found\r\n\r\nno scores for this day", "replay bytes",
       saved, 1, ""},
      {"a full table above it", ScriptServer::Ok(Table(30, 100000)), "replay bytes", saved, 0, ""},
      {"no replay", ScriptServer::Ok(Table(3, 100)), "", saved, 0,
       "Daily score not uploaded: its replay is missing"},
      {"a refusal", ScriptServer::Ok(Table(3, 100)), "replay bytes",
       "HTTP/1.1 400 Bad Request\r\n\r\nthe replay is of another day", 1,
       "Upload refused: the replay is of another day"},
      {"an older server (405)", "HTTP/1.1 404 Not Found\r\n\r\n<HTML><HEAD></HEAD></HTML>",
       "replay bytes", "HTTP/1.1 405 Method Not Allowed\r\n\r\nmethod not allowed", 1,
       kNoDailyTables},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshCase();
    SetDailyChosen(true);
    ScriptServer s;
    s.Answer(daily_path, c.table);
    s.Answer("daily.php", c.upload);
    s.Answer("tables", ScriptServer::Ok(Table(2, 100)));
    SetScoreServer(s.address());
    SetRegName("Tess");
    SetRegPass("secret");
    SetLocalBest(90000);  // the Easy best: not the daily table's
    AddDailyRecord(DailyDateOfDays(DailyDaysOf(today) - 1), 80000, "yesterday");
    AddDailyRecord(today, 400, "a worse game");
    const ScoreRef best = AddDailyRecord(today, 5000, c.replay);
    ShowLoggedIn({});
    RequestRefresh();
    Step(3);
    EXPECT_EQ(s.Count("tables"), 0);
    EXPECT_EQ(s.Count("daily.php"), c.uploads);
    const bool taken = c.uploads == 1 && c.upload == saved;
    EXPECT_EQ(s.Count(daily_path), taken ? 2 : 1);
    EXPECT_EQ(OnlinePanel.notice, c.notice);
    EXPECT_TRUE(Shows("Daily " + DailyDateText(today)));
    for (const ScoreRef& r : Scoreboard.AltScores) {
      EXPECT_EQ(r->GameMode, kDailyOnlineMode);
      EXPECT_EQ(r->Level, today);
    }
    if (c.uploads == 0) continue;
    std::string request;
    for (const std::string& r : s.Requests())
      if (r.find("daily.php") != std::string::npos) request = r;
    EXPECT_EQ(request.rfind("POST //quorbit/daily.php HTTP/1.0\n", 0), 0u) << request;
    // The request ends with the line end after its data.
    const std::string form = request.substr(request.find("\n\nDay=") + 2);
    EXPECT_EQ(form.substr(0, form.find('\r')),
              "Day=" + std::to_string(today) + "&Input=" + UploadMessage(*best) +
                  "&Replay=" + scored::testkit::HexBytes(c.replay));
  }
}

}  // namespace

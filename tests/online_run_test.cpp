// Whole runs with the Online tab switched on by the setup file: log in through the form,
// see the fetched table drawn, quit, and find only local records in the score file; and a
// server that never answers, which costs a few seconds and no more frames than that.
//
// The session takes the server's address as a parameter. The scripted server and our own
// score server (vornic-scored on a free port) run always; with VORNIC_SCORE_SERVER=HOST[:PORT] (and VORNIC_SCORE_ACCOUNT=NAME:PASSWORD) set, the same
// session also runs against that server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "functions/account.h"
#include "functions/online_messages.h"
#include "functions/score_keys.h"
#include "functions/scores.h"
#include "functions/setup_file.h"
#include "game/daily_date.h"
#include "game/leader_ghost.h"
#include "game/play.h"
#include "game/replay.h"
#include "game/solve.h"
#include "game/world.h"
#include "main/online_panel.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "server/testkit/game_client.h"
#include "server/testkit/server_process.h"
#include "state/app.h"
#include "state/debug_log.h"
#include "support/fixture.h"
#include "support/script_server.h"

namespace {

using testing_support::ReadText;
using testing_support::ScriptServer;

// The path of the Easy table on the score server.
const std::string kEasyTable = "tables/" + std::to_string(kCatalogueNumber) + "/0.txt";

// The day of the whole runs' daily games, and their clock's noon (UTC) on it.
constexpr int kDay = 20270103;
constexpr int64_t kDayNoon = 1798977600;
constexpr char kDailyHeading[] = "Daily 2027-01-03";

// The title screen in the 800 x 600 window: virtual 1280 x 960, the side panel 415 wide.

class OnlineRun : public testing_support::WholeRunTest {
 protected:
  struct Outcome {
    bool logged_in = false;
    bool saw_error = false;      // "WRONG PASSWORD"
    bool saw_no_answer = false;  // the server was reached but did not answer
    std::vector<std::string> drawn_names;  // fetched records whose names were drawn
    int frames_after_login = 0;
    bool saw_daily_heading = false;  // the tab's heading named today's daily table
  };

  // The game played before the Online tab is opened, if any.
  enum class FirstGame { kNone, kEasy, kDaily };

  // Start-up with [Online] naming `address`, the Online tab, the account typed
  // into the form, Login, a few seconds on the tab, Escape. With a first game, an Easy game
  // or the daily run is played before: level 1 walked and taken (4400 points on Easy, by the
  // day's best route on the daily run), then Quit in the pause menu, and the name "Tess"
  // entered.
  Outcome Session(const std::string& address, const std::string& name, const std::string& pass,
                  const std::vector<Scores>& local_records = {},
                  FirstGame first = FirstGame::kNone) {
    MakeGameTree(true);
    std::ofstream(scratch + "Files/Setup.ini")
        << "[Audio]\r\nMaster = 0\r\n\r\n[Online]\r\nServer = " << address << "\r\n";
    if (!local_records.empty()) WriteScoreFile(local_records);
    auto& in = *hl.input;
    enum Phase { kStartGame, kPlaying, kWaitTitle, kTyping, kLogin, kOnTab, kDone };
    Phase phase = first != FirstGame::kNone ? kStartGame : kWaitTitle;
    const std::string moves = first == FirstGame::kDaily ? DailyRoute() : "ULURUU";
    int mark = 0;
    bool typed_name = false;
    Outcome out;
    hl.graphics->on_flip = [&](int f) {
      switch (phase) {
        case kStartGame:
          if (mark == 0 && Shows("Hit [Tab] for settings")) {
            if (first == FirstGame::kDaily) in.TapAt(f + 1, vk::Up, 2);  // from Easy round to it
            in.TapAt(f + 10, vk::Right, 2);
            mark = f;
          }
          if (App.InGame == GamePhase::kPlaying) {
            // Each move held for one frame, ten frames apart: eight to walk, one to land.
            int at = f + 30;
            for (char m : moves + "Z") {
              const int code = m == 'U'   ? vk::Up
                               : m == 'D' ? vk::Down
                               : m == 'L' ? vk::Left
                               : m == 'R' ? vk::Right
                                          : vk::Z;
              in.KeyDownAt(at, code);
              in.KeyUpAt(at, code);
              at += 10;
            }
            // After the level's tally: Quit in the pause menu.
            at += 300;
            for (int code : {vk::Escape, vk::Down, vk::Z}) {
              in.KeyDownAt(at, code);
              in.KeyUpAt(at, code);
              at += 5;
            }
            phase = kPlaying;
          }
          break;
        case kPlaying:
          if (!typed_name && Shows("Enter Your Name")) {
            typed_name = true;
            in.TypeAt(f + 1, "Tess");
            in.TapAt(f + 5, vk::Return, 0);
          }
          if (App.InGame == GamePhase::kTitle && typed_name && Shows("Hit [Tab] for settings"))
            phase = kWaitTitle;
          break;
        case kWaitTitle:
          if (Shows("Hit [Tab] for settings") && Shows("2.Online")) {
            in.TapAt(f + 1, vk::Digit2, 3);
            // The user name field has the keyboard as the tab opens.
            in.TypeAt(f + 45, name);
            in.TapAt(f + 80, vk::Tab, 1);
            in.TypeAt(f + 85, pass);
            in.TapAt(f + 120, vk::Return, 1);
            mark = f + 125;
            phase = kTyping;
          }
          break;
        case kTyping:
          if (f == mark) {
            EXPECT_EQ(Account.RegName, name);
            EXPECT_EQ(Account.RegPass, pass);
            const FormBox& login = OnlinePanel.login_box;
            in.MouseMoveAt(f + 1, static_cast<float>(login.x + login.w / 2),
                           static_cast<float>(login.y + login.h / 2));
            in.MouseButtonAt(f + 2, platform::kMouseLeft, true);
            in.MouseButtonAt(f + 3, platform::kMouseLeft, false);
            in.MouseMoveAt(f + 5, 100, 500);  // off the panel
            mark = f + 4;
            phase = kLogin;
          }
          break;
        case kLogin:
          if (f == mark) {
            out.logged_in = OnlinePanel.loggedin == 1;
            mark = f + 60;
            phase = kOnTab;
          }
          break;
        case kOnTab:
          ++out.frames_after_login;
          if (Shows("WRONG PASSWORD")) out.saw_error = true;
          if (Shows(kDailyHeading)) out.saw_daily_heading = true;
          if (Shows("NO ANSWER FROM THE SERVER")) out.saw_no_answer = true;
          if (f == mark) {
            for (const ScoreRef& r : Scoreboard.AltScores)
              if (Shows(r->Name.substr(0, 24))) out.drawn_names.push_back(r->Name);
            in.KeyDownAt(f + 1, vk::Escape);
            in.AtFrame(f + 3, [](auto& i) { i.SetKey(vk::Escape, false); });
            phase = kDone;
          }
          break;
        case kDone:
          if (Shows("Thanks for Playing")) in.SetKey(vk::Space, true);
          break;
      }
    };
    if (first == FirstGame::kDaily) hl.system->start_unix = kDayNoon - hl.system->now_ms / 1000;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(phase, kDone);
    return out;
  }

  // The score file as a game left it: the account line, then the records.
  void WriteScoreFile(const std::vector<Scores>& records) {
    GetUniqueKey();
    std::vector<std::string> lines = {Scramble(Account.RegName + "|" + Account.RegPass, RegKey)};
    for (const Scores& r : records) lines.push_back(Scramble(RecordText(r)));
    std::ofstream(scratch + "Files/" + GameFolder() + "nuscores.dat", std::ios::binary) << platform::JoinCrLf(lines);
  }

  // The moves of the best route through level 1 of today's daily run, as letters.
  static std::string DailyRoute() {
    std::string letters;
    for (char c : RouteText(SolveField(NewDailyWorld(kDay).field).moves))
      if (c != ' ') letters += c;
    return letters;
  }

  void RealServerSession(const std::string& local_name);
  void DailyRunOnTheRealServer(const std::string& server_today, const std::string& notice);
  void RefusedUpload(const char* replay, const std::string& notice);

  // No fetched record reaches the score file; the setup file keeps the server.
  void ExpectOnlyLocalRecordsSaved(const std::string& address) {
    const auto saved = DecodeScoreFile(ReadText(scratch + "Files/" + GameFolder() + "nuscores.dat"));
    for (const auto& [line, r] : saved.records) EXPECT_GE(r->GameMode, 0) << line;
    EXPECT_NE(ReadText(scratch + "Files/Setup.ini").find("[Online]\r\nServer = " + address),
              std::string::npos);
  }
};

std::string TablePair(const std::string& name, int64_t score) {
  std::string best = "0";
  for (int k = 2; k <= kBestSlots; ++k) best += k == kCompletedSlot ? "|1" : "|0";
  return std::to_string(score) + "|" + name + "|0|64612319400|0|0|0|0\n" + best + "\n";
}

TEST_F(OnlineRun, LogInAndSeeTheFetchedTable) {
  ScriptServer server;
  server.Answer("login.php", ScriptServer::Ok("Welcome!|Hello from the server\nGood luck|"));
  server.Answer(kEasyTable,
                ScriptServer::Ok(TablePair("Remote Ace", 9000) + TablePair("Far Player", 4000)));
  server.Answer("scores.php", ScriptServer::Ok("OK"));
  const Outcome out = Session(server.address(), "Tess", "secret");
  EXPECT_TRUE(out.logged_in);
  EXPECT_EQ(out.drawn_names, (std::vector<std::string>{"Remote Ace", "Far Player"}));
  EXPECT_EQ(OnlinePanel.motds, 2);
  EXPECT_EQ(server.Count("login.php"), 1);
  EXPECT_EQ(server.Count(kEasyTable), 1);
  EXPECT_EQ(server.Count("scores.php"), 0);  // no local record to upload
  ExpectOnlyLocalRecordsSaved(server.address());
}

TEST_F(OnlineRun, AServerThatNeverAnswersCostsAFewSecondsAndTheFramesGoOn) {
  ScriptServer server(ScriptServer::Mode::kSilent);
  const auto start = std::chrono::steady_clock::now();
  const Outcome out = Session(server.address(), "Tess", "secret");
  EXPECT_FALSE(out.logged_in);
  EXPECT_FALSE(out.saw_error);  // a silent server is no wrong password
  EXPECT_TRUE(out.saw_no_answer);
  EXPECT_NE(ReadText(scratch + "Files/Debug.txt")
                .find("Score server " + server.address() + " (login): no reply: timed out after 3 s"),
            std::string::npos);
  EXPECT_GE(out.frames_after_login, 60);
  EXPECT_EQ(server.Accepted(), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

Scores Record(const std::string& name, int64_t score) {
  Scores r;
  r.Name = name;
  r.Score = score;
  r.Timestamp = 64612319400;
  r.Best[1] = 3;
  r.Best[kCompletedSlot] = 1;
  return r;
}

// The whole way with our own score server: a rival's score is on it, the player logs in
// (registering), the player's best local score (typed as `local_name` after its game) is
// uploaded because the table has room, the table shown holds both, and the server's table,
// read by the game's own parser, holds both too, best first, the player's under the account.
void OnlineRun::RealServerSession(const std::string& local_name) {
  std::string error;
  auto server = scored::testkit::ServerProcess::Start(scratch + "scores.db", {"--rate", "0"}, &error);
  ASSERT_TRUE(server) << error;
  using namespace scored::testkit;
  ASSERT_EQ(GameGet(server->port(), LoginGet(kCatalogueNumber, "Rival", "rivalpass")).body.substr(0, 8), "Welcome!");
  ASSERT_EQ(GameGet(server->port(), UploadGet(kCatalogueNumber, "Rival", "rivalpass", Record("Rival", 5000))).status,
            200);

  const std::string address = "127.0.0.1:" + std::to_string(server->port());
  const Outcome out = Session(address, "Tess", "secret", {Record(local_name, 7000)});
  EXPECT_TRUE(out.logged_in);
  EXPECT_FALSE(out.saw_error);
  // The first refresh, right after the login, already shows the upload it made.
  std::vector<std::string> drawn = out.drawn_names;
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, (std::vector<std::string>{"Rival", "Tess"}));
  ExpectOnlyLocalRecordsSaved(address);

  const std::vector<Scores> table = ReadScoreTable(GameGet(server->port(), TableGet(kCatalogueNumber, 0)).body);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].Name, "Tess");
  EXPECT_EQ(table[0].Score, 7000);
  EXPECT_EQ(table[1].Name, "Rival");
}

void OnlineRun::RefusedUpload(const char* replay, const std::string& notice) {
  std::string error;
  auto server = scored::testkit::ServerProcess::Start(scratch + "scores.db",
                                                      {"--rate", "0", "--verified-only"}, &error);
  ASSERT_TRUE(server) << error;
  const Scores local = Record("Tess", 7000);
  if (replay) {
    std::filesystem::create_directories(scratch + "Files/" + GameFolder() + "replays");
    std::ofstream(scratch + "Files/" + GameFolder() + "replays/" + std::to_string(local.Timestamp) + "_0_7000.rpl")
        << replay;
  }
  const Outcome out = Session("127.0.0.1:" + std::to_string(server->port()), "Tess", "secret", {local});
  EXPECT_TRUE(out.logged_in);
  EXPECT_EQ(OnlinePanel.notice, notice);
  EXPECT_TRUE(out.drawn_names.empty());
  EXPECT_EQ(scored::testkit::GameGet(server->port(), scored::testkit::TableGet(kCatalogueNumber, 0)).status, 404);
}

TEST_F(OnlineRun, WithTheRealScoreServer) {
  RealServerSession("Tess");
}

// A record still named "Player" (or anything else) goes up under the account's name.
TEST_F(OnlineRun, WithTheRealScoreServerTheAccountNamesTheScore) {
  RealServerSession("Player");
}

// The game just played goes up with its replay to a server that ranks only verified scores:
// the server replays it, ranks it, and serves it.
TEST_F(OnlineRun, APlayedGameIsVerifiedAndRankedByAVerifiedOnlyServer) {
  std::string error;
  auto server = scored::testkit::ServerProcess::Start(scratch + "scores.db",
                                                      {"--rate", "0", "--verified-only"}, &error);
  ASSERT_TRUE(server) << error;
  const std::string address = "127.0.0.1:" + std::to_string(server->port());
  const Outcome out = Session(address, "Tess", "secret", {}, FirstGame::kEasy);
  EXPECT_TRUE(out.logged_in);
  EXPECT_EQ(OnlinePanel.notice, "");

  const auto saved = DecodeScoreFile(ReadText(scratch + "Files/" + GameFolder() + "nuscores.dat"));
  ASSERT_EQ(saved.records.size(), 1u);
  const Scores& played = *saved.records.front().second;
  EXPECT_EQ(played.Score, 4400);
  EXPECT_EQ(played.Quit, 1);
  const std::string replay = ReadText(scratch + "Files/" + GameFolder() + "replays/" + std::to_string(played.Timestamp) +
                                      "_0_4400.rpl");
  EXPECT_FALSE(replay.empty());

  const std::vector<Scores> table =
      ReadScoreTable(scored::testkit::GameGet(server->port(), scored::testkit::TableGet(kCatalogueNumber, 0)).body);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].Name, "Tess");
  EXPECT_EQ(table[0].Score, 4400);
  EXPECT_EQ(table[0].Timestamp, played.Timestamp);
  EXPECT_EQ(out.drawn_names, (std::vector<std::string>{"Tess"}));
}

// What the panel says when a verified-only server refuses the best local record, which has
// `replay` beside it (nullptr: no replay, so it goes up as a classic upload).

TEST_F(OnlineRun, AVerifiedOnlyServerSaysWhyItRefusesADamagedReplay) {
  RefusedUpload("not a replay at all", "Upload refused: replay refused: this is not a replay");
}

TEST_F(OnlineRun, AVerifiedOnlyServerSaysWhyItRefusesAClassicUpload) {
  RefusedUpload(nullptr,
                "Upload refused: this server ranks only scores proven by a replay: update the game");
}

// A server older than the verified upload answers it 404: the game sends the classic upload.
TEST_F(OnlineRun, AnOlderServerGetsTheClassicUpload) {
  ScriptServer server;
  server.Answer("login.php", ScriptServer::Ok("Welcome!|Hello|"));
  server.Answer("verify.php", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  server.Answer("scores.php", ScriptServer::Ok("Score Saved"));
  server.Answer(kEasyTable, "HTTP/1.1 404 Not Found\r\n\r\n<HTML><HEAD></HEAD></HTML>");
  const Scores local = Record("Tess", 7000);
  std::filesystem::create_directories(scratch + "Files/" + GameFolder() + "replays");
  std::ofstream(scratch + "Files/" + GameFolder() + "replays/" + std::to_string(local.Timestamp) + "_0_7000.rpl")
      << "replay bytes";
  const Outcome out = Session(server.address(), "Tess", "secret", {local});
  EXPECT_TRUE(out.logged_in);
  EXPECT_EQ(server.Count("verify.php"), 1);
  EXPECT_EQ(server.Count("scores.php"), 1);
  EXPECT_EQ(OnlinePanel.notice, "");
  // The verified upload is a form post of the week, the message and the replay's digits.
  for (const std::string& request : server.Requests()) {
    if (request.find("verify.php") == std::string::npos) continue;
    EXPECT_EQ(request.rfind("POST //quorbit/verify.php HTTP/1.0\n", 0), 0u) << request;
    EXPECT_NE(request.find("\n\nWeek=" + std::to_string(kCatalogueNumber) + "&Input="), std::string::npos) << request;
    EXPECT_NE(request.find("&Replay=" + scored::testkit::HexBytes("replay bytes")), std::string::npos)
        << request;
  }
}

// The daily run played from the title and its record uploaded by the Online tab, with its
// replay, to our own server whose today is `server_today`: taken and shown in the day's table
// (`notice` empty), or refused with the server's reason (`notice`). The leader's replay the
// server then serves is the game just played, and races as the player's ghost.
void OnlineRun::DailyRunOnTheRealServer(const std::string& server_today,
                                        const std::string& notice) {
  std::string error;
  auto server = scored::testkit::ServerProcess::Start(
      scratch + "scores.db", {"--rate", "0", "--today", server_today}, &error);
  ASSERT_TRUE(server) << error;
  const std::string address = "127.0.0.1:" + std::to_string(server->port());
  const Outcome out = Session(address, "Tess", "secret", {}, FirstGame::kDaily);
  EXPECT_TRUE(out.logged_in);
  EXPECT_TRUE(out.saw_daily_heading);
  EXPECT_EQ(OnlinePanel.notice, notice);

  const auto saved = DecodeScoreFile(ReadText(scratch + "Files/" + GameFolder() + "nuscores.dat"));
  ASSERT_EQ(saved.records.size(), 1u);
  const Scores& played = *saved.records.front().second;
  EXPECT_EQ(played.GameMode, kDailyTableMode);
  EXPECT_EQ(played.Level, kDay);
  EXPECT_GT(played.Score, 0);
  const auto table_reply =
      scored::testkit::GameGet(server->port(), scored::testkit::DailyTableGet(kDay));
  if (!notice.empty()) {
    EXPECT_EQ(table_reply.status, 404);
    EXPECT_TRUE(out.drawn_names.empty());
    return;
  }
  const std::vector<Scores> table = ReadScoreTable(table_reply.body);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].Name, "Tess");
  EXPECT_EQ(table[0].Score, played.Score);
  EXPECT_EQ(out.drawn_names, (std::vector<std::string>{"Tess"}));

  // The next daily run with the leader chosen races this one, named by the fetched table.
  OpenDebugLog();
  const Ghost leader = DailyLeaderGhost(kDay);
  CloseDebugLog();
  ASSERT_NE(leader.replay, nullptr) << ReadText("Debug.txt");
  EXPECT_EQ(leader.name, "Tess");
  EXPECT_EQ(EncodeReplay(*leader.replay), EncodeReplay(LastGameReplay()));
}

TEST_F(OnlineRun, ADailyRunIsVerifiedAndShownInTheDaysTable) {
  DailyRunOnTheRealServer("2027-01-03", "");
}

// Three days on, the server's window has closed on the day.
TEST_F(OnlineRun, ADailyRunOfADayTheServerHasClosedIsRefusedWithItsReason) {
  DailyRunOnTheRealServer("2027-01-06", "Upload refused: the daily run of 2027-01-03 is closed");
}

// The same session against a score server named in the environment.
TEST_F(OnlineRun, AgainstTheServerNamedInTheEnvironment) {
  const char* address = std::getenv("VORNIC_SCORE_SERVER");
  const char* account = std::getenv("VORNIC_SCORE_ACCOUNT");
  if (!address || !account) GTEST_SKIP() << "VORNIC_SCORE_SERVER and VORNIC_SCORE_ACCOUNT unset";
  const std::string a = account;
  const size_t colon = a.find(':');
  ASSERT_NE(colon, std::string::npos) << "VORNIC_SCORE_ACCOUNT is NAME:PASSWORD";
  const Outcome out = Session(address, a.substr(0, colon), a.substr(colon + 1));
  EXPECT_TRUE(out.logged_in);
  EXPECT_EQ(out.drawn_names.size(), std::min<size_t>(Scoreboard.AltScores.size(), 25));
  ExpectOnlyLocalRecordsSaved(address);
}

}  // namespace

// The real vornic-scored taking verified uploads: true replays of scripted games verified and
// ranked, forged records and hostile replays refused with their reasons at a bounded cost, a
// verified-only server refusing the classic upload, one client's flood of checks beside
// another player, SIGTERM during checks, and the calls made for them against the service's
// system-call filter.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <thread>
#include <vector>

#include "server/api/protocol.h"
#include "server/net/http_head.h"
#include "server/testkit/game_client.h"
#include "server/testkit/server_process.h"
#include "server/testkit/true_replays.h"
#include "state/app.h"
#include "temp_dir.h"

namespace {

using namespace scored::testkit;

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kWeek = kCatalogueNumber;
constexpr char kName[] = "Tess_V", kPassword[] = "replayed";


class VerifiedUploads : public testing::Test {
 protected:
  void Start(std::vector<std::string> extra) {
    extra.insert(extra.end(), {"--rate", "0"});
    std::string error;
    server_ = ServerProcess::Start(dir_.File("scores.db"), extra, &error);
    ASSERT_TRUE(server_) << error;
    ASSERT_EQ(GameGet(server_->port(), LoginGet(kWeek, kName, kPassword)).status, 200);
  }
  Reply Verified(const Scores& r, const std::string& replay, const std::string& name = kName,
                 const char* source = nullptr) {
    return GamePost(server_->port(), kVerifiedPage, VerifiedForm(kWeek, name, kPassword, r, replay),
                    source);
  }
  // Registers `name` (uploads never register).
  void Register(const std::string& name) {
    ASSERT_EQ(GameGet(server_->port(), LoginGet(kWeek, name, kPassword)).status, 200) << name;
  }
  Reply Classic(const Scores& r) {
    return GameGet(server_->port(), UploadGet(kWeek, kName, kPassword, r));
  }
  TableRows Table(int key) {
    return RankedRows(GameGet(server_->port(), TableGet(kWeek, key)).body);
  }

  server_test::TempDir dir_;
  std::unique_ptr<ServerProcess> server_;
};

TEST_F(VerifiedUploads, TrueReplaysAreVerifiedAndRankedOnAVerifiedOnlyServer) {
  Start({"--verified-only"});
  const TrueGame easy = EasyGameOfTwoLevels();
  ASSERT_EQ(easy.error, "");
  ASSERT_EQ(easy.record.Score, 4400);
  ASSERT_EQ(easy.replay.level, 2);
  const TrueGame hard = HardGameLostAtOnce();
  ASSERT_EQ(hard.error, "");
  Reply saved = Verified(easy.record, easy.bytes);
  EXPECT_EQ(saved.status, 200);
  EXPECT_EQ(saved.body, "Score Saved");
  EXPECT_EQ(Verified(hard.record, hard.bytes).body, "Score Saved");
  EXPECT_EQ(Table(0), (TableRows{{kName, 4400}}));
  EXPECT_EQ(Table(2), (TableRows{{kName, hard.record.Score}}));

  // The classic upload is refused with a reason the game shows, and ranks nothing.
  Scores more = easy.record;
  more.Score = 9000;
  Reply classic = Classic(more);
  EXPECT_EQ(classic.status, 403);
  EXPECT_EQ(classic.body, "this server ranks only scores proven by a replay: update the game");
  EXPECT_EQ(Table(0), (TableRows{{kName, 4400}}));
}

TEST_F(VerifiedUploads, ATrueReplayDoesNotProveAnotherRecord) {
  Start({});
  const TrueGame easy = EasyGameOfTwoLevels();
  ASSERT_EQ(easy.error, "");
  const struct {
    const char* what;
    void (*forge)(Scores&);
    const char* reply;
  } cases[] = {
      {"a higher score", [](Scores& r) { r.Score += 50; },
       "score not proven: the record says 4450, the replay plays to 4400"},
      {"another difficulty", [](Scores& r) { r.GameMode = 2; },
       "score not proven: the record's difficulty is 2, the replay's 0"},
      {"another ending", [](Scores& r) { r.Quit = 1 - r.Quit; },
       "score not proven: the record says the game ended "},
      {"a badge", [](Scores& r) { r.Badges = 1; },
       "score not proven: the record holds badges, which no game earns"},
  };
  for (const auto& c : cases) {
    Scores forged = easy.record;
    c.forge(forged);
    Reply r = Verified(forged, easy.bytes);
    EXPECT_EQ(r.status, 403) << c.what;
    EXPECT_EQ(r.body.rfind(c.reply, 0), 0u) << c.what << ": " << r.body;
  }
  EXPECT_TRUE(Table(0).empty());
  EXPECT_TRUE(Table(2).empty());
  // The classic upload still works on a server that is not verified-only.
  EXPECT_EQ(Classic(easy.record).body, "Score Saved");
}

TEST_F(VerifiedUploads, HostileReplaysAreRefusedWithAReasonAtABoundedCost) {
  Start({});
  const TrueGame easy = EasyGameOfTwoLevels();
  ASSERT_EQ(easy.error, "");
  const std::string& good = easy.bytes;

  // The header claims more than the game plays to.
  Replay claims = easy.replay;
  claims.score = 90000;
  // One control changed: another game, another score.
  Replay changed = easy.replay;
  changed.runs.front().controls = kCtlLeft;
  const TrueGame other = Replayed(changed);
  ASSERT_EQ(other.error, "");
  ASSERT_NE(other.record.Score, easy.record.Score);
  // Three hours of standing still: the longest game a replay may hold, which never ends.
  Replay idle = easy.replay;
  idle.runs = {{0, static_cast<uint32_t>(kMaxReplaySteps)}};
  idle.steps = kMaxReplaySteps;
  // More steps than a replay may hold.
  Replay endless = idle;
  endless.runs.push_back({0, 1000});
  endless.steps += 1000;
  std::string version = good;
  version[4] = static_cast<char>(version[4] + 1);
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x10;

  const struct {
    const char* what;
    std::string replay;
    int status;
    const char* reply;
  } cases[] = {
      {"cut short", good.substr(0, good.size() - 3), 400, "replay refused: "},
      {"one byte", good.substr(0, 1), 400, "replay refused: "},
      {"another format", version, 400, "replay refused: "},
      {"a damaged byte", flipped, 400, "replay refused: "},
      {"no replay at all", std::string(300, 'x'), 400, "replay refused: "},
      {"claims another score", EncodeReplay(claims), 403,
       "score not proven: the replay claims 90000 at level 2 but plays to "},
      {"a changed control", other.bytes, 403, "score not proven: the record says 4400, the replay plays to "},
      {"three idle hours", EncodeReplay(idle), 400, "replay refused: "},
      {"too many steps", EncodeReplay(endless), 400, "replay refused: "},
      {"too large", std::string(scored::kMaxVerifiedReplayBytes + 1, 'x'), 400, "bad replay: "},
  };
  for (const auto& c : cases) {
    const auto start = Clock::now();
    Reply r = Verified(easy.record, c.replay);
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    EXPECT_EQ(r.body.rfind(c.reply, 0), 0u) << c.what << ": " << r.body;
    EXPECT_GT(r.body.size(), std::string(c.reply).size()) << c.what << ": a reason follows";
    // The dearest replay takes milliseconds to check: this is the request's own time.
    EXPECT_LT(took.count(), 1000) << c.what;
    std::cout << c.what << " (" << took.count() << " ms): " << r.body << "\n";
  }
  EXPECT_TRUE(Table(0).empty());

  // Requests the route does not take.
  EXPECT_EQ(GameGet(server_->port(), std::string(kVerifiedPage) + "?Week=117").status, 405);
  EXPECT_EQ(GamePost(server_->port(), "/quorbit/scores.php", "Week=117").status, 405);
  EXPECT_EQ(GamePost(server_->port(), kVerifiedPage, "Week=117&Input=00").body, "bad score");
  const std::string huge(scored::kMaxBodyBytes + 1, 'A');
  EXPECT_EQ(GamePost(server_->port(), kVerifiedPage, huge).status, 413);
  // A body that never comes whole holds nothing for long, and the server goes on.
  EXPECT_EQ(Exchange(server_->port(), "POST //quorbit/verify.php HTTP/1.0\nContent-Length: 100\n\nWeek=",
                     nullptr, 1000),
            "");
  EXPECT_EQ(Verified(easy.record, good).body, "Score Saved");
}

// Of the header's claims only the score is signed, and only the play can tell a claimed level
// false: a score no game reaches is the replay's fault, refused with the claim.
TEST_F(VerifiedUploads, AHeaderClaimingAScoreNoGameReachesIsRefused) {
  Start({});
  const TrueGame easy = EasyGameOfTwoLevels();
  ASSERT_EQ(easy.error, "");
  constexpr int64_t kLowest = std::numeric_limits<int64_t>::min();
  constexpr int64_t kHighest = std::numeric_limits<int64_t>::max();
  const struct {
    int64_t score;
    int level;
    int status;
    std::string reply;
  } cases[] = {
      {-50, 2, 400, "replay refused: its header claims a score of -50, which no game reaches"},
      {kLowest, 2, 400,
       "replay refused: its header claims a score of -9223372036854775808, which no game reaches"},
      {kHighest, 2, 400,
       "replay refused: its header claims a score of 9223372036854775807, which no game reaches"},
      {scored::kMaxScore + 50, 2, 400,
       "replay refused: its header claims a score of 2147483650, which no game reaches"},
      {4425, 2, 400, "replay refused: its header claims a score of 4425, which no game reaches"},
      {4400, 1000000, 403,
       "score not proven: the replay claims 4400 at level 1000000 but plays to 4400 at level 2"},
  };
  for (const auto& c : cases) {
    Replay claims = easy.replay;
    claims.score = c.score;
    claims.level = c.level;
    const Reply r = Verified(easy.record, EncodeReplay(claims));
    EXPECT_EQ(r.status, c.status) << c.score << ": " << r.body;
    EXPECT_EQ(r.body, c.reply) << c.score;
  }
  EXPECT_TRUE(Table(0).empty());
}

// Bodies that never come whole: 64 are held, and the longest waiting make room for new ones.
TEST_F(VerifiedUploads, OnlySoManyBodiesAreAwaited) {
  Start({});
  const std::string head = "POST //quorbit/verify.php HTTP/1.0\nContent-Length: 1000\n\nWeek=";
  std::vector<int> sockets;
  for (int i = 0; i < 70; ++i) {
    const int fd = Connect(server_->port());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    sockets.push_back(fd);
    std::this_thread::sleep_for(milliseconds(2));  // in this order
  }
  auto answered = [](int fd, int wait_ms) {
    pollfd p{fd, POLLIN, 0};
    char buffer[64] = {};
    return poll(&p, 1, wait_ms) == 1 && recv(fd, buffer, sizeof buffer - 1, 0) > 0 &&
           std::string(buffer).rfind("HTTP/1.1 503 ", 0) == 0;
  };
  for (size_t i = 0; i < sockets.size(); ++i) {
    EXPECT_EQ(answered(sockets[i], i < 6 ? 2000 : 50), i < 6) << "connection " << i;
  }
  for (int fd : sockets) close(fd);
  const TrueGame easy = EasyGameOfTwoLevels();
  ASSERT_EQ(easy.error, "");
  EXPECT_EQ(Verified(easy.record, easy.bytes).body, "Score Saved");
}

// Games of three hours' play, less the few seconds a scripted game needs to end, one for each
// of `players` (a table keeps a replay for one player): the dearest checks there are.
std::vector<TrueGame> LongestGames(int players) {
  std::vector<TrueGame> games;
  for (int i = 0; i < players; ++i) {
    games.push_back(HardGameLostAtOnce(static_cast<int>(kMaxReplaySteps) - 3100 - i));
  }
  return games;
}

// One client flooding verified uploads holds one check and one waiting place, whether it is
// one account, one address, or both: another player's uploads, one after another as the game
// sends them, are all checked meanwhile.
TEST_F(VerifiedUploads, OneClientCannotTakeTheChecksOfOthers) {
  Start({});
  const TrueGame easy = EasyGameOfTwoLevels();
  ASSERT_EQ(easy.error, "");
  // Each flooding account its own game, as a table keeps a replay for one player.
  const std::string flooders[] = {"Flood_A", "Flood_B", "Flood_C", "Flood_D"};
  const std::vector<TrueGame> slow = LongestGames(4);
  for (const std::string& name : flooders) Register(name);
  for (const TrueGame& game : slow) ASSERT_EQ(game.error, "");
  Register("Ona_V");
  const struct {
    const char* what;
    int addresses, accounts;
  } cases[] = {
      {"one account on one address", 1, 1},
      {"one account from four addresses", 4, 1},
      {"four accounts on one address", 1, 4},
  };
  // More uploads at once than there are checks and waiting places in all (2 and 4).
  constexpr int kFloods = 8;
  for (const auto& c : cases) {
    std::atomic<bool> done = false;
    std::atomic<int> saved = 0, busy = 0;
    std::vector<std::thread> flood;
    for (int i = 0; i < kFloods; ++i) {
      flood.emplace_back([&, i] {
        const std::string source = "127.0.0." + std::to_string(2 + i % c.addresses);
        const std::string& name = flooders[i % c.accounts];
        const TrueGame& game = slow[static_cast<size_t>(i % c.accounts)];
        while (!done) {
          const Reply r = Verified(game.record, game.bytes, name, source.c_str());
          ++(r.status == 200 ? saved : busy);
          if (r.status != 200 && r.status != 503) ADD_FAILURE() << c.what << ": " << r.raw;
          // Sent again a moment after a refusal: the flood holds its places as well, without
          // spending the machine's ports.
          if (r.status == 503) std::this_thread::sleep_for(milliseconds(10));
        }
      });
    }
    std::this_thread::sleep_for(milliseconds(300));  // the flood holds what it can
    std::chrono::duration<double, std::milli> slowest{0};
    for (int k = 0; k < 10; ++k) {
      const auto start = Clock::now();
      const Reply r = Verified(easy.record, easy.bytes, "Ona_V", "127.0.0.9");
      slowest = std::max(slowest, std::chrono::duration<double, std::milli>(Clock::now() - start));
      EXPECT_EQ(r.status, 200) << c.what << ", upload " << k << ": " << r.body;
    }
    done = true;
    for (std::thread& t : flood) t.join();
    EXPECT_GE(saved, 1) << c.what << ": the flood is checked too, one at a time";
    EXPECT_GE(busy, 1) << c.what;
    std::cout << c.what << ": the flood's uploads " << saved << " checked, " << busy
              << " busy; the player's slowest " << slowest.count() << " ms\n";
  }
}

// SIGTERM while players keep one check running and the waiting places full: the checks end
// at once, answered "stopping" (every other upload is saved or busy), and the server exits
// within its 2 seconds.
TEST_F(VerifiedUploads, SigtermEndsTheChecksAtOnce) {
  Start({"--replay-checks", "1"});
  constexpr int kPlayers = 8;
  const std::vector<TrueGame> games = LongestGames(kPlayers);
  for (int i = 0; i < kPlayers; ++i) {
    ASSERT_EQ(games[static_cast<size_t>(i)].error, "");
    Register("Player_" + std::to_string(i));
  }
  std::atomic<bool> gone = false;
  std::atomic<int> stopping = 0, other = 0;
  std::vector<std::thread> players;
  for (int i = 0; i < kPlayers; ++i) {
    players.emplace_back([&, i] {
      const std::string source = "127.0.0." + std::to_string(10 + i);
      const TrueGame& game = games[static_cast<size_t>(i)];
      while (!gone) {
        const Reply r = Verified(game.record, game.bytes, "Player_" + std::to_string(i), source.c_str());
        if (r.status == 0) {
          gone = true;  // the server has closed
        } else if (r.body == "server stopping: try again") {
          ++stopping;
        } else if (r.status != 200 && r.body != "server busy: try again") {
          ++other;
          ADD_FAILURE() << r.raw;
        }
      }
    });
  }
  std::this_thread::sleep_for(milliseconds(500));
  const auto start = Clock::now();
  const int status = server_->Kill(SIGTERM);
  const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
  gone = true;
  for (std::thread& t : players) t.join();
  std::cout << "stopped in " << took.count() << " ms, " << stopping << " uploads answered stopping\n";
  EXPECT_LT(took.count(), 2000);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_GE(stopping, 1);
  EXPECT_EQ(other, 0);
}

// The calls the server makes while it checks replays, traced (strace attached to it) and held
// against the system-call filter of the service's unit, as tests/install/installed.sh holds
// those of an installed server's request.
TEST_F(VerifiedUploads, TheServicesSystemCallFilterAllowsTheChecks) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitised server makes the sanitiser's calls, and LeakSanitizer fails traced";
#endif
  if (std::system("command -v strace >/dev/null && command -v systemd-analyze >/dev/null") != 0) {
    GTEST_SKIP() << "strace or systemd-analyze missing";
  }
  Start({});
  const TrueGame easy = EasyGameOfTwoLevels();
  ASSERT_EQ(easy.error, "");
  const std::string trace = dir_.File("scored.trace");
  const std::string attach = "strace -f -qq -o " + trace + " -p " + std::to_string(server_->pid());
  FILE* strace = popen(("exec " + attach + " 2>&1").c_str(), "r");
  ASSERT_TRUE(strace);
  // Attached once the server's status names a tracer.
  const auto until = Clock::now() + std::chrono::seconds(10);
  auto traced = [&] {
    std::ifstream status("/proc/" + std::to_string(server_->pid()) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
    return false;
  };
  while (!traced() && Clock::now() < until) std::this_thread::sleep_for(milliseconds(10));
  if (!traced()) {
    pclose(strace);
    GTEST_SKIP() << "strace could not attach to the server";
  }
  EXPECT_EQ(Verified(easy.record, easy.bytes).body, "Score Saved");
  Scores forged = easy.record;
  forged.Score += 50;
  EXPECT_EQ(Verified(forged, easy.bytes).status, 403);
  EXPECT_EQ(Verified(easy.record, easy.bytes.substr(0, 9)).status, 400);
  server_->Kill(SIGTERM);
  pclose(strace);
  const std::string source = VORNIC_SOURCE_DIR;
  const std::string blocked = dir_.File("blocked");
  const std::string compare =
      "bash -c 'source " + source + "/tests/install/syscall_filter.sh && "
      "comm -23 <(traced_syscalls " + trace + ") <(allowed_syscalls " + source +
      "/packaging/vornic-scored.service.in)' > " + blocked;
  ASSERT_EQ(std::system(compare.c_str()), 0);
  std::ifstream in(blocked);
  const std::string calls((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(calls, "") << "calls the unit's filter blocks";
  // The checks run in the server's own threads: it starts no process, and no thread either
  // (its workers were there before).
  const std::string calls_file = dir_.File("calls");
  ASSERT_EQ(std::system(("bash -c 'source " + source + "/tests/install/syscall_filter.sh && "
                         "traced_syscalls " + trace + "' > " + calls_file).c_str()),
            0);
  std::ifstream traced_calls(calls_file);
  std::vector<std::string> made;
  for (std::string call; traced_calls >> call;) made.push_back(call);
  EXPECT_NE(std::find(made.begin(), made.end(), "accept4"), made.end()) << "no request traced";
  for (const char* call : {"execve", "execveat", "fork", "vfork", "clone", "clone3", "wait4"}) {
    EXPECT_EQ(std::find(made.begin(), made.end(), call), made.end()) << call << " traced";
  }
}

}  // namespace

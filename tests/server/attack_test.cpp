// The real vornic-scored under bounded attacks on the loopback addresses, each with a
// well-behaved player on another address who must be served throughout: slow and silent
// sockets from many addresses, a flood of wrong passwords, guessing one account's password,
// range requests, a name that would blank the tables; and what an attacker could learn from
// timing, a core file or the process's memory, and how it stops.
#include <gtest/gtest.h>

#include <signal.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "functions/text.h"
#include "server/store/store.h"
#include "server/testkit/attack.h"
#include "server/testkit/game_client.h"
#include "server/testkit/server_process.h"
#include "temp_dir.h"

namespace {

using namespace scored::testkit;
using Clock = std::chrono::steady_clock;

constexpr int kWeek = 117;
const char kPlayer[] = "127.0.0.3";  // the well-behaved player's address

Scores Record(const std::string& name, int64_t score) {
  Scores r;
  r.Score = score;
  r.Name = name;
  r.Timestamp = 64612319400;
  return r;
}

int Records(const std::string& body) {
  return Upper(body).find("<HEAD>") != std::string::npos
             ? 0
             : static_cast<int>(std::count(body.begin(), body.end(), '\n') + 1) / 2;
}

class ServerUnderAttack : public testing::Test {
 protected:
  void Start(const std::vector<std::string>& extra) {
    std::string error;
    server_ = ServerProcess::Start(dir_.File("scores.db"), extra, &error);
    ASSERT_TRUE(server_) << error;
  }
  int port() const { return server_->port(); }
  // A table of one record for the player to fetch.
  void OneTable() {
    ASSERT_EQ(GameGet(port(), LoginGet(kWeek, "Anna_B", "pass word"), kPlayer).status, 200);
    ASSERT_EQ(GameGet(port(), UploadGet(kWeek, "Anna_B", "pass word", Record("Anna_B", 500)), kPlayer)
                  .status,
              200);
  }
  // The player fetching the table every 100 ms while `attack` runs for `time`.
  template <class Attack>
  ProbeFigures Probed(milliseconds time, Attack&& attack) {
    [[maybe_unused]] auto running = attack();
    std::this_thread::sleep_for(milliseconds(300));  // the attack in full swing
    Probe probe(port(), kPlayer, TableGet(kWeek, 0), 200);
    std::this_thread::sleep_for(time);
    return probe.Stop();
  }

  server_test::TempDir dir_;
  std::unique_ptr<ServerProcess> server_;
};

// 8 sockets from each of two addresses sending a byte a second, and 240 silent ones from 30
// more: with 16 workers, each holding one socket, the player was refused for seconds.
TEST_F(ServerUnderAttack, SlowAndSilentSocketsHoldNoWorker) {
  Start({"--threads", "16"});
  OneTable();
  const ProbeFigures f = Probed(milliseconds(4000), [&] {
    struct Both {
      SlowSockets trickling, silent;
    };
    return std::unique_ptr<Both>(new Both{{port(), 16, 2, Slow::kHead}, {port(), 240, 30, Slow::kSilent}});
  });
  EXPECT_GE(f.requests, 30);
  EXPECT_EQ(f.failures, 0) << "slowest " << f.max_ms << " ms";
}

// Wrong passwords for 8 accounts from 8 addresses, as fast as answered: all 16 workers waited
// for the hash. Now the checks past what can be hashed are refused at once (503), and
// fetching a table stays quick.
TEST_F(ServerUnderAttack, WrongPasswordFloodLeavesTablesServed) {
  Start({});
  OneTable();
  std::vector<std::thread> registering;
  for (int i = 0; i < 8; ++i) {
    registering.emplace_back([&, i] {
      const std::string name = "Anna_" + std::to_string(i);
      GameGet(port(), LoginGet(kWeek, name, "pass word"), LoopbackAddress(4, i).c_str());
    });
  }
  for (std::thread& t : registering) t.join();
  std::unique_ptr<RequestFlood> flood;
  const ProbeFigures f = Probed(milliseconds(3000), [&] {
    flood = std::make_unique<RequestFlood>(
        port(), [](long i) { return LoginGet(kWeek, "Anna_" + std::to_string(i % 8), "guess"); },
        8, 2);
    return 0;
  });
  const std::vector<int> replies = flood->Stop();
  EXPECT_GE(f.requests, 20);
  EXPECT_EQ(f.failures, 0) << "slowest " << f.max_ms << " ms";
  EXPECT_GT(replies[5], 0) << "no check was refused as busy";
  // A player whose password the server has checked before logs in at once.
  EXPECT_EQ(GameGet(port(), LoginGet(kWeek, "Anna_B", "pass word"), kPlayer, 3000).status, 200);
}

// Guessing one account's password: ten tries, then one every 6 s; the player logs in from
// the address that last logged in.
TEST_F(ServerUnderAttack, GuessingOneAccountIsSlowedButItsPlayerGetsIn) {
  Start({"--rate", "0"});
  ASSERT_EQ(GameGet(port(), LoginGet(kWeek, "Anna_B", "pass word"), kPlayer).status, 200);
  // Ten wrong ones are checked, and one more for every 6 s the checks took on a busy machine.
  const Clock::time_point start = Clock::now();
  int checked = 0, status = 0;
  for (int i = 0; i < 30 && (status = GameGet(port(), LoginGet(kWeek, "Anna_B", "guess" + std::to_string(i)),
                                                "127.0.0.9").status) == 403;
       ++i) {
    ++checked;
  }
  EXPECT_EQ(status, 429);
  EXPECT_GE(checked, 10);
  EXPECT_LE(checked, 11 + std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count() / 6);
  EXPECT_EQ(GameGet(port(), LoginGet(kWeek, "Anna_B", "guess11"), "127.0.0.10").status, 429);
  // The player's own typo is checked, not locked out; then the right password.
  EXPECT_EQ(GameGet(port(), LoginGet(kWeek, "Anna_B", "pass wort"), kPlayer).status, 403);
  EXPECT_EQ(GameGet(port(), LoginGet(kWeek, "Anna_B", "pass word"), kPlayer).status, 200);
}

// With --rate 1 the hash limiter's burst was half a check: no password could be checked.
TEST_F(ServerUnderAttack, TheLowestRateStillLetsAPlayerLogIn) {
  Start({"--rate", "1"});
  Reply r = GameGet(port(), LoginGet(kWeek, "Anna_B", "pass word"));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body.rfind("Welcome!", 0), 0u);
}

// A wrong password for a missing account took 0.2 ms against 78 ms for an existing one.
TEST_F(ServerUnderAttack, MissingAccountsTakeAsLongAsWrongPasswords) {
  Start({"--rate", "0"});
  ASSERT_EQ(GameGet(port(), LoginGet(kWeek, "Anna_B", "pass word")).status, 200);
  auto median_ms = [&](const std::string& name) {
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
      const Clock::time_point start = Clock::now();
      EXPECT_EQ(GameGet(port(), UploadGet(kWeek, name, "wrong " + std::to_string(i),
                                          Record(name, 50)))
                    .status,
                403);
      times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[1];
  };
  const double existing = median_ms("Anna_B"), missing = median_ms("Nobody_1");
  EXPECT_GT(missing, existing / 4) << existing << " ms against " << missing << " ms";
}

// A reply is never larger than its table: ranges are not served, the whole table is.
TEST_F(ServerUnderAttack, RangeRequestsGetTheWholeTableOnce) {
  Start({});
  OneTable();
  std::string ranges = "bytes=0-0";
  for (int i = 0; i < 500; ++i) ranges += ",0-1";
  const std::string request = "GET /" + TableGet(kWeek, 0) + " HTTP/1.0\nRange: " + ranges + "\n\n";
  const std::string plain = Exchange(port(), "GET /" + TableGet(kWeek, 0) + " HTTP/1.0\n\n");
  const std::string ranged = Exchange(port(), request);
  EXPECT_EQ(ranged.rfind("HTTP/1.1 200 ", 0), 0u);
  EXPECT_EQ(ranged, plain);
}

// Behind a load balancer (--trust-proxy) the limits count the player's address, the last one
// of X-Forwarded-For, in each form proxies write it; from any other address the line changes
// nothing, and a made-up earlier entry changes nothing either. An entry that names no address
// leaves its players sharing the proxy's limit, and a second line, which could be the
// client's own placed after the proxy's, is refused. --rate 1: a burst of 2, then 429.
TEST_F(ServerUnderAttack, ForwardedForCountsOnlyFromTheTrustedProxy) {
  Start({"--rate", "1", "--trust-proxy", "127.0.0.4"});
  auto status = [&](const char* from, const std::string& forwarded) {
    const std::string reply = Exchange(
        port(), "GET /" + TableGet(kWeek, 0) + " HTTP/1.0\nX-Forwarded-For: " + forwarded + "\n\n",
        from);
    return reply.size() > 12 ? std::atoi(reply.c_str() + 9) : 0;
  };
  struct Case {
    const char* what;
    const char* from;
    std::string (*forwarded)(int i);
    bool limited;  // the third request is refused
  } const cases[] = {
      {"players behind the proxy", "127.0.0.4", [](int i) { return "10.1.0." + std::to_string(i); },
       false},
      {"one player behind the proxy", "127.0.0.4", [](int) { return std::string("10.2.0.1"); },
       true},
      {"one player with made-up entries before", "127.0.0.4",
       [](int i) { return "10.3.0." + std::to_string(i) + ", 10.3.1.1"; }, true},
      {"another address naming many", "127.0.0.5",
       [](int i) { return "10.4.0." + std::to_string(i); }, true},
      {"players with their ports", "127.0.0.4",
       [](int i) { return "10.5.0." + std::to_string(i) + ":40000"; }, false},
      {"IPv6 players in brackets", "127.0.0.4",
       [](int i) { return "[2001:db8:" + std::to_string(i) + "::1]"; }, false},
      {"IPv6 players in brackets with their ports", "127.0.0.4",
       [](int i) { return "\"[2001:db8:1" + std::to_string(i) + "::1]:40000\""; }, false},
      {"IPv6 players with a zone", "127.0.0.4",
       [](int i) { return "fe80:0:0:" + std::to_string(i) + "::1%eth0"; }, false},
      {"players the proxy hides", "127.0.0.4", [](int) { return std::string("unknown"); }, true},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 6; ++i) {
      const int got = status(c.from, c.forwarded(i));
      EXPECT_EQ(got, c.limited && i >= 2 ? 429 : 404) << c.what << ", request " << i;
    }
  }
  EXPECT_EQ(status("127.0.0.4", "10.6.0.1\nX-Forwarded-For: 10.6.0.2"), 400);
  EXPECT_EQ(status("127.0.0.7", "10.6.0.1\nX-Forwarded-For: 10.6.0.2"), 404);  // not looked at
}

// Slow bodies from a few addresses took every place for a body, and each new one the place of
// the one that had waited longest, anyone's: a player whose upload took over a second lost it.
// And each head that claimed the largest body got that much zeroed memory at once, held until
// its connection ended, even through a refusal. Now an address holds two bodies at most, and a
// body's memory grows as its bytes come.
TEST_F(ServerUnderAttack, SlowBodiesTakeNoOneElsesPlaceNorMemory) {
  Start({});
  OneTable();
  const long before = server_->ResidentKiB();
  // 8 sockets on each of 8 addresses, the most an address may open, each sending the largest
  // body a byte every 100 ms.
  SlowSockets bodies(port(), 64, 8, Slow::kBody, milliseconds(100));
  // 512 more on 64 other addresses, each head claiming the largest body.
  SlowSockets heads(port(), 512, 64, Slow::kBody, milliseconds(2000));
  std::this_thread::sleep_for(milliseconds(1000));
  Probe probe(port(), kPlayer, TableGet(kWeek, 0), 200);
  // The player's upload in four pieces over 1.5 s.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(SlowUpload(port(), kPlayer, 3000, 4, milliseconds(500)), 400) << "upload " << i;
  }
  const long during = server_->ResidentKiB();
  const ProbeFigures f = probe.Stop();
  EXPECT_EQ(f.failures, 0) << "slowest " << f.max_ms << " ms";
  EXPECT_LT(during - before, 32 * 1024) << "the server grew from " << before << " KiB to "
                                         << during << " KiB";
}

// A name holding <HEAD> in any case made every table it was in read as empty; one stored by an
// older server (here with a score no game reaches) is not served.
TEST_F(ServerUnderAttack, NamesThatBlankTablesAreRefusedAndNotServed) {
  {
    std::string error;
    auto store = scored::Store::Open(dir_.File("scores.db"), {}, &error);
    ASSERT_TRUE(store) << error;
    for (int i = 1; i <= 9; ++i)
      store->AddScore(kWeek, 0, Record("Anna_B", 100 * i), "Anna_B", false);
    store->AddScore(kWeek, 0, Record("zz<hEaD>zz", 500), "zz<hEaD>zz", false);
    store->AddScore(kWeek, 0, Record("Mallory", INT64_MAX), "Mallory", false);
  }
  Start({});
  EXPECT_EQ(GameGet(port(), LoginGet(kWeek, "zz<hEaD>zz", "pass word")).status, 403);
  EXPECT_EQ(GameGet(port(), LoginGet(kWeek, "<head>", "pass word")).status, 403);
  const Reply table = GameGet(port(), TableGet(kWeek, 0));
  EXPECT_EQ(Records(table.body), 9);
  EXPECT_EQ(table.body.find("Mallory"), std::string::npos);
}

// After a login and an upload the password and the scrambled input, which anyone can
// unscramble, are nowhere in the server's memory, and it makes no core file.
TEST_F(ServerUnderAttack, NoPasswordInMemoryAndNoCoreFile) {
  if (geteuid() != 0) GTEST_SKIP() << "reading a process that is not dumpable takes root";
  Start({});
  const std::string password = "Qx7UniquePassword";
  const std::string login = LoginGet(kWeek, "Anna_B", password);
  const std::string upload = UploadGet(kWeek, "Anna_B", password, Record("Anna_B", 500));
  ASSERT_EQ(GameGet(port(), login).status, 200);
  ASSERT_EQ(GameGet(port(), upload).status, 200);
  ASSERT_EQ(GameGet(port(), login).status, 200);
  std::this_thread::sleep_for(milliseconds(300));  // the connections closed

  const std::string proc = "/proc/" + std::to_string(server_->pid());
  std::ifstream limits(proc + "/limits");
  std::string line;
  bool core_off = false;
  while (std::getline(limits, line)) {
    if (line.rfind("Max core file size", 0) == 0) {
      std::istringstream fields(line.substr(18));
      std::string soft, hard;
      fields >> soft >> hard;
      core_off = soft == "0" && hard == "0";
    }
  }
  EXPECT_TRUE(core_off);

  const std::vector<std::string> secrets = {
      password, login.substr(login.find("input=") + 6, 64),
      upload.substr(upload.find("Input=") + 6, 64)};
  // Mappings are read in pieces that overlap by a secret's length; huge reserved ones (such
  // as a sanitizer's shadow memory) hold nothing the server wrote.
  constexpr uint64_t kPiece = 8 << 20, kOverlap = 256, kHuge = 1ull << 30;
  std::ifstream maps(proc + "/maps");
  std::ifstream memory(proc + "/mem", std::ios::binary);
  ASSERT_TRUE(memory) << "can't read the server's memory";
  size_t scanned = 0;
  std::string bytes;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, perms;
    fields >> range >> perms;
    if (perms[0] != 'r' || line.find("[vvar]") != std::string::npos) continue;
    const uint64_t from = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
    const uint64_t to = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
    if (to - from > kHuge) continue;
    for (uint64_t at = from; at < to; at += kPiece) {
      bytes.resize(std::min(kPiece + kOverlap, to - at));
      memory.clear();
      memory.seekg(static_cast<std::streamoff>(at));
      if (!memory.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) break;
      scanned += bytes.size();
      for (const std::string& secret : secrets) {
        EXPECT_EQ(bytes.find(secret), std::string::npos) << secret << " in " << line;
      }
    }
  }
  EXPECT_GT(scanned, 1u << 20);
}

// SIGTERM with 40 idle sockets took 15.5 s; now the server stops within 2 s, and a request it
// has read (a registration, with its slow hash) is answered first.
// Whether the server's end of the connection from `client` holds no unread bytes, as the
// kernel's table of TCP sockets (/proc/net/tcp, rx_queue) says.
bool ServerHasReadAll(int port, int client) {
  sockaddr_in local{};
  socklen_t size = sizeof local;
  if (getsockname(client, reinterpret_cast<sockaddr*>(&local), &size) != 0) return false;
  const unsigned client_port = ntohs(local.sin_port);
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local_address, remote_address, state, queues;
    fields >> slot >> local_address >> remote_address >> state >> queues;
    const auto port_of = [](const std::string& a) { return std::stoul(a.substr(a.find(':') + 1), nullptr, 16); };
    if (port_of(local_address) == static_cast<unsigned>(port) && port_of(remote_address) == client_port)
      return std::stoul(queues.substr(queues.find(':') + 1), nullptr, 16) == 0;
  }
  return false;
}

TEST_F(ServerUnderAttack, StopsWithinTwoSecondsAnsweringWhatItRead) {
  Start({});
  std::vector<int> idle;
  for (int i = 0; i < 40; ++i) idle.push_back(Connect(port(), LoopbackAddress(1, i).c_str()));
  // A new account's login: a whole password hash, so the server is still at work on it when
  // told to stop, once it has read the request.
  const int player = Connect(port(), kPlayer);
  ASSERT_GE(player, 0);
  const std::string request = "GET /" + LoginGet(kWeek, "Anna_B", "pass word") +
                              " HTTP/1.0\nHost: 127.0.0.1\n\n";
  ASSERT_EQ(write(player, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  for (int i = 0; i < 500 && !ServerHasReadAll(port(), player); ++i)
    std::this_thread::sleep_for(milliseconds(2));
  const Clock::time_point start = Clock::now();
  const int status = server_->Kill(SIGTERM);
  const auto took = Clock::now() - start;
  std::string reply;
  char buffer[4096];
  for (ssize_t n; (n = read(player, buffer, sizeof buffer)) > 0;) reply.append(buffer, static_cast<size_t>(n));
  close(player);
  for (int fd : idle) close(fd);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_LT(took, std::chrono::seconds(2));
  EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
}

}  // namespace

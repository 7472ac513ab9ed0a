// The real vornic-scored on a loopback port, spoken to byte for byte as the game speaks: the
// three endpoints for new, returning and wrong accounts, the best-30 table read back by the
// game's record reader, a table of bad requests that change nothing, the rate limit, a
// restart on the same database and the start-ups it refuses, each with its reason.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "functions/score_keys.h"
#include "functions/text.h"
#include "server/net/http_head.h"
#include "server/testkit/game_client.h"
#include "server/testkit/server_process.h"
#include "state/app.h"
#include "temp_dir.h"

namespace {

using namespace scored::testkit;

constexpr int kWeek = kCatalogueNumber;

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can hold.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The timestamp is derived from the score, so two records with the same score are the same game
// apart from name and mode, and different scores are different games. Best[30] is set to 1 so that
// a test can see the Best values survive the trip through the table. Scores passed in are
// multiples of 50 unless a refusal is wanted.
Scores Record(const std::string& name, int64_t score, int mode = 0) {
  Scores r;
  r.Score = score;
  r.Name = name;
  r.Timestamp = 64612319400 + score;
  r.GameMode = mode;
  r.Best[30] = 1;
  return r;
}

// What the game makes of a table reply: the records of the pairs that count.
std::vector<Scores> GameTable(const std::string& body) {
  std::vector<Scores> out;
  // An error page stands for no table. Upper makes the search catch the tag in either case.
  if (Upper(body).find("<HEAD>") != std::string::npos) return out;
  for (int n = 1; n <= 30; ++n) {
    std::string fields = SplitText(body, "\n", 2 * n - 1);
    // A pair whose first line has no '|' is skipped, not taken as the end, so later pairs are
    // still read.
    if (fields.find('|') == std::string::npos) continue;
    // The table puts a line break where a single record has BestMarker, so the marker is put back
    // before parsing.
    out.push_back(*ParseRecord(fields + BestMarker + SplitText(body, "\n", 2 * n)));
  }
  return out;
}

// Every test gets its own directory and server process, so accounts and scores never carry over
// from one test to the next. A test that needs other options resets server_ and starts it again on
// the same directory.
class ServerEndpoints : public testing::Test {
 protected:
  void SetUp() override {
    // The message file must exist before the server starts, as start-up fails without it. It is
    // written with CR LF ends, while login replies are expected to carry bare line feeds and no
    // final line end.
    std::ofstream(dir_.File("motd.txt")) << "Welcome to the tables\r\nSecond line\r\n";
    Start();
  }
  // A list passed in replaces the default, so a caller that gives its own options no longer has
  // "--rate 0", which lets tests send bursts of requests. The message file is added in either
  // case.
  void Start(std::vector<std::string> extra = {"--rate", "0"}) {
    extra.insert(extra.end(), {"--motd", dir_.File("motd.txt")});
    std::string error;
    // The database path is the same on each call, which is what makes a second Start within a test
    // a restart on the existing data.
    server_ = ServerProcess::Start(dir_.File("scores.db"), extra, &error);
    ASSERT_TRUE(server_) << error;
  }
  Reply Get(const std::string& get) { return GameGet(server_->port(), get); }
  Reply Login(const std::string& name, const std::string& password) {
    return Get(LoginGet(kWeek, name, password));
  }
  // The name and password are those of the account; r.Name travels inside the record and may
  // differ from it.
  Reply Upload(const std::string& name, const std::string& password, const Scores& r) {
    return Get(UploadGet(kWeek, name, password, r));
  }

  // Declared before server_ and so destroyed after it: the process is gone before its directory
  // is.
  server_test::TempDir dir_;
  std::unique_ptr<ServerProcess> server_;
};

TEST_F(ServerEndpoints, LoginRegistersThenRecognisesTheAccount) {
  Reply first = Login("Anna_B", "pass word");
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, "Welcome!|Welcome to the tables\nSecond line|");
  Reply again = Login("Anna_B", "pass word");
  EXPECT_EQ(again.body, "Password Correct|Welcome to the tables\nSecond line|");
  // Read the way the game splits it: the second '|' part is the message, and its second line
  // follows the first line feed.
  EXPECT_EQ(SplitText(SplitText(again.body, "|", 2), "\n", 2), "Second line");
  // Each pair breaks one thing: a wrong password, a name of 3 characters, a password of 3, a
  // hyphen in the name, a name of 21 characters. All get the same reply, so a client cannot tell
  // which rule it broke.
  for (const auto& [name, password] : std::vector<std::pair<std::string, std::string>>{
           {"Anna_B", "pass wort"}, {"Ann", "pass word"}, {"Bobby", "abc"}, {"Bob-by", "abcd"},
           {"123456789012345678901", "abcd"}}) {
    Reply wrong = Login(name, password);
    EXPECT_EQ(wrong.status, 403) << name;
    EXPECT_EQ(wrong.body, "WRONG PASSWORD") << name;
  }
  // One slash, as a hand-made request would have it.
  std::string reply = Exchange(server_->port(),
                               "GET " + LoginGet(kWeek, "Anna_B", "pass word") + " HTTP/1.0\r\n\r\n");
  // rfind with position 0 matches at the start only, so this is a test for a prefix; the message
  // of the day after it is left out.
  EXPECT_EQ(GameBody(reply).rfind("Password Correct|", 0), 0u);
}

TEST_F(ServerEndpoints, UploadsMakeTheTableTheGameReads) {
  // Before the first upload there is no table, and the 404 page must contain <HEAD>, as that is
  // how GameTable tells it from a table.
  Reply none = Get(TableGet(kWeek, 2));
  EXPECT_EQ(none.status, 404);
  EXPECT_NE(none.body.find("<HEAD>"), std::string::npos);

  ASSERT_EQ(Login("Anna_B", "pass word").status, 200);
  ASSERT_EQ(Login("Cleo_C", "secret").status, 200);
  // Scores run from 100 to 3200, odd ones from Anna_B and even ones from Cleo_C. With room for 30,
  // uploads 31 and 32 push out 100 and 200, which leaves 300 as the lowest and Cleo_C's 3200 on
  // top.
  for (int i = 1; i <= 32; ++i) {
    const std::string name = i % 2 ? "Anna_B" : "Cleo_C";
    Reply r = Upload(name, i % 2 ? "pass word" : "secret", Record(name, 100 * i, 2));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "Score Saved");
  }
  // 150 is a valid score but below the 300 now in last place, so it is accepted with a different
  // reply and the table stays as it was.
  Reply low = Upload("Anna_B", "pass word", Record("Anna_B", 150, 2));
  EXPECT_EQ(low.body, "Score Saved (not in the top 30)");

  Reply table = Get(TableGet(kWeek, 2));
  EXPECT_EQ(table.status, 200);
  std::vector<Scores> records = GameTable(table.body);
  ASSERT_EQ(records.size(), 30u);
  EXPECT_EQ(records.front().Score, 3200);
  EXPECT_EQ(records.front().Name, "Cleo_C");
  EXPECT_EQ(records.back().Score, 300);
  EXPECT_EQ(records.back().Best[30], 1);
  EXPECT_EQ(records.back().GameMode, 2);
  // Each difficulty has its own table: the uploads above were all of mode 2, so mode 0 has no
  // records.
  EXPECT_EQ(GameTable(Get(TableGet(kWeek, 0)).body).size(), 0u);
}

TEST_F(ServerEndpoints, UploadNeedsTheAccountsPassword) {
  ASSERT_EQ(Login("Anna_B", "pass word").status, 200);
  Reply wrong = Upload("Anna_B", "guess", Record("Anna_B", 50));
  EXPECT_EQ(wrong.status, 403);
  EXPECT_EQ(wrong.body, "WRONG PASSWORD");
  // An upload under an unknown name is refused, unlike a login, which would register it.
  Reply unknown = Upload("Nobody", "pass word", Record("Nobody", 50));
  EXPECT_EQ(unknown.status, 403);
  // Still 404: neither refused upload has created a table.
  EXPECT_EQ(Get(TableGet(kWeek, 0)).status, 404);
  EXPECT_EQ(Login("Nobody", "anything").body.rfind("Welcome!", 0), 0u);  // upload registered no one
}

// The account, not the name typed after the game, decides whose score it is: a record
// carrying another player's name (or the default one) is ranked under the uploader's, and
// nobody can post under a name whose password they lack.
TEST_F(ServerEndpoints, AnUploadIsRankedUnderTheUploadersAccount) {
  ASSERT_EQ(Login("Anna_B", "pass word").status, 200);
  ASSERT_EQ(Login("Cleo_C", "secret").status, 200);
  EXPECT_EQ(Upload("Anna_B", "pass word", Record("Cleo_C", 900)).body, "Score Saved");
  EXPECT_EQ(Upload("Anna_B", "pass word", Record("Player", 800)).body, "Score Saved");
  EXPECT_EQ(Upload("Cleo_C", "secret", Record("Cleo_C", 700)).body, "Score Saved");
  // The same game sent again under yet another name is still kept once.
  EXPECT_EQ(Upload("Anna_B", "pass word", Record("Someone", 900)).body, "Score Saved");
  const std::vector<Scores> records = GameTable(Get(TableGet(kWeek, 0)).body);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].Name, "Anna_B");
  EXPECT_EQ(records[0].Score, 900);
  EXPECT_EQ(records[1].Name, "Anna_B");
  EXPECT_EQ(records[1].Score, 800);
  EXPECT_EQ(records[2].Name, "Cleo_C");
}

TEST_F(ServerEndpoints, NamesWithSqlHtmlAndShellCharactersComeBackLiterally) {
  // The name leaves out '|', which separates the fields of a record and would split it.
  const std::string name = "<b>$(id)%_=`x` ok";
  ASSERT_EQ(Login(name, "pass word").status, 200);
  ASSERT_EQ(Upload(name, "pass word", Record(name, 50)).status, 200);
  std::vector<Scores> records = GameTable(Get(TableGet(kWeek, 0)).body);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Name, name);
}

TEST_F(ServerEndpoints, BadRequestsGetOneLineAndChangeNothing) {
  ASSERT_EQ(Login("Anna_B", "pass word").status, 200);
  ASSERT_EQ(Upload("Anna_B", "pass word", Record("Anna_B", 50)).status, 200);
  // The raw reply, head included, is kept for a byte-for-byte comparison after the bad requests.
  // One record is stored first so that there is a table to compare.
  const std::string table_before = Get(TableGet(kWeek, 0)).raw;

  // A valid record that scores more than the stored 50, so a bad request built from it that
  // slipped through would show up in the table.
  const std::string good = UploadRecordText(Record("Anna_B", 100));
  const std::string hex = UploadInput("Anna_B", "pass word", good);
  std::string flipped = hex;
  // The digit is swapped for another hex digit, so the input keeps its length and stays valid hex;
  // only what it decodes to is damaged.
  flipped[20] = flipped[20] == '0' ? '1' : '0';
  // Drops the first field with its '|'. The rest is then encoded properly, so only the number of
  // fields is wrong.
  const std::string seven_fields = good.substr(good.find('|') + 1);
  const std::string scores = "/quorbit/scores.php?Week=117&Input=";
  // Builds an upload that is correct except for what change does to the record. As it takes a
  // plain function pointer, the lambdas passed to it cannot capture anything.
  auto changed = [](void (*change)(Scores&)) {
    Scores r = Record("Anna_B", 100);
    change(r);
    return UploadGet(kWeek, "Anna_B", "pass word", r);
  };
  const struct {
    const char* what;
    std::string get;
  } cases[] = {
      {"odd hex", scores + hex.substr(1)},
      {"lower-case hex", scores + Lower(hex)},
      {"not hex", scores + hex.substr(2) + "ZZ"},
      {"changed digit", scores + flipped},
      {"outer key wrong", scores + Scramble("Anna_B|" + Scramble("Anna_B|pass word", RegKey) +
                                            "|" + good, RegKey)},
      {"block key wrong", scores + Scramble("Anna_B|" + Scramble("Anna_B|pass word") + "|" + good)},
      {"short fields", scores + UploadInput("Anna_B", "pass word", seven_fields)},
      {"difficulty 3", UploadGet(kWeek, "Anna_B", "pass word", Record("Anna_B", 100, 3))},
      // A game scores in steps of 50 and in 32 bits, and writes level and flags 0 only.
      {"score off the steps", changed([](Scores& r) { r.Score = 125; })},
      {"score past 32 bits", changed([](Scores& r) { r.Score = 2147483650; })},
      {"score of 64 bits", changed([](Scores& r) { r.Score = INT64_MAX; })},
      {"level 1", changed([](Scores& r) { r.Level = 1; })},
      {"flags 1", changed([](Scores& r) { r.GameFlags = 1; })},
      {"table of a level", TableGet(kWeek, 100)},
      {"table past the difficulties", TableGet(kWeek, 3)},
      {"another week", "/quorbit/scores.php?Week=118&Input=" + hex},
      {"no week", "/quorbit/scores.php?Input=" + hex},
      {"two weeks", "/quorbit/scores.php?Week=117&Week=118&Input=" + hex},
      {"login parameter names", "/quorbit/scores.php?week=117&input=" + hex},
      {"login of another week", "/quorbit/login.php?week=118&input=" + LoginInput("Anna_B", "pass word")},
      {"login with an upload", "/quorbit/login.php?week=117&input=" + hex},
      {"forbidden character", LoginGet(kWeek, "Anna-B", "pass word")},
      {"1 MB input", "/quorbit/login.php?week=117&input=" + std::string(1 << 20, 'A')},
      {"table of another week", TableGet(118, 0)},
      {"table key with leading zero", "/quorbit/tables/117/00.txt"},
      {"table key too large", "/quorbit/tables/117/99999999999.txt"},
      {"unknown path", "/quorbit/admin.php"},
      {"path outside", "/../../etc/passwd"},
  };
  for (const auto& c : cases) {
    Reply r = Get(c.get);
    if (r.status == 0) {
      // Only the oversized request may be cut off instead of answered.
      EXPECT_GT(c.get.size(), scored::kMaxHeadBytes) << c.what;
    } else {
      // A bad request must be answered as the client's error; a 5xx would mean that it had upset
      // the server.
      EXPECT_GE(r.status, 400) << c.what;
      EXPECT_LT(r.status, 500) << c.what;
      EXPECT_FALSE(r.body.empty()) << c.what;
      EXPECT_EQ(r.body.find('\n'), std::string::npos) << c.what;
    }
  }
  EXPECT_EQ(Get(TableGet(kWeek, 0)).raw, table_before);
  EXPECT_EQ(Get(TableGet(kWeek, 1000)).status, 404);
  EXPECT_EQ(Login("Anna-B", "anything").status, 403);
  // Raw bytes that are no request at all, and one that never ends its head.
  for (const std::string& raw : {std::string("\n\n"), std::string("HELLO\n\n"),
                                 std::string("GET /quorbit/tables/117/0.txt HTTP/1.0\n"
                                             "Host: a\nHost: b\n\n"),
                                 std::string("GET ") + std::string(9000, '/') + " HTTP/1.0\n\n",
                                 std::string("POST /quorbit/login.php HTTP/1.0\nContent-Length: "
                                             "100000\n\n") + std::string(100000, 'x')}) {
    std::string reply = Exchange(server_->port(), raw);
    // An empty reply is accepted, as the server may close the connection on such input without
    // answering; if it does answer, the status must be 4xx.
    if (!reply.empty()) {
      EXPECT_EQ(reply.rfind("HTTP/1.1 4", 0), 0u) << reply;
    }
  }
  // HTTP/1.1 names its host; HTTP/1.0, as the game speaks it, need not.
  const std::string table = "GET /quorbit/tables/117/0.txt ";
  EXPECT_EQ(Exchange(server_->port(), table + "HTTP/1.1\r\n\r\n").rfind("HTTP/1.1 400 ", 0), 0u);
  EXPECT_EQ(Exchange(server_->port(), table + "HTTP/1.1\r\nHost: x\r\n\r\n").rfind("HTTP/1.1 200 ", 0),
            0u);
  EXPECT_EQ(Exchange(server_->port(), table + "HTTP/1.0\n\n").rfind("HTTP/1.1 200 ", 0), 0u);
  EXPECT_EQ(Exchange(server_->port(), table + "HTTP/2.0\n\n").rfind("HTTP/1.1 505 ", 0), 0u);
  EXPECT_EQ(Login("Anna_B", "pass word").status, 200);  // still serving
}

TEST_F(ServerEndpoints, TooManyRequestsFromOneAddress) {
  // The old process has to go first: assigning to server_ inside Start would end it only after the
  // new one was up on the same database.
  server_.reset();
  Start({"--rate", "2"});
  int limited = 0;
  for (int i = 0; i < 10; ++i) {
    Reply r = Get(TableGet(kWeek, 0));
    if (r.status == 429) {
      ++limited;
      EXPECT_EQ(r.body, "too many requests");
    }
  }
  // Ten requests are sent back to back. The bound is loose because the number let through depends
  // on how long the loop takes; the others get 404, as no score has been uploaded.
  EXPECT_GE(limited, 5);
}

// Past its cap of open connections an address gets a 503 reply at once, not silence: several
// players behind one router see "busy", not "unreachable". The connections it holds send
// nothing and hold no worker: another player is served at once.
TEST_F(ServerEndpoints, ConnectionsOverTheCapOfOneAddressGetABusyReply) {
  server_.reset();
  // The high rate keeps 429 replies out of the way, and two threads are fewer than the connections
  // held, so a server that gave each one a worker would have none left for the other player.
  Start({"--rate", "1000", "--threads", "2"});
  std::vector<int> idle;
  for (int i = 0; i < 12; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(server_->port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel completes the handshake, so connections over the cap succeed here too and learn
    // of their refusal only from the reply.
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    idle.push_back(fd);
  }
  // Gives the server time to accept all twelve and answer those over the cap, since the reads
  // below do not wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int busy = 0;
  for (int fd : idle) {
    // The buffer is zeroed and one byte is held back from recv, so the text always ends in a null.
    char reply[64] = "";
    if (recv(fd, reply, sizeof reply - 1, MSG_DONTWAIT) > 0 &&
        std::string(reply).rfind("HTTP/1.1 503", 0) == 0) {
      ++busy;
    }
  }
  // Eight of the twelve are held open in silence, and the other four are told that the server is
  // busy.
  EXPECT_EQ(busy, 4);
  const auto start = std::chrono::steady_clock::now();
  // Sent from a second loopback address, which has its own count of connections. The extra slash
  // gives the doubled one the game sends, and 404 is the proper answer, as this database has no
  // scores.
  std::string reply = Exchange(server_->port(), "GET /" + TableGet(kWeek, 0) + " HTTP/1.0\n\n",
                               "127.0.0.2");
  EXPECT_EQ(reply.rfind("HTTP/1.1 404", 0), 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  // Closed only now, because the eight must still be held while the other player is served.
  for (int fd : idle) close(fd);
}

TEST_F(ServerEndpoints, RestartKeepsAccountsAndTables) {
  ASSERT_EQ(Login("Anna_B", "pass word").status, 200);
  ASSERT_EQ(Upload("Anna_B", "pass word", Record("Anna_B", 4350)).status, 200);
  server_.reset();
  Start();
  // "Password Correct" and not "Welcome!" shows that the account was read back from the database,
  // not registered anew.
  EXPECT_EQ(Login("Anna_B", "pass word").body.rfind("Password Correct", 0), 0u);
  EXPECT_EQ(Login("Anna_B", "other").status, 403);
  ASSERT_EQ(GameTable(Get(TableGet(kWeek, 0)).body).size(), 1u);
}

// A start-up the server refuses exits 1 saying what failed and why, in the words of the call
// that failed: the address lookup's, bind's, SQLite's or the file's.
TEST_F(ServerEndpoints, StartUpRefusalsSayWhy) {
  std::ofstream(dir_.File("long_motd.txt")) << std::string(20, '\n') << "line 21\n";
  const std::string taken = std::to_string(server_->port());
  const std::string db = dir_.File("other.db"), no_db = dir_.File("no_folder/scores.db");
  const struct {
    const char* what;
    std::string db;
    std::vector<std::string> extra;
    std::string said;
  } cases[] = {
      {"a port another server listens on", db, {"--port", taken},
       "can't listen on 127.0.0.1 port " + taken + ": " + std::strerror(EADDRINUSE)},
      {"an address of no interface here", db, {"--listen", "192.0.2.1"},
       std::string("can't listen on 192.0.2.1 port 0: ") + std::strerror(EADDRNOTAVAIL)},
      {"an address the lookup refuses", db, {"--listen", "::1%nosuchzone"},
       std::string("can't listen on ::1%nosuchzone port 0: ") + gai_strerror(EAI_NONAME)},
      {"a database in a folder that is not there", no_db, {},
       no_db + ": " + sqlite3_errstr(SQLITE_CANTOPEN)},
      {"a message of the day that is not there", db, {"--motd", dir_.File("none.txt")},
       dir_.File("none.txt") + ": can't be read: " + std::strerror(ENOENT)},
      {"a message of the day too long", db, {"--motd", dir_.File("long_motd.txt")},
       dir_.File("long_motd.txt") + ": more than 19 lines"},
  };
  for (const auto& c : cases) {
    const ServerProcess::Refusal refusal = ServerProcess::StartRefused(c.db, c.extra);
    EXPECT_FALSE(refusal.started) << c.what;
    EXPECT_EQ(refusal.exit_code, 1) << c.what;
    EXPECT_EQ(refusal.error, "vornic-scored: " + c.said + "\n") << c.what;
  }
  // The server that held the port serves on.
  EXPECT_EQ(Login("Anna_B", "pass word").status, 200);
}

}  // namespace

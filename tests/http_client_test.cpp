// The score client against scripted servers on the loopback address: the bytes of each
// request, the reply's lines and body, the account cleaning, and servers that never answer,
// flood, close at once, trickle or refuse: every call comes back within its limit.
#include "functions/http_client.h"

#include <gtest/gtest.h>

#include <chrono>

#include "functions/account.h"
#include "functions/server_calls.h"
#include "functions/setup_file.h"
#include "platform/network.h"
#include "state/app.h"
#include "state/debug_log.h"
#include "support/fixture.h"
#include "support/script_server.h"

namespace {

using testing_support::ScriptServer;

class ScoreClient : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    SetRegName("Tess");
    SetRegPass("secret");
  }
  void TearDown() override {
    EXPECT_EQ(platform::TcpOpenCount(), 0);  // nothing is ever left open
    HeadlessTest::TearDown();
  }
};

// A port nothing listens on: a server bound and closed again.
int RefusedPort() {
  int port = 0;
  { port = ScriptServer().port(); }
  return port;
}

std::string Header(const std::string& host) {
  return " HTTP/1.0\nHost: " + host + "\nUser-Agent: TrellThttp/1.0\n";
}

TEST_F(ScoreClient, EachOperationSendsExactlyItsRequest) {
  ScriptServer server;
  SetScoreServer(server.address());
  const std::string h = Header(server.address());
  ServerSend2("0A1B");
  ServerSend("C2D3");
  ServerGet(1);
  ServerGet(-1001);
  ServerGetDaily(20270103);
  ServerGetDailyLeader(20270103);
  const std::string week = std::to_string(kCatalogueNumber);
  const std::vector<std::string> expected = {
      "GET //quorbit/login.php?week=" + week + "&input=0A1B" + h + "\n\r\n",
      "GET //quorbit/scores.php?Week=" + week + "&Input=C2D3" + h + "\n\r\n",
      "GET //quorbit/tables/" + week + "/1.txt" + h + "\n\r\n",
      "GET //quorbit/tables/" + week + "/-1001.txt" + h + "\n\r\n",
      "GET //quorbit/daily/20270103.txt" + h + "\n\r\n",
      "GET //quorbit/daily/20270103/leader.rpl" + h + "\n\r\n",
  };
  EXPECT_EQ(server.Requests(), expected);
}

TEST_F(ScoreClient, PostSendsTheEncodedFormAfterItsHeaders) {
  ScriptServer server;
  server.Answer("/form", "HTTP/1.0 200 OK\r\n\r\ndone");
  Thttp http;
  ASSERT_EQ(http.Open(server.address(), 1), 1);
  EXPECT_EQ(http.Post("form", {"a b", "c"}, {"x&y", "1"}), "HTTP/1.0 200 OK\n\ndone");
  EXPECT_EQ(http.sock, 0);  // autoClose
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0],
            "POST /form" + Header(server.address()) +
                "Content-Length: 15\nContent-Type: application/x-www-form-urlencoded\n\n"
                "a%20b=x%26y&c=1\r\n");
}

TEST_F(ScoreClient, GetJoinsTheReplyLinesWithLineFeeds) {
  struct Case {
    std::string raw, joined;
  } cases[] = {
      {"", ""},
      {"\n", ""},
      {"a\r\nb\r\n", "a\nb"},
      {"a\nb", "a\nb"},  // a last line without its line end
      {"a\r\n\r\nb", "a\n\nb"},
      {std::string("a\0b\n", 4), "a\nb"},  // a zero byte ends a line
      {"a\rb\n\r", "ab\n"},                // carriage returns dropped, even alone on a line
  };
  for (const Case& c : cases) {
    ScriptServer server;
    server.Answer("GET", c.raw);
    Thttp http;
    ASSERT_EQ(http.Open(server.address(), 0), 1);
    EXPECT_EQ(http.Get("x"), c.joined) << testing::PrintToString(c.raw);
    EXPECT_EQ(http.Close(), 0);
  }
}

TEST_F(ScoreClient, TheBodyLiesBetweenTheFirstTwoEmptyLines) {
  struct Case {
    std::string raw, body;
  } cases[] = {
      {"HTTP/1.0 200 OK\r\nServer: x\r\n\r\nWelcome!\r\n", "Welcome!"},
      {"HTTP/1.0 200 OK\r\n\r\nline 1\r\nline 2\r\n\r\ncut off\r\n", "line 1\nline 2"},
      {"H\n\nA\n\nB\n\nC", "AC"},           // a third empty line starts collecting again
      {"HTTP/1.0 200 OK\r\nX: y\r\n", ""},  // no empty line: no body
      {"", ""},
  };
  for (const Case& c : cases) {
    ScriptServer server;
    server.Answer("tables", c.raw);
    SetScoreServer(server.address());
    EXPECT_EQ(ServerGet(0), c.body) << testing::PrintToString(c.raw);
  }
}

// The leader's replay comes as bytes: line ends, carriage returns and zero bytes in it are
// kept; a body shorter than its Content-Length says is cut and none at all, a longer one ends
// where it says; anything but a 2xx answer gives none.
TEST_F(ScoreClient, TheLeadersReplayIsTheBodysBytesAsTheyCame) {
  static const char kBytes[] = "VRPL\n\n\r\n\0\x01\xff end";
  const std::string bytes(kBytes, sizeof kBytes - 1);
  struct Case {
    const char* what;
    std::string raw, body;
  } cases[] = {
      {"CR LF head", "HTTP/1.1 200 OK\r\nContent-Length: 15\r\n\r\n" + bytes, bytes},
      {"LF head", "HTTP/1.0 200 OK\n\n" + bytes, bytes},
      {"no length", "HTTP/1.1 200 OK\r\nContent-Type: x\r\n\r\n" + bytes, bytes},
      {"length in any case", "HTTP/1.1 200 OK\r\ncontent-LENGTH:  5\r\n\r\n" + bytes, "VRPL\n"},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 16\r\n\r\n" + bytes, ""},
      {"a length past any reply",
       "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999\r\n\r\n" + bytes, ""},
      {"no head's end", "HTTP/1.1 200 OK\r\nContent-Length: 15\r\n", ""},
      {"none yet", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", ""},
      {"no status line", "\r\n\r\n" + bytes, ""},
  };
  for (const Case& c : cases) {
    ScriptServer server;
    server.Answer("leader.rpl", c.raw);
    SetScoreServer(server.address());
    EXPECT_EQ(ServerGetDailyLeader(20270103), c.body) << c.what;
  }
}

TEST_F(ScoreClient, AccountFieldsAreCleanedEvenWhenNothingConnects) {
  SetScoreServer("127.0.0.1:" + std::to_string(RefusedPort()));
  for (auto call : {+[] { ServerSend2("00"); }, +[] { ServerSend("00"); }, +[] { ServerGet(0); }}) {
    SetRegName("a-b+c");
    SetRegPass("p:w;d*\"'&?{}[]~#\\/");
    call();
    EXPECT_EQ(Account.RegName, "a_b_c");
    EXPECT_EQ(Account.RegPass, "p_w_d" + std::string(13, '_'));
  }
}

TEST_F(ScoreClient, AShortAccountIsRefusedWithoutAnyConnection) {
  ScriptServer server;
  SetScoreServer(server.address());
  struct Case {
    std::string name, pass;
  } cases[] = {{"Tes", "secret"}, {"Tess", "abc"}, {"", ""}};
  for (const Case& c : cases) {
    SetRegName(c.name);
    SetRegPass(c.pass);
    EXPECT_EQ(ServerSend2("00"), "WRONG PASSWORD");
    EXPECT_EQ(ServerSend("00"), "WRONG PASSWORD");
  }
  ServerGet(0);  // the table needs no account
  EXPECT_EQ(server.Accepted(), 1);
  EXPECT_EQ(server.Count("tables"), 1);
}

TEST_F(ScoreClient, UrlEncodingAndDecoding) {
  EXPECT_EQ(Thttp::UrlEncode("a b&c"), "a%20b%26c");
  EXPECT_EQ(Thttp::UrlEncode("Az09+-._~\xff"), "Az09+-._%7E%FF");
  EXPECT_EQ(Thttp::UrlDecode("a%20b%26c"), "a b&c");
  struct Case {
    std::string in, out;
  } kept[] = {
      {"50%", "50%"}, {"%2", "%2"}, {"%2g", "%2g"}, {"%2f", "%2f"},  // lower case stays
      {"%%41", "%A"}, {"+", "+"},   {"%4", "%4"},   {"%FF", "\xff"},
  };
  for (const Case& c : kept) EXPECT_EQ(Thttp::UrlDecode(c.in), c.out) << c.in;
}

TEST_F(ScoreClient, ServerAddresses) {
  struct Case {
    std::string text;
    bool ok;
    std::string host;
    int port;
  } cases[] = {
      {"scores.example.org", true, "scores.example.org", 80},
      {"127.0.0.1:8080", true, "127.0.0.1", 8080},
      {"[::1]:81", true, "::1", 81},
      {"[::1]", true, "::1", 80},
      {"host:65535", true, "host", 65535},
      {"", false, "", 0},
      {"host:", false, "", 0},
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:80x", false, "", 0},
      {"ho st", false, "", 0},
      {"host/path", false, "", 0},
      {"user@host", false, "", 0},
      {"host\r\nX: y", false, "", 0},
      {"[::1", false, "", 0},
      {std::string(254, 'a'), false, "", 0},
  };
  for (const Case& c : cases) {
    std::string host;
    int port = 0;
    EXPECT_EQ(ParseServerAddress(c.text, host, port), c.ok) << c.text;
    EXPECT_EQ(host, c.host) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
}

TEST_F(ScoreClient, AFailedOpenLeavesNothingOpen) {
  Thttp http;
  EXPECT_EQ(http.Open("127.0.0.1:" + std::to_string(RefusedPort()), 0), 0);
  EXPECT_EQ(http.Open("not a host", 0), 0);
  // A name that no resolver knows: looked up on the helper thread, given up within the limit.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(http.Open("no-such-host.invalid", 0), 0);
  EXPECT_LE(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(platform::kConnectLimitMs + 1000));
  EXPECT_EQ(http.sock, 0);
  EXPECT_EQ(http.Get("x"), "");
}

// Hostile and broken servers: the call returns within the request limit (with room for a
// loaded machine), with an empty or cut reply.
TEST_F(ScoreClient, HostileServersCostAtMostTheRequestLimit) {
  using Mode = ScriptServer::Mode;
  const std::string table = "1|A|0|0|0|0|0|0\n1|2\n";
  struct Case {
    const char* what;
    Mode mode;
    std::string reply;
    size_t min_size, max_size;  // of the joined reply
  } cases[] = {
      {"never answers", Mode::kSilent, "", 0, 0},
      {"sends 10 MB", Mode::kFlood, "", platform::kMaxReplyBytes - 100, platform::kMaxReplyBytes},
      {"closes at once", Mode::kCloseAtOnce, "", 0, 0},
      {"1-byte pieces", Mode::kTrickle, ScriptServer::Ok(table), 61, 61},
  };
  for (const Case& c : cases) {
    ScriptServer server(c.mode);
    server.Answer("GET", c.reply);
    const auto start = std::chrono::steady_clock::now();
    Thttp http;
    std::string reply;
    if (http.Open(server.address(), 1) == 1) reply = http.Get("x");
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    EXPECT_LE(ms, platform::kRequestLimitMs + 1000) << c.what;
    EXPECT_GE(reply.size(), c.min_size) << c.what;
    EXPECT_LE(reply.size(), c.max_size) << c.what;
  }
  // The trickled reply arrives whole.
  ScriptServer trickle(Mode::kTrickle);
  trickle.Answer("tables", ScriptServer::Ok(table));
  SetScoreServer(trickle.address());
  EXPECT_EQ(ServerGet(0), table.substr(0, table.size() - 1));
}

TEST_F(ScoreClient, ARefusedPortOrAnUnknownServerGivesAnEmptyReplyAtOnce) {
  for (const std::string& server : {"127.0.0.1:" + std::to_string(RefusedPort()), std::string()}) {
    SetScoreServer(server);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ServerSend2("00"), "");
    EXPECT_EQ(ServerGet(0), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  }
}

}  // namespace

namespace {

using testing_support::ReadText;

// Every way a request can fall short keeps its own reason, for the panel (reached or not)
// and for the debug log, which names the server and the request but never the account.
TEST_F(ScoreClient, ARequestThatFallsShortSaysWhichServerAndWhy) {
  using Mode = ScriptServer::Mode;
  OpenDebugLog();
  struct Case {
    const char* what;
    Mode mode;  // of a scripted server; unused when `address` is given
    std::string address;
    bool reached;
    std::string reason;  // the start of it ("" for any)
  } cases[] = {
      {"nothing listens", Mode::kReply, "127.0.0.1:" + std::to_string(RefusedPort()), false,
       "connection refused"},
      {"no such host", Mode::kReply, "no-such-host.invalid:80", false, "lookup "},
      {"never answers", Mode::kSilent, "", true, "no reply: timed out after 3 s"},
      {"floods", Mode::kFlood, "", true, "reply cut at 64 KiB"},
      {"answers nothing", Mode::kReply, "", true, "closed without a reply"},
      {"closes unread", Mode::kCloseAtOnce, "", true, ""},  // a reset or a bare close
  };
  for (const Case& c : cases) {
    ScriptServer server(c.mode);
    SetScoreServer(c.address.empty() ? server.address() : c.address);
    ServerSend2("0A1B");
    EXPECT_EQ(LastServerCall().reached, c.reached) << c.what;
    EXPECT_FALSE(LastServerCall().failure.empty()) << c.what;
    EXPECT_EQ(LastServerCall().failure.rfind(c.reason, 0), 0u)
        << c.what << ": " << LastServerCall().failure;
    EXPECT_EQ(LastServerCall().status, 0) << c.what;
    EXPECT_FALSE(ServerAcknowledged()) << c.what;
    const std::string line = "Score server " + ScoreServer() +
                             " (login): " + (c.reached ? "" : "not reached, ") +
                             LastServerCall().failure;
    EXPECT_NE(ReadText("Debug.txt").find(line), std::string::npos) << c.what;
  }
  EXPECT_EQ(ReadText("Debug.txt").find("0A1B"), std::string::npos);  // the message stays out
}

TEST_F(ScoreClient, AWholeReplyKeepsItsStatusAndIsNotLogged) {
  OpenDebugLog();
  struct Case {
    std::string raw;
    int status;
    bool acknowledged;
  } cases[] = {
      {ScriptServer::Ok("Score Saved"), 200, true},
      {"HTTP/1.1 204 No Content\r\n\r\n", 204, true},
      {"HTTP/1.1 400 Bad Request\r\n\r\nbad score", 400, false},
      {"HTTP/1.0 403\r\n\r\nWRONG PASSWORD", 403, false},
      {"Score Saved", 0, false},  // no status line
  };
  for (const Case& c : cases) {
    ScriptServer server(ScriptServer::Mode::kTrickle);
    server.Answer("scores.php", c.raw);
    SetScoreServer(server.address());
    ServerSend("0A1B");
    EXPECT_TRUE(LastServerCall().reached) << c.raw;
    EXPECT_EQ(LastServerCall().failure, "") << c.raw;
    EXPECT_EQ(LastServerCall().status, c.status) << c.raw;
    EXPECT_EQ(ServerAcknowledged(), c.acknowledged) << c.raw;
  }
  EXPECT_EQ(ReadText("Debug.txt"), "");
  // A too-short account is refused before any request: nothing reached, nothing failed.
  SetRegName("Tes");
  ServerSend2("00");
  EXPECT_FALSE(LastServerCall().reached);
  EXPECT_EQ(LastServerCall().failure, "");
}

TEST_F(ScoreClient, StatusLines) {
  struct Case {
    std::string reply;
    int status;
  } cases[] = {
      {"HTTP/1.0 200 OK\nX: y", 200}, {"HTTP/1.1 404", 404},
      {"HTTP/1.1 429 Too", 429},      {"HTTP/1.0 200OK", 0},
      {"HTTP/1.0 20 OK", 0},          {"HTTP/2.0 200 OK", 0},
      {"HTTP/1.x 200 OK", 0},         {"http/1.0 200 OK", 0},
      {"HTTP/1.0  200 OK", 0},        {"", 0},
      {"HTTP/1.0 2a0 OK", 0},         {"Welcome!|", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplyStatus(c.reply), c.status) << c.reply;
}

}  // namespace

// The server's reading of request heads, as the game and other clients send them, and the
// key the per-address limits count a client under.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include "server/net/address_keys.h"
#include "server/net/http_head.h"

namespace {

using scored::HeadEnd;
using scored::ReadHead;
using scored::RequestHead;

TEST(ServerHead, EndFoundWithEitherLineEndAndAcrossPieces) {
  // The game's own bytes: bare line feeds, and a stray CR LF after the empty line.
  const std::string game = "GET //quorbit/tables/117/0.txt HTTP/1.0\nHost: 127.0.0.1\n"
                           "User-Agent: TrellThttp/1.0\n\n\r\n";
  EXPECT_EQ(HeadEnd(game), game.size() - 2);
  const std::string crlf = "GET / HTTP/1.1\r\nHost: a\r\n\r\nrest";
  EXPECT_EQ(HeadEnd(crlf), crlf.size() - 4);
  EXPECT_EQ(HeadEnd("GET / HTTP/1.0\r\nHost: a\r\n"), 0u);
  EXPECT_EQ(HeadEnd("GET / HTTP/1.0\n"), 0u);
  // Fed one byte at a time, continuing where the last scan could not end.
  for (const std::string& whole : {game, crlf}) {
    size_t from = 0, end = 0;
    for (size_t n = 1; n <= whole.size() && end == 0; ++n) {
      const std::string_view part(whole.data(), n);
      end = HeadEnd(part, from);
      from = scored::HeadScanFrom(part);
    }
    EXPECT_EQ(end, HeadEnd(whole)) << whole;
  }
}

TEST(ServerHead, RequestLineAndHeaders) {
  RequestHead h;
  ASSERT_EQ(ReadHead("GET //quorbit/login.php?week=117&input=AB HTTP/1.0\nHost: x\n\n", &h), 0);
  EXPECT_EQ(h.path, "//quorbit/login.php");
  EXPECT_EQ(h.query, "week=117&input=AB");
  EXPECT_EQ(h.version, "HTTP/1.0");
  ASSERT_EQ(ReadHead("GET /a HTTP/1.1\r\nhOST: x\r\nRange: bytes=0-1,2-3\r\n\r\n", &h), 0);
  EXPECT_EQ(h.query, "");
  const struct {
    const char* head;
    int status;
  } cases[] = {
      {"GET /a HTTP/1.0\n\n", 0},
      {"GET /a HTTP/1.1\n\n", 400},                       // HTTP/1.1 names its host
      {"GET /a HTTP/1.1\nHost: a\nHost: b\n\n", 400},     // once
      {"GET /a HTTP/1.0\nHost: a\nHost: b\n\n", 400},
      {"POST /a HTTP/1.0\n\n", 411},                     // a POST needs its length
      {"PUT /a HTTP/1.0\nContent-Length: 1\n\n", 405},
      {"POST /a HTTP/1.0\nContent-Length: 12\n\n", 0},
      {"POST /a HTTP/1.0\ncontent-length:  0 \n\n", 0},
      {"POST /a HTTP/1.0\nContent-Length: 163840\n\n", 0},   // kMaxBodyBytes
      {"POST /a HTTP/1.0\nContent-Length: 163841\n\n", 413},
      {"POST /a HTTP/1.0\nContent-Length: 99999999999\n\n", 400},
      {"POST /a HTTP/1.0\nContent-Length: -1\n\n", 400},
      {"POST /a HTTP/1.0\nContent-Length: 0x10\n\n", 400},
      {"POST /a HTTP/1.0\nContent-Length: 1\nContent-Length: 1\n\n", 400},
      {"POST /a HTTP/1.0\nContent-Length: 1\nTransfer-Encoding: chunked\n\n", 400},
      {"GET /a HTTP/1.0\nContent-Length: 5\n\n", 0},    // a GET's body is not read
      {"GET /a HTTP/2.0\n\n", 505},
      {"GET /a FTP/1.0\n\n", 400},
      {"GET a HTTP/1.0\n\n", 400},                        // no leading slash
      {"GET  /a HTTP/1.0\n\n", 400},                      // two spaces
      {"GET /a HTTP/1.0 \n\n", 400},
      {"GET /a\n\n", 400},
      {"\n\n", 400},
      {"GET /a b HTTP/1.0\n\n", 400},
      {"GET /a\x01 HTTP/1.0\n\n", 400},
      {"GET /a HTTP/1.0\nNo colon\n\n", 400},
      {"GET /a HTTP/1.0\nName : v\n\n", 400},
      {"GET /a HTTP/1.0\nA: b\n folded\n\n", 400},
      {"GET /a HTTP/1.0\nA: b\x01\n\n", 400},
      {"GET /a HTTP/1.0\nA: caf\xc3\xa9\n\n", 0},
      {"GET /a HTTP/1.0\nA: b\n", 400},                   // never ended
  };
  for (const auto& c : cases) EXPECT_EQ(ReadHead(c.head, &h), c.status) << c.head;
}

TEST(ServerHead, QueryValues) {
  EXPECT_EQ(scored::QueryValue("week=117&input=AB", "input"), "AB");
  EXPECT_EQ(scored::QueryValue("week=117&input=", "input"), "");
  EXPECT_EQ(scored::QueryValue("week=117&input", "input"), "");
  EXPECT_FALSE(scored::QueryValue("week=117", "input"));
  EXPECT_FALSE(scored::QueryValue("Input=AB", "input"));
  EXPECT_FALSE(scored::QueryValue("input=AB&input=AB", "input"));  // given twice
  EXPECT_FALSE(scored::QueryValue("", "input"));
}

TEST(ServerHead, ReplyIsWholeWithItsLength) {
  EXPECT_EQ(scored::HttpReply(404, "text/html", "<HTML></HTML>"),
            "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 13\r\n"
            "Connection: close\r\n\r\n<HTML></HTML>");
}

// The forms proxies write an X-Forwarded-For entry in; the address is then read as any other.
TEST(ServerHead, ForwardedForEntries) {
  const struct {
    const char* entry;
    const char* host;  // nullptr: no address can be read
  } cases[] = {
      {"192.0.2.1", "192.0.2.1"},
      {"192.0.2.1:5000", "192.0.2.1"},
      {"2001:db8::1", "2001:db8::1"},
      {"[2001:db8::1]", "2001:db8::1"},
      {"[2001:db8::1]:5000", "2001:db8::1"},
      {"\"[2001:db8::1]:5000\"", "2001:db8::1"},
      {"fe80::1%eth0", "fe80::1"},
      {"[fe80::1%25eth0]:80", "fe80::1"},
      {"unknown", "unknown"},  // no address: the server's reading of it then fails
      {"", nullptr},
      {"[2001:db8::1", nullptr},
      {"[2001:db8::1]x", nullptr},
      {"[2001:db8::1]:", nullptr},
      {"[]", nullptr},
      {"%eth0", nullptr},
  };
  for (const auto& c : cases) {
    std::optional<std::string_view> host = scored::ForwardedHost(c.entry);
    if (c.host) {
      EXPECT_EQ(host, std::optional<std::string_view>(c.host)) << c.entry;
    } else {
      EXPECT_FALSE(host) << c.entry << " gave " << *host;
    }
  }
  RequestHead h;
  ASSERT_EQ(ReadHead("GET /a HTTP/1.0\nX-Forwarded-For: 1.1.1.1\nx-forwarded-for: 2.2.2.2, 3.3.3.3\n\n", &h), 0);
  EXPECT_EQ(h.forwarded_for, "3.3.3.3");
  EXPECT_EQ(h.forwarded_for_lines, 2);
}

// IPv4 by address; IPv6 by /64, as one client usually holds a whole /64.
TEST(ServerAddressKey, IPv4ByAddressIPv6ByPrefix) {
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.2", &v4.sin_addr);
  EXPECT_EQ(scored::AddressKey(reinterpret_cast<sockaddr*>(&v4)), "127.0.0.2");
  auto v6 = [](const char* text) {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    inet_pton(AF_INET6, text, &a.sin6_addr);
    return scored::AddressKey(reinterpret_cast<sockaddr*>(&a));
  };
  EXPECT_EQ(v6("2001:db8:1:2::1"), "2001:db8:1:2::/64");
  EXPECT_EQ(v6("2001:db8:1:2:ffff:1:2:3"), "2001:db8:1:2::/64");
  EXPECT_NE(v6("2001:db8:1:3::1"), v6("2001:db8:1:2::1"));
  EXPECT_EQ(v6("::ffff:127.0.0.2"), "127.0.0.2");
}

}  // namespace

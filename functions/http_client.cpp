// The HTTP/1.0 client. The request lines are separated by line feeds alone and the request
// ends with LF LF CR LF: the score server has always been spoken to this way.
#include "functions/http_client.h"

#include "platform/network.h"

namespace {

constexpr int kHttpPort = 80;
constexpr size_t kMaxHostLength = 253;

bool HostNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-';
}

// The dot admits an IPv6 address whose tail is written in IPv4 form. Only the characters are
// checked, not their grouping.
bool Ipv6Char(char c) {
  return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' ||
         c == '.';
}

// Lowercase digits give -1, so UrlDecode accepts just the uppercase form that UrlEncode writes.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Works on local copies and assigns `host` and `port` after the last check, so a refusal at any
// step leaves both as they were.
bool ParseServerAddress(const std::string& text, std::string& host, int& port) {
  std::string name = text;
  std::string digits;
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    if (close == std::string::npos) return false;
    // "[a:b]:81" gives the name "a:b" and the rest ":81"; the brackets keep the address's own
    // colons apart from the port's.
    name = text.substr(1, close - 1);
    const std::string rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return false;
      digits = rest.substr(1);
      if (digits.empty()) return false;
    }
    if (name.empty()) return false;
    for (char c : name)
      if (!Ipv6Char(c)) return false;
  } else {
    // The first colon splits the text. A second one ends up in `digits` and fails the digit check
    // below, so an IPv6 address needs its brackets.
    const size_t colon = text.find(':');
    if (colon != std::string::npos) {
      name = text.substr(0, colon);
      digits = text.substr(colon + 1);
      if (digits.empty()) return false;
    }
    if (name.empty()) return false;
    for (char c : name)
      if (!HostNameChar(c)) return false;
  }
  if (name.size() > kMaxHostLength) return false;
  int p = kHttpPort;
  if (!digits.empty()) {
    // Five digits keep p at 99999 or less, so the sum cannot overflow; "70000" passes the loop and
    // fails the range check.
    if (digits.size() > 5) return false;
    p = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      p = p * 10 + (c - '0');
    }
    if (p < 1 || p > 65535) return false;
  }
  host = name;
  port = p;
  return true;
}

int Thttp::Open(const std::string& host, int autoClose) {
  // Closing first means one object holds at most one connection, and a failed Open leaves sock at
  // 0.
  Close();
  failure = {};
  std::string name;
  int port = 0;
  if (!ParseServerAddress(host, name, port)) {
    failure.reason = "not a server address";
    return 0;
  }
  sock = platform::TcpOpen(name, port, &failure);
  if (sock == 0) return 0;
  // Kept as given, port included, because Get and Post send this text in their Host line.
  this->host = host;
  this->autoClose = autoClose;
  return 1;
}

std::string Thttp::Exchange(const std::string& request) {
  return ReplyLines(ExchangeBytes(request));
}

std::string Thttp::ExchangeBytes(const std::string& request) {
  failure = {};
  if (sock == 0) {
    failure.reason = "not connected";
    return "";
  }
  std::string raw;
  if (platform::TcpWrite(sock, request + "\r\n", &failure))
    raw = platform::TcpReadAll(sock, &failure);
  if (raw.empty() && failure.reason.empty()) failure.reason = "closed without a reply";
  if (autoClose != 0) Close();
  return raw;
}

std::string Thttp::GetRequest(const std::string& get, const std::string& host,
                              const std::string& agent) {
  return "GET /" + get + " HTTP/1.0\nHost: " + host + "\nUser-Agent: " + agent + "\n\n";
}

std::string Thttp::Get(const std::string& get) {
  return Exchange(GetRequest(get, host, agent));
}

std::string Thttp::GetBytes(const std::string& get) {
  return ExchangeBytes(GetRequest(get, host, agent));
}

std::string Thttp::Post(const std::string& page, const std::vector<std::string>& keys,
                        const std::vector<std::string>& values) {
  std::string data;
  // Stops at the shorter list. The encoded text is built before the headers because Content-Length
  // counts it: "a" with "b c" becomes "a=b%20c", length 7.
  for (size_t i = 0; i < keys.size() && i < values.size(); ++i) {
    if (i > 0) data += "&";
    data += UrlEncode(keys[i]) + "=" + UrlEncode(values[i]);
  }
  return Exchange("POST /" + page + " HTTP/1.0\nHost: " + host + "\nUser-Agent: " + agent +
                  "\nContent-Length: " + std::to_string(data.size()) +
                  "\nContent-Type: application/x-www-form-urlencoded\n\n" + data);
}

int Thttp::Close() {
  platform::TcpClose(sock);
  sock = 0;
  return 0;
}

std::string Thttp::UrlEncode(const std::string& url) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : url) {
    // Unsigned, so that bytes from 128 up index kDigits correctly: 0xE9 gives 14 and 9, "%E9".
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '+' || c == '-' || c == '.' || c == '_';
    if (keep) {
      out += ch;
    } else {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    }
  }
  return out;
}

std::string Thttp::UrlDecode(const std::string& url) {
  std::string out;
  for (size_t p = 0; p < url.size(); ++p) {
    if (url[p] == '%' && p + 2 < url.size() && HexDigit(url[p + 1]) >= 0 &&
        HexDigit(url[p + 2]) >= 0) {
      // "%41" gives 16 * 4 + 1 = 65, "A"; p moves by 2 here and by 1 in the loop.
      out += static_cast<char>(16 * HexDigit(url[p + 1]) + HexDigit(url[p + 2]));
      p += 2;
    } else {
      out += url[p];
    }
  }
  return out;
}

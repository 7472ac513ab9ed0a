// The request head reader and the reply writer of the score server.
#include "server/net/http_head.h"

#include <algorithm>

namespace scored {

namespace {

// The next line of `text` from `pos` without its line end; `pos` moves past the line feed.
// Nothing when no line feed is left.
std::optional<std::string_view> NextLine(std::string_view text, size_t& pos) {
  size_t feed = text.find('\n', pos);
  if (feed == std::string_view::npos) return std::nullopt;
  std::string_view line = text.substr(pos, feed - pos);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  pos = feed + 1;
  return line;
}

bool IsTokenChar(char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsTokenChar(c)) return false;
  }
  return true;
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  }
  return true;
}

// A header value: tabs and visible characters (bytes past ASCII included), no other control.
bool IsFieldValue(std::string_view value) {
  for (char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < ' ' && c != '\t') || u == 127) return false;
  }
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool IsTarget(std::string_view target) {
  if (target.empty() || target[0] != '/') return false;
  for (char c : target) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= ' ' || u >= 127) return false;
  }
  return true;
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
  }
}

}  // namespace

size_t HeadEnd(std::string_view bytes, size_t from) {
  for (size_t i = bytes.find('\n', from); i != std::string_view::npos;
       i = bytes.find('\n', i + 1)) {
    if (i + 1 < bytes.size() && bytes[i + 1] == '\n') return i + 2;
    if (i + 2 < bytes.size() && bytes[i + 1] == '\r' && bytes[i + 2] == '\n') return i + 3;
  }
  return 0;
}

size_t HeadScanFrom(std::string_view bytes) { return bytes.size() < 2 ? 0 : bytes.size() - 2; }

int ReadHead(std::string_view head, RequestHead* out) {
  size_t pos = 0;
  std::optional<std::string_view> line = NextLine(head, pos);
  if (!line) return 400;
  const size_t first = line->find(' ');
  const size_t second = first == std::string_view::npos ? first : line->find(' ', first + 1);
  if (second == std::string_view::npos || line->find(' ', second + 1) != std::string_view::npos) {
    return 400;
  }
  const std::string_view method = line->substr(0, first);
  const std::string_view target = line->substr(first + 1, second - first - 1);
  const std::string_view version = line->substr(second + 1);
  if (!IsToken(method) || !IsTarget(target)) return 400;
  if (version.substr(0, 5) != "HTTP/") return 400;
  if (version != "HTTP/1.0" && version != "HTTP/1.1") return 505;

  int hosts = 0, lengths = 0;
  bool ended = false, chunked = false;
  std::string_view length;
  while (std::optional<std::string_view> field = NextLine(head, pos)) {
    if (field->empty()) {  // the empty line that ends the head
      ended = true;
      break;
    }
    const size_t colon = field->find(':');
    if (colon == std::string_view::npos || !IsToken(field->substr(0, colon)) ||
        !IsFieldValue(field->substr(colon + 1))) {
      return 400;  // folded lines (starting with a space) fail here too
    }
    const std::string_view name = field->substr(0, colon);
    if (SameLetters(name, "host")) ++hosts;
    if (SameLetters(name, "transfer-encoding")) chunked = true;
    if (SameLetters(name, "content-length")) {
      ++lengths;
      length = TrimBlanks(field->substr(colon + 1));
    }
    if (SameLetters(name, "x-forwarded-for")) {
      ++out->forwarded_for_lines;
      std::string_view last = field->substr(colon + 1);
      last.remove_prefix(std::min(last.size(), last.rfind(',') + 1));  // npos + 1 is 0
      out->forwarded_for = TrimBlanks(last);
    }
  }
  if (!ended) return 400;
  // An HTTP/1.1 request names its host once; the game's HTTP/1.0 may leave it out.
  if (version == "HTTP/1.1" ? hosts != 1 : hosts > 1) return 400;
  out->content_length = 0;
  if (method == "POST") {
    // A body is read by its length alone: a request that could be framed two ways is refused.
    if (chunked || lengths > 1) return 400;
    if (lengths == 0) return 411;
    if (length.empty() || length.size() > 9) return 400;
    for (char c : length) {
      if (c < '0' || c > '9') return 400;
      out->content_length = out->content_length * 10 + static_cast<size_t>(c - '0');
    }
    if (out->content_length > kMaxBodyBytes) return 413;
  } else if (method != "GET") {
    return 405;
  }
  const size_t mark = target.find('?');
  out->method = method;
  out->path = target.substr(0, mark);
  out->query = mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
  out->version = version;
  return 0;
}

std::optional<std::string_view> ForwardedHost(std::string_view entry) {
  if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"') {
    entry = entry.substr(1, entry.size() - 2);
  }
  std::string_view host = entry;
  if (!entry.empty() && entry.front() == '[') {
    const size_t close = entry.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = entry.substr(1, close - 1);
    const std::string_view after = entry.substr(close + 1);
    if (!after.empty() && (after.front() != ':' || after.size() == 1)) return std::nullopt;
  } else if (entry.find(':') == entry.rfind(':') && entry.find(':') != std::string_view::npos) {
    host = entry.substr(0, entry.find(':'));  // one colon: IPv4 with its port
  }
  host = host.substr(0, host.find('%'));  // an IPv6 zone names this proxy's interface
  if (host.empty()) return std::nullopt;
  return host;
}

std::optional<std::string_view> QueryValue(std::string_view query, std::string_view name) {
  std::optional<std::string_view> found;
  size_t start = 0;
  while (start <= query.size()) {
    size_t amp = query.find('&', start);
    std::string_view pair =
        query.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
    const size_t eq = pair.find('=');
    if (pair.substr(0, eq) == name) {
      if (found) return std::nullopt;
      found = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    }
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  return found;
}

std::string HttpReply(int status, std::string_view content_type, std::string_view body) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
                    "\r\nContent-Type: " + std::string(content_type) +
                    "\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\nConnection: close\r\n\r\n";
  out += body;
  return out;
}

std::string PlainReply(int status, const std::string& text) {
  return HttpReply(status, "text/plain", text);
}

}  // namespace scored

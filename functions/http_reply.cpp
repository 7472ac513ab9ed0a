#include "functions/http_reply.h"

#include <cstdint>

std::string ReplyLines(const std::string& raw) {
  std::string out;
  out.reserve(raw.size());
  bool pending = false;  // bytes of an unfinished line have been read
  for (char c : raw) {
    if (c == '\n' || c == '\0') {
      out += '\n';
      pending = false;
    } else {
      pending = true;
      if (c != '\r') out += c;
    }
  }
  // An unfinished last line is ended too, so "ab" and "ab\n" both give "ab".
  if (pending) out += '\n';
  if (!out.empty()) out.pop_back();
  return out;
}

int ReplyStatus(const std::string& reply) {
  static const std::string kStart = "HTTP/1.";
  if (reply.compare(0, kStart.size(), kStart) != 0 || reply.size() < kStart.size() + 5) return 0;
  // In "HTTP/1.0 200" the status starts at index 9.
  const size_t at = kStart.size() + 2;  // past the minor version and a space
  const char minor = reply[kStart.size()];
  if (minor < '0' || minor > '9' || reply[at - 1] != ' ') return 0;
  int status = 0;
  for (size_t i = at; i < at + 3; ++i) {
    if (reply[i] < '0' || reply[i] > '9') return 0;
    status = status * 10 + (reply[i] - '0');
  }
  if (reply.size() > at + 3 && reply[at + 3] != ' ' && reply[at + 3] != '\n') return 0;
  return status;
}

std::string ReplyBody(const std::string& reply) {
  std::string body;
  bool collecting = false;
  const size_t length = reply.size();
  for (size_t p = 0; p < length; ++p) {
    if (p + 1 < length && reply[p] == '\n' && reply[p + 1] == '\n') {
      collecting = !collecting;
      p += 2;
    }
    if (collecting && p < length) body += reply[p];
  }
  return body;
}

namespace {

// The Content-Length a reply's head gives (its last such line), or -1 for none readable.
int64_t ContentLength(const std::string& head) {
  static const std::string kName = "content-length:";
  constexpr size_t kMostDigits = 12;  // far past any reply the client reads
  int64_t length = -1;
  const std::string lines = ReplyLines(head);
  size_t start = 0;
  while (start < lines.size()) {
    size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    std::string line = lines.substr(start, end - start);
    start = end + 1;
    for (char& c : line)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (line.compare(0, kName.size(), kName) != 0) continue;
    size_t p = line.find_first_not_of(' ', kName.size());
    int64_t n = 0;
    size_t digits = 0;
    for (; p < line.size() && line[p] >= '0' && line[p] <= '9' && digits < kMostDigits; ++p) {
      n = n * 10 + (line[p] - '0');
      ++digits;
    }
    length = digits > 0 ? n : -1;
  }
  return length;
}

}  // namespace

std::string ReplyBytesBody(const std::string& raw) {
  size_t end = raw.find("\r\n\r\n");
  size_t skip = 4;
  const size_t lf = raw.find("\n\n");
  if (lf != std::string::npos && (end == std::string::npos || lf < end)) {
    end = lf;
    skip = 2;
  }
  if (end == std::string::npos) return "";
  const int64_t length = ContentLength(raw.substr(0, end));
  std::string body = raw.substr(end + skip);
  if (length >= 0 && static_cast<uint64_t>(length) > body.size()) return "";
  if (length >= 0) body.resize(static_cast<size_t>(length));
  return body;
}

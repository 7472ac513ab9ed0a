/*
 * Turns the raw bytes of a server's reply into plain lines, then reads the status and the body
 * from that text. ReplyLines has to run first, since ReplyBody finds empty lines as two line feeds
 * in a row, which carriage returns would separate.
 */
#include "functions/http_reply.h"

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

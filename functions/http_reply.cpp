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
  if (pending) out += '\n';
  if (!out.empty()) out.pop_back();
  return out;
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

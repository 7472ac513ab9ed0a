// The game's side of the score server's protocol, for tests and the benchmark.
#include "server/testkit/game_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "functions/http_reply.h"
#include "functions/score_keys.h"
#include "functions/text.h"

namespace scored::testkit {

int Connect(int port, const char* source) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (source) {
    // The port is chosen at connect, per destination: many connections from one address.
    int yes = 1;
    setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &yes, sizeof yes);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source, &from.sin_addr);
    bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string Exchange(int port, const std::string& bytes, const char* source, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  auto left = [&] {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<int64_t>(0, ms.count()));
  };
  int fd = Connect(port, source);
  if (fd < 0) return "";
  timeval timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  std::string reply;
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  char buffer[4096];
  while (true) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, left()) <= 0) break;
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reply.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return reply;
}

std::string GameBody(const std::string& raw) { return ReplyBody(ReplyLines(raw)); }

TableRows RankedRows(const std::string& body) {
  TableRows out;
  if (Upper(body).find("<HEAD>") != std::string::npos) return out;
  for (int n = 1; n <= kOnlineTableSize; ++n) {
    const std::string fields = SplitText(body, "\n", 2 * n - 1);
    if (fields.find('|') == std::string::npos) continue;
    out.emplace_back(SplitText(fields, "|", 2), std::stoll(SplitText(fields, "|", 1)));
  }
  return out;
}

namespace {

Reply Read(std::string raw) {
  Reply r;
  r.raw = std::move(raw);
  if (r.raw.rfind("HTTP/1.", 0) == 0 && r.raw.size() > 12) r.status = std::atoi(r.raw.c_str() + 9);
  r.body = GameBody(r.raw);
  return r;
}

}  // namespace

Reply GameGet(int port, const std::string& get, const char* source, int timeout_ms) {
  return Read(Exchange(port, "GET /" + get + " HTTP/1.0\nHost: 127.0.0.1\nUser-Agent: TrellThttp/1.0\n\n\r\n",
                       source, timeout_ms));
}

Reply GamePost(int port, const std::string& page, const std::string& form, const char* source,
               int timeout_ms) {
  return Read(Exchange(port,
                       "POST /" + page + " HTTP/1.0\nHost: 127.0.0.1\nUser-Agent: TrellThttp/1.0\n" +
                           "Content-Length: " + std::to_string(form.size()) +
                           "\nContent-Type: application/x-www-form-urlencoded\n\n" + form + "\r\n",
                       source, timeout_ms));
}

Scores NamedRecord(const std::string& name, int64_t score, int64_t stamp) {
  Scores r;
  r.Name = name;
  r.Score = score;
  r.Timestamp = stamp;
  return r;
}

std::string UploadRecordText(const Scores& r) {
  return RecordFields(r) + "|" + BestMarker + "|" + BestValues(r);
}

std::string LoginInput(const std::string& name, const std::string& password) {
  return Scramble(name + "|" + Scramble(name + "|" + password, RegKey));
}

std::string UploadInput(const std::string& name, const std::string& password,
                        const std::string& record_text) {
  return Scramble(name + "|" + Scramble(name + "|" + password, RegKey) + "|" + record_text);
}

std::string LoginGet(int week, const std::string& name, const std::string& password) {
  return "/quorbit/login.php?week=" + std::to_string(week) + "&input=" + LoginInput(name, password);
}

std::string UploadGet(int week, const std::string& name, const std::string& password,
                      const Scores& r) {
  return "/quorbit/scores.php?Week=" + std::to_string(week) +
         "&Input=" + UploadInput(name, password, UploadRecordText(r));
}

std::string HexBytes(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (char c : bytes) {
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

std::string VerifiedForm(int week, const std::string& name, const std::string& password,
                         const Scores& r, const std::string& replay) {
  return "Week=" + std::to_string(week) + "&Input=" + UploadInput(name, password, UploadRecordText(r)) +
         "&Replay=" + HexBytes(replay);
}

std::string DailyForm(int day, const std::string& name, const std::string& password,
                      const Scores& r, const std::string& replay) {
  return "Day=" + std::to_string(day) + "&Input=" + UploadInput(name, password, UploadRecordText(r)) +
         "&Replay=" + HexBytes(replay);
}

std::string DailyTableGet(int day) { return "/quorbit/daily/" + std::to_string(day) + ".txt"; }

std::string TableGet(int week, int64_t key) {
  return "/quorbit/tables/" + std::to_string(week) + "/" + std::to_string(key) + ".txt";
}

}  // namespace scored::testkit

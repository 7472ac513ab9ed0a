// The game's side of the score server's protocol, for tests and the benchmark.
#include "server/testkit/game_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "functions/http_reply.h"
#include "functions/score_keys.h"

namespace scored::testkit {

std::string Exchange(int port, const std::string& bytes, const char* source) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return "";
  if (source) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source, &from.sin_addr);
    bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
  }
  timeval timeout{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    char buffer[4096];
    ssize_t n = 0;
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return reply;
}

std::string GameBody(const std::string& raw) { return ReplyBody(ReplyLines(raw)); }

Reply GameGet(int port, const std::string& get) {
  Reply r;
  r.raw = Exchange(port, "GET /" + get + " HTTP/1.0\nHost: 127.0.0.1\nUser-Agent: TrellThttp/1.0\n\n\r\n");
  if (r.raw.rfind("HTTP/1.", 0) == 0 && r.raw.size() > 12) r.status = std::atoi(r.raw.c_str() + 9);
  r.body = GameBody(r.raw);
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

std::string TableGet(int week, int64_t key) {
  return "/quorbit/tables/" + std::to_string(week) + "/" + std::to_string(key) + ".txt";
}

}  // namespace scored::testkit

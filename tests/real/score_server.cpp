// A scripted score server for the real game's online tests: it welcomes any account, serves
// a small Easy table and thanks for uploads (or refuses them with REFUSAL), on a free
// loopback port. MOTD, its lines separated by "/", is the message of the day of its welcome.
//   score_server PORT_FILE REQUEST_LOG [REFUSAL [MOTD]]
// Writes its port to PORT_FILE, keeps the first line of every request in REQUEST_LOG and
// runs until it is sent SIGTERM.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>

#include "state/app.h"
#include "support/script_server.h"

namespace {

volatile std::sig_atomic_t stop = 0;

std::string Pair(const std::string& name, long long score) {
  std::string best = "0";
  for (int k = 2; k <= kBestSlots; ++k) best += k == kCompletedSlot ? "|1" : "|0";
  return std::to_string(score) + "|" + name + "|5|64612319400|0|0|0|0\n" + best + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "usage: score_server PORT_FILE REQUEST_LOG [REFUSAL [MOTD]]\n");
    return 2;
  }
  std::signal(SIGTERM, [](int) { stop = 1; });
  testing_support::ScriptServer server;
  using testing_support::ScriptServer;
  std::string motd = argc == 5 ? argv[4] : "Scripted server says hello/Second line";
  std::replace(motd.begin(), motd.end(), '/', '\n');
  server.Answer("login.php", ScriptServer::Ok("Welcome!|" + motd + "|"));
  server.Answer("tables/" + std::to_string(kCatalogueNumber) + "/0.txt",
                ScriptServer::Ok(Pair("Remote Ace", 9000) + Pair("Far Player", 4000) +
                                 Pair("Third Online", 1500)));
  // A server from before verified uploads: the game sends its classic upload then.
  server.Answer("verify.php", "HTTP/1.0 404 Not Found\r\n\r\n");
  server.Answer("scores.php", argc >= 4 ? "HTTP/1.0 400 Bad Request\r\n\r\n" + std::string(argv[3])
                                        : ScriptServer::Ok("OK"));
  std::ofstream(argv[1]) << server.port() << "\n";
  while (!stop) {
    std::ofstream log(argv[2]);
    for (const std::string& r : server.Requests()) log << r.substr(0, r.find('\n')) << "\n";
    log.close();
    struct timespec pause {
      0, 100000000
    };
    nanosleep(&pause, nullptr);
  }
  return 0;
}

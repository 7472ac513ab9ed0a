// vornic-scored: the score server of the game's online panel.
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <atomic>
#include <chrono>
#include <thread>

#include "functions/scores.h"
#include "server/admin.h"
#include "server/api/endpoints.h"
#include "server/api/protocol.h"
#include "server/options.h"
#include "server/store/accounts.h"
#include "server/store/store.h"
#include "state/app.h"

namespace {

constexpr std::streamsize kMaxMotdBytes = 64 * 1024;

int Fail(const std::string& message) {
  std::cerr << "vornic-scored: " << message << "\n";
  return 1;
}

// No core file: it would hold passwords and requests of the moment. Not dumpable also keeps
// other processes of the same user from reading this one's memory.
void KeepMemoryPrivate() {
  rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

// Idle sockets cost a descriptor each: take all the system allows this process.
void RaiseDescriptorLimit() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
}

}  // namespace

int main(int argc, char** argv) {
  KeepMemoryPrivate();
  // The database, its journal and backups hold the password hashes: readable by their owner
  // only.
  umask(077);
  if (argc > 1 && std::string(argv[1]) == "admin") {
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
      std::cout << scored::kAdminUsage;
      return 0;
    }
    return scored::RunAdmin(args, std::cout, std::cerr);
  }
  RaiseDescriptorLimit();
  std::string error;
  std::optional<scored::Options> options =
      scored::ReadOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!options) return Fail(error + "\n" + scored::kUsage);
  if (options->help) {
    std::cout << scored::kUsage;
    return 0;
  }
  if (!options->motd_file.empty()) {
    std::ifstream in(options->motd_file, std::ios::binary);
    std::string bytes(kMaxMotdBytes + 1, '\0');
    in.read(bytes.data(), kMaxMotdBytes + 1);
    if (!in && !in.eof()) {
      return Fail(options->motd_file + ": can't be read: " + std::strerror(errno));
    }
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (bytes.size() > static_cast<size_t>(kMaxMotdBytes)) {
      return Fail(options->motd_file + ": larger than 64 KiB");
    }
    auto motd = scored::ReadMotd(bytes, &error);
    if (!motd) return Fail(options->motd_file + ": " + error);
    options->server.motd = *motd;
  }

  // Signals are taken by the main thread, waiting for them; every other thread, the store's
  // writer included, starts with them blocked. A write to a closed connection is an error, not a stop.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  scored::StoreSettings settings;
  settings.verified_only = options->server.verified_only;
  settings.registrations_per_day = options->registrations_per_day;
  std::unique_ptr<scored::Store> store = scored::Store::Open(options->db, settings, &error);
  if (!store) return Fail(error);
  // The game key of the catalogue number served, made as the game makes it.
  SetGameWeek(options->server.week);
  GetUniqueKey();
  scored::Accounts accounts(*store);
  scored::ScoreServer server(*store, accounts, options->server);
  const std::string& listen = options->server.listen;
  int port = server.Bind(&error);
  if (port < 0) {
    return Fail("can't listen on " + listen + " port " + std::to_string(options->server.port) +
                ": " + error);
  }
  // Ready once it serves: a stop asked for before that would be lost. An event loop that fails
  // while serving ends the server as a stop would, with its reason.
  std::atomic<bool> finished = false;
  bool served = false;
  std::thread serving([&] {
    served = server.Run(&error);
    finished = true;
    if (!served) kill(getpid(), SIGTERM);
  });
  while (!server.Running() && !finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (finished) {
    serving.join();
    return Fail("can't serve on " + listen + " port " + std::to_string(port) + ": " + error);
  }
  std::cout << "listening on " << listen << ":" << port << std::endl;
  int signal = 0;
  sigwait(&stops, &signal);
  server.Stop();
  serving.join();
  if (!served) {
    return Fail("stopped serving on " + listen + " port " + std::to_string(port) + ": " + error);
  }
  return 0;
}

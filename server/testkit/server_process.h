// Runs the real vornic-scored in a child process on a free loopback port, for the tests, the
// benchmark and the end-to-end run with the game.
#pragma once
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace scored::testkit {

class ServerProcess {
 public:
  // Starts the server on `db` with --port 0 and `extra` arguments, and waits (10 s at most)
  // for its "listening on ADDRESS:PORT" line. Nothing, with the reason in `error`, when it
  // does not come up. `program` is this build's server when empty, or another build's (the
  // benchmarks compare one before a change).
  static std::unique_ptr<ServerProcess> Start(const std::string& db,
                                              const std::vector<std::string>& extra,
                                              std::string* error, const std::string& program = "");
  // What a start-up the server refuses leaves: its exit code and its standard error.
  struct Refusal {
    bool started = false;  // it said "listening on" instead (and was stopped)
    int exit_code = -1;    // -1: it did not exit by itself within 10 s, or started
    std::string error;     // what it wrote on its standard error
  };
  // Runs the server as Start does, for a start-up it must refuse, until it exits.
  static Refusal StartRefused(const std::string& db, const std::vector<std::string>& extra);
  // What `vornic-scored admin --db DB COMMAND...` printed and its exit code (-1 when it did not
  // exit within 10 s).
  struct Ran {
    int exit_code = -1;
    std::string out, err;
  };
  static Ran Admin(const std::string& db, const std::vector<std::string>& command);
  // Stops the server (SIGTERM) if it still runs.
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  // Sends `signal` and waits for the process to end; its wait status.
  int Kill(int signal);
  // Its resident memory now, in KiB; -1 when it can't be read.
  long ResidentKiB() const;

 private:
  ServerProcess() = default;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace scored::testkit

// Starting and stopping the real score server.
#include "server/testkit/server_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace scored::testkit {

namespace {

// The server of this build (or `program`) on `db`, on a free port, with `extra` arguments.
std::vector<std::string> Arguments(const std::string& program, const std::string& db,
                                   const std::vector<std::string>& extra) {
  std::vector<std::string> args = {program.empty() ? VORNIC_SCORED_BINARY : program, "--db", db,
                                   "--port", "0"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Starts `args` with its standard output into the pipe `out`, and its standard error into
// the pipe `err` when given; the write ends are closed here. The child's pid.
pid_t Spawn(std::vector<std::string> args, const int* out, const int* err) {
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    if (err) dup2(err[1], STDERR_FILENO);
    for (const int* ends : {out, err}) {
      if (!ends) continue;
      close(ends[0]);
      close(ends[1]);
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  if (err) close(err[1]);
  return pid;
}

// Reads the child's standard output into `said` and its standard error into `error` until
// both pipes end (it exited), `stop` is in `said`, or 10 s have passed; closes the read ends.
// Whether both ended.
bool Collect(int out, int err, std::string* said, std::string* error, const char* stop) {
  pollfd p[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((p[0].fd >= 0 || p[1].fd >= 0) && (!stop || said->find(stop) == std::string::npos) &&
         std::chrono::steady_clock::now() < deadline) {
    if (poll(p, 2, 100) <= 0) continue;
    for (pollfd& f : p) {
      if (f.fd < 0 || f.revents == 0) continue;
      char c[256];
      ssize_t n = read(f.fd, c, sizeof c);
      if (n <= 0) {
        close(f.fd);
        f.fd = -1;
      } else {
        (&f == &p[0] ? said : error)->append(c, static_cast<size_t>(n));
      }
    }
  }
  const bool ended = p[0].fd < 0 && p[1].fd < 0;
  for (pollfd& f : p) {
    if (f.fd >= 0) close(f.fd);
  }
  return ended;
}

// Two pipes, or false with none open.
bool Pipes(int* out, int* err) {
  if (pipe(out) != 0) return false;
  if (pipe(err) == 0) return true;
  close(out[0]);
  close(out[1]);
  return false;
}

}  // namespace

std::unique_ptr<ServerProcess> ServerProcess::Start(const std::string& db,
                                                    const std::vector<std::string>& extra,
                                                    std::string* error,
                                                    const std::string& program) {
  int out[2];
  if (pipe(out) != 0) {
    *error = "no pipe";
    return nullptr;
  }
  const pid_t pid = Spawn(Arguments(program, db, extra), out, nullptr);
  std::unique_ptr<ServerProcess> server(new ServerProcess());
  server->pid_ = pid;
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c[256];
    ssize_t n = read(out[0], c, sizeof c);
    if (n <= 0) break;
    line.append(c, static_cast<size_t>(n));
  }
  close(out[0]);
  const std::string prefix = "listening on ";
  size_t colon = line.rfind(':');
  if (line.rfind(prefix, 0) != 0 || colon == std::string::npos) {
    *error = "the server did not start: \"" + line + "\"";
    return nullptr;  // the destructor stops it
  }
  server->port_ = std::atoi(line.c_str() + colon + 1);
  return server;
}

ServerProcess::Refusal ServerProcess::StartRefused(const std::string& db,
                                                   const std::vector<std::string>& extra) {
  Refusal refusal;
  int out[2], err[2];
  if (!Pipes(out, err)) return refusal;
  const pid_t pid = Spawn(Arguments("", db, extra), out, err);
  std::string said;
  // Both pipes are at their end once the server has exited.
  bool ended = Collect(out[0], err[0], &said, &refusal.error, "listening on ");
  refusal.started = said.find("listening on ") != std::string::npos;
  ended = ended && !refusal.started;
  if (!ended) kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  if (ended && WIFEXITED(status)) refusal.exit_code = WEXITSTATUS(status);
  return refusal;
}

ServerProcess::Ran ServerProcess::Admin(const std::string& db,
                                         const std::vector<std::string>& command) {
  Ran ran;
  int out[2], err[2];
  if (!Pipes(out, err)) return ran;
  std::vector<std::string> args = {VORNIC_SCORED_BINARY, "admin", "--db", db};
  args.insert(args.end(), command.begin(), command.end());
  const pid_t pid = Spawn(args, out, err);
  if (!Collect(out[0], err[0], &ran.out, &ran.err, nullptr)) kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) ran.exit_code = WEXITSTATUS(status);
  return ran;
}

int ServerProcess::Kill(int signal) {
  if (pid_ <= 0) return 0;
  kill(pid_, signal);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return status;
}

ServerProcess::~ServerProcess() { Kill(SIGTERM); }

long ServerProcess::ResidentKiB() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

}  // namespace scored::testkit

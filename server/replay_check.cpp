// The child processes that replay verified uploads, and the bound on how many run at once.
#include "server/replay_check.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <thread>

// Replays an uploaded game in a separate, limited process and reads back one line saying what it
// came to. Check asks Enter for a place, runs the child through RunChild and gives the place back
// with Leave. The replay goes to the child's standard input and its verdict comes from its
// standard output, written by VerdictLine or RefusalLine and parsed by ReadVerdictLine. Disproof
// then compares those facts with the record claimed. The counts of running and waiting checks are
// shared under one mutex, and Stop ends both the waits and the children.
extern char** environ;

namespace scored {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr size_t kMaxVerdictBytes = 512;  // a verdict line is well under this
// RefusalLine cuts to this length and ReadVerdictLine refuses more, so both ends must agree on it.
constexpr size_t kMaxReasonLength = 200;

// AddressSanitizer reserves terabytes of address space up front: a sanitised build's child
// runs without the memory limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLimitAddressSpace = false;
#else
constexpr bool kLimitAddressSpace = true;
#endif
#else
constexpr bool kLimitAddressSpace = true;
#endif

// The order must match FactSlot and the words of VerdictLine. "claimed" is followed by two
// numbers; the second, the level, has no entry here and is read separately.
constexpr const char* kFactNames[] = {"week",  "difficulty", "score", "level",
                                      "steps", "quit",       "claimed"};

// `index` must be below the number of kFactNames; the pointer leads into `f` itself.
int64_t* FactSlot(ReplayFacts& f, size_t index) {
  int64_t* slots[] = {&f.week, &f.difficulty, &f.score, &f.level, &f.steps, &f.quit, &f.claimed_score};
  return slots[index];
}

// A number as VerdictLine writes it: any 64-bit value (a header's score is signed), a minus
// sign only below 0, no leading zero.
bool ReadNumber(std::string_view text, int64_t* out) {
  // from_chars alone would take "007" or "-0"; writing the number back and comparing refuses them.
  int64_t v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || end != text.data() + text.size() || std::to_string(v) != text) {
    return false;
  }
  *out = v;
  return true;
}

// Two spaces in a row give an empty word, so a line with odd spacing fails the count or name
// checks of ReadVerdictLine.
void Words(std::string_view line, std::vector<std::string_view>* words) {
  size_t start = 0;
  while (start <= line.size()) {
    size_t space = line.find(' ', start);
    words->push_back(line.substr(start, space == std::string_view::npos ? space : space - start));
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
}

struct Ends {  // a pipe or a socket pair
  // -1 marks an end that isn't open, so a failed socketpair or pipe2 leaves nothing to close.
  int fd[2] = {-1, -1};
  ~Ends() {
    for (int f : fd)
      if (f >= 0) close(f);
  }
  void Close(int end) {
    if (fd[end] >= 0) close(fd[end]);
    // Forgotten once closed: the system may hand the same number to another thread, whose
    // descriptor the destructor would then close.
    fd[end] = -1;
  }
};

std::string SignalName(int signal) {
  // Gives the name without its prefix, such as "SEGV", or null for a signal it doesn't know.
  const char* name = sigabbrev_np(signal);
  return name ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

}  // namespace

// Writes 16 words: "played", seven names and eight numbers. ReadVerdictLine checks every one of
// them, so a change here needs the same change there. The line feed that RunChild expects at the
// end is not added here.
std::string VerdictLine(const ReplayFacts& f) {
  return "played week " + std::to_string(f.week) + " difficulty " + std::to_string(f.difficulty) +
         " score " + std::to_string(f.score) + " level " + std::to_string(f.level) + " steps " +
         std::to_string(f.steps) + " quit " + std::to_string(f.quit) + " claimed " +
         std::to_string(f.claimed_score) + " " + std::to_string(f.claimed_level);
}

std::string RefusalLine(std::string_view reason) {
  std::string line = "refused ";
  // A line feed in the reason becomes "?" as well, which keeps the verdict on one line.
  for (char c : reason.substr(0, kMaxReasonLength)) line += c >= ' ' && c <= '~' ? c : '?';
  return line;
}

// Nothing is returned both for a refusal and for a line that can't be read; `reason` tells them
// apart, holding the child's words or "no verdict". RunChild depends on that exact text.
std::optional<ReplayFacts> ReadVerdictLine(std::string_view line, std::string* reason) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  constexpr std::string_view kRefused = "refused ";
  if (line.substr(0, kRefused.size()) == kRefused && line.size() > kRefused.size() &&
      line.size() <= kRefused.size() + kMaxReasonLength &&
      line.find('\n') == std::string_view::npos) {
    *reason = std::string(line.substr(kRefused.size()));
    return std::nullopt;
  }
  *reason = "no verdict";
  std::vector<std::string_view> words;
  Words(line, &words);
  // "played", then name and value pairs, the last name with two values.
  constexpr size_t kFacts = std::size(kFactNames);
  // 2 + 2 x 7 = 16 words: "played", seven pairs and the claimed level.
  if (words.size() != 2 + 2 * kFacts || words[0] != "played") return std::nullopt;
  ReplayFacts facts;
  for (size_t i = 0; i < kFacts; ++i) {
    // Pair i has its name at word 1 + 2i and its number at 2 + 2i: "difficulty", i = 1, is word 3
    // and its number word 4.
    if (words[1 + 2 * i] != kFactNames[i] || !ReadNumber(words[2 + 2 * i], FactSlot(facts, i))) {
      return std::nullopt;
    }
  }
  if (!ReadNumber(words.back(), &facts.claimed_level)) return std::nullopt;
  reason->clear();
  return facts;
}

// Gives the first disagreement found, or an empty text when replay and record agree. The replay is
// first checked against the week and its own claims, then the record against what was played.
std::string Disproof(const ReplayFacts& f, const Scores& r, int week) {
  auto number = [](int64_t n) { return std::to_string(n); };
  if (f.week != week) return "the replay is of week " + number(f.week) + ", not " + number(week);
  if (f.claimed_score != f.score || f.claimed_level != f.level) {
    return "the replay claims " + number(f.claimed_score) + " at level " + number(f.claimed_level) +
           " but plays to " + number(f.score) + " at level " + number(f.level);
  }
  if (r.GameMode != f.difficulty) {
    return "the record's difficulty is " + number(r.GameMode) + ", the replay's " + number(f.difficulty);
  }
  if (r.Score != f.score) {
    return "the record says " + number(r.Score) + ", the replay plays to " + number(f.score);
  }
  if (r.Quit != f.quit) {
    return std::string("the record says the game ended ") + (r.Quit ? "in a hole or by Quit" : "with no lives left") +
           ", the replay's did not";
  }
  // No event of this game earns a badge or fills a per-level value.
  if (r.Badges != 0) return "the record holds badges, which no game earns";
  for (int k = 1; k <= 30; ++k) {
    if (r.Best[k] != 0) return "the record holds per-level values, which no game writes";
  }
  return "";
}

ReplayChecker::ReplayChecker(std::vector<std::string> command, const ReplayLimits& limits)
    : command_(std::move(command)),
      limits_(limits),
      stop_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

ReplayChecker::~ReplayChecker() {
  if (stop_fd_ >= 0) close(stop_fd_);
}

int ReplayChecker::Running() {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

int ReplayChecker::Waiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_;
}

void ReplayChecker::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex, so that a thread in Enter can't test its condition, miss the change and
    // then sleep through the notification.
    stopping_ = true;
  }
  freed_.notify_all();
  const uint64_t one = 1;
  // Nobody reads the eventfd, so it stays readable and wakes the poll of each running check, not
  // just one.
  ssize_t ignored = write(stop_fd_, &one, sizeof one);
  (void)ignored;
}

// Takes a place and returns nothing, or returns why there is none. Each success must be followed
// by one Leave with the same keys.
std::optional<ReplayChecker::Outcome> ReplayChecker::Enter(const std::vector<std::string>& client) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The most checks any of the client's keys holds running, or waiting.
  auto most = [&](int Held::*what) {
    int n = 0;
    for (const std::string& key : client) {
      const auto held = clients_.find(key);
      if (held != clients_.end()) n = std::max(n, held->second.*what);
    }
    return n;
  };
  // Needs both a place in the server and no running check under any of the client's keys. Nobody
  // queues strictly: a newcomer that finds this true goes in even while others wait.
  auto free = [&] { return running_ < limits_.concurrent && most(&Held::running) == 0; };
  auto add = [&](int Held::*what, int n) {
    for (const std::string& key : client) {
      Held& held = clients_[key];
      held.*what += n;
      // Dropping idle keys keeps the map as small as the checks at hand.
      if (held.running == 0 && held.waiting == 0) clients_.erase(key);
    }
  };
  if (stopping_) return Outcome::kStopping;
  if (!free()) {
    // A client may have one check waiting behind its running one; a further one is refused at once
    // instead of holding a worker.
    if (most(&Held::waiting) > 0) return Outcome::kClientBusy;
    if (waiting_ >= limits_.waiting) return Outcome::kBusy;
    ++waiting_;
    add(&Held::waiting, 1);
    // The mutex is released during the wait, so Leave and Stop can get in, and is held again when
    // it returns.
    const bool got = freed_.wait_for(lock, limits_.wait, [&] { return stopping_ || free(); });
    --waiting_;
    // Undone before the outcome is looked at, so that stopping, running out of time and getting a
    // place all leave the counts right.
    add(&Held::waiting, -1);
    if (stopping_) return Outcome::kStopping;
    if (!got) return most(&Held::running) > 0 ? Outcome::kClientBusy : Outcome::kBusy;
  }
  ++running_;
  add(&Held::running, 1);
  return std::nullopt;
}

void ReplayChecker::Leave(const std::vector<std::string>& client) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    --running_;
    for (const std::string& key : client) {
      Held& held = clients_[key];
      // A key with a check still waiting keeps its entry.
      if (--held.running == 0 && held.waiting == 0) clients_.erase(key);
    }
  }
  // The one waiting for this client's check may not be the first in line.
  freed_.notify_all();
}

ReplayChecker::Verdict ReplayChecker::Check(std::string_view replay,
                                            const std::vector<std::string>& client) {
  if (std::optional<Outcome> refused = Enter(client)) return {*refused, {}, ""};
  // The mutex isn't held while the child runs; otherwise checks would go one at a time and Stop
  // would have to wait.
  Verdict verdict = RunChild(replay);
  Leave(client);
  return verdict;
}

// Starts the child, limits it, feeds it while listening for its verdict, then reaps it and judges
// the line by how it ended. Once the child has started, each way out goes through waitpid, so none
// stays a zombie. Failures of the check itself leave the outcome at its default and give a reason.
ReplayChecker::Verdict ReplayChecker::RunChild(std::string_view replay) {
  Verdict verdict;
  // The bytes go over a socket pair: a send to a child gone raises no SIGPIPE in the server.
  Ends in, out;
  if (command_.empty() || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in.fd) != 0 ||
      pipe2(out.fd, O_CLOEXEC) != 0) {
    verdict.reason = "no pipe for the replay check";
    return verdict;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // End 0 of `in` and end 1 of `out` are the child's. The copies made on 0 and 1 survive the exec;
  // the originals are close-on-exec and don't.
  posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
  // The server blocks its stop signals in every thread and ignores SIGPIPE: the child gets
  // neither (a child stopped or writing to a parent gone just ends).
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, pipe;
  sigemptyset(&none);
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &pipe);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> argv;
  for (const std::string& a : command_) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  // The path is taken as it stands, with no search of PATH.
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The server must let go of the child's ends: while it held the output's writing end, the read
  // below would never see the end of the output.
  in.Close(0);
  out.Close(1);
  if (spawned != 0) {
    // posix_spawn returns the error number itself, so errno isn't consulted.
    verdict.reason = std::string("can't start the replay check: ") + std::strerror(spawned);
    return verdict;
  }

  // The limits are set before the child is given its bytes: until then it has only started.
  const rlimit cpu{static_cast<rlim_t>(limits_.cpu_seconds), static_cast<rlim_t>(limits_.cpu_seconds + 1)};
  const rlimit memory{limits_.memory, limits_.memory};
  // Past the soft limit the child gets SIGXCPU; one second of CPU time later, at the hard limit,
  // SIGKILL.
  bool limited = prlimit(pid, RLIMIT_CPU, &cpu, nullptr) == 0;
  if (kLimitAddressSpace) limited = limited && prlimit(pid, RLIMIT_AS, &memory, nullptr) == 0;

  // One deadline covers sending the replay, waiting for the verdict and the child's exit.
  const Clock::time_point deadline = Clock::now() + limits_.wall;
  std::string said;
  bool timed_out = false;
  if (limited) {
    size_t written = 0;
    // There is nothing to send, so the child gets its end of input right away.
    if (replay.empty()) in.Close(1);
    while (out.fd[0] >= 0 && !stopping_) {
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        timed_out = true;
        break;
      }
      // Stop's eventfd only wakes the poll; the loop's condition ends it.
      pollfd polls[3] = {{out.fd[0], POLLIN, 0}, {stop_fd_, POLLIN, 0}, {in.fd[1], POLLOUT, 0}};
      // Once the input is closed its entry is left out of the poll.
      const int count = in.fd[1] >= 0 ? 3 : 2;
      if (poll(polls, count, static_cast<int>(left)) < 0 && errno != EINTR) break;
      if (count == 3 && polls[2].revents != 0) {
        // A send may take part of the bytes; `written` marks where the next one goes on.
        // MSG_DONTWAIT keeps a slow child from holding this thread past the deadline.
        ssize_t n = send(in.fd[1], replay.data() + written, replay.size() - written,
                         MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) written += static_cast<size_t>(n);
        // Done, or the child stopped reading: it says why, if anything, on its output.
        if (written == replay.size() || (n < 0 && errno != EAGAIN && errno != EINTR)) in.Close(1);
      }
      if (polls[0].revents != 0) {
        char buffer[256];
        ssize_t n = read(out.fd[0], buffer, sizeof buffer);
        // Output past the bound is still read but dropped, so a talkative child doesn't block on a
        // full pipe.
        if (n > 0 && said.size() < kMaxVerdictBytes) said.append(buffer, static_cast<size_t>(n));
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) out.Close(0);
      }
    }
  }
  in.Close(1);
  // Its output is closed: it is ending. Otherwise, or when it lingers, it is killed.
  int status = 0;
  pid_t ended = 0;
  // 0 means that the child is still running. After a timeout, a failed limit or a stop this loop
  // is skipped and `ended` stays 0, which leads to the kill below.
  while (!timed_out && limited && !stopping_ && (ended = waitpid(pid, &status, WNOHANG)) == 0 &&
         Clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(2));
  }
  if (ended != pid) {
    // SIGKILL also ends a child that is stopped.
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!limited) {
      verdict.reason = "can't limit the replay check";
      return verdict;
    }
    if (stopping_) {
      verdict.outcome = Outcome::kStopping;
      return verdict;
    }
    verdict.reason = "the replay check took more than " +
                     std::to_string(limits_.wall.count() / 1000) + " s";
    return verdict;
  }
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    // The kill above has already returned, so a SIGKILL seen here isn't from this function; it is
    // reported like the CPU limit.
    if (signal == SIGXCPU || signal == SIGKILL) {
      verdict.outcome = Outcome::kRefused;
      verdict.reason = "replaying it takes more than " + std::to_string(limits_.cpu_seconds) +
                       " s of CPU time";
    } else {
      verdict.reason = "the replay check ended by " + SignalName(signal);
    }
    return verdict;
  }
  std::string reason;
  const size_t line_end = said.find('\n');
  if (std::optional<ReplayFacts> facts = ReadVerdictLine(said.substr(0, line_end), &reason)) {
    // The facts count only from a child that exited with 0 and whose single line feed is its last
    // byte: a line cut short or followed by more is not believed.
    if (WEXITSTATUS(status) == 0 && line_end == said.size() - 1) {
      verdict.outcome = Outcome::kPlayed;
      verdict.facts = *facts;
      return verdict;
    }
  } else if (reason != "no verdict" && line_end == said.size() - 1) {
    // A refusal is taken whatever the exit status.
    verdict.outcome = Outcome::kRefused;
    verdict.reason = reason;
    return verdict;
  }
  verdict.reason = "the replay check said nothing (exit status " +
                   std::to_string(WEXITSTATUS(status)) + ")";
  return verdict;
}

}  // namespace scored

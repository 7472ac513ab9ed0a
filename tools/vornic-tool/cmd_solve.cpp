// vornic-tool solve: the best route through a level and the lives it costs, or a table of
// the costs of a range of levels on every difficulty, with how sure each figure is.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "game/difficulty.h"
#include "game/solve.h"
#include "game/world.h"
#include "tools/vornic-tool/command.h"

namespace {
constexpr const char* kUsage =
    "solve LEVEL DIFFICULTY [--nodes N] [--seconds S]  or  solve --table FIRST-LAST [--nodes N] "
    "[--seconds S]  (LEVEL 1 to 1000, DIFFICULTY easy, medium, hard or 0, 1, 2; N nodes, fields "
    "looked at, a try; S seconds a level)";
constexpr int kLastLevel = 1000;  // a later level's walk is long enough to stall the tool
constexpr const char* kModeNames[kDifficulties] = {"easy", "medium", "hard"};

using Clock = std::chrono::steady_clock;

constexpr int kToolTableBits = 22;  // 64 MiB of fields remembered

struct Request {
  bool table = false;
  int first = 1, last = 1, difficulty = kEasy;
  SolveLimits limits;
  double seconds = 0;  // 0: no time bound
};

int Refuse(const std::string& why) {
  std::fprintf(stderr, "solve: %s\nusage: vornic-tool %s\n", why.c_str(), kUsage);
  return 1;
}

bool ParseDifficulty(const std::string& text, int& out) {
  for (int mode = kEasy; mode <= kHard; ++mode) {
    if (text == kModeNames[mode] || text == std::to_string(mode)) {
      out = mode;
      return true;
    }
  }
  return false;
}

bool ParseLevel(const std::string& text, int& out) {
  return tool::ParseInt(text, out) && out >= 1 && out <= kLastLevel;
}

// "FIRST-LAST" or a single level.
bool ParseRange(const std::string& text, int& first, int& last) {
  const size_t dash = text.find('-');
  if (dash == std::string::npos) return ParseLevel(text, first) && ParseLevel(text, last);
  return ParseLevel(text.substr(0, dash), first) && ParseLevel(text.substr(dash + 1), last) &&
         first <= last;
}

// The arguments, or the reason they are refused.
std::string Parse(const std::vector<std::string>& args, Request& r) {
  std::vector<std::string> plain;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a != "--nodes" && a != "--seconds" && a != "--table") {
      plain.push_back(a);
      continue;
    }
    if (i + 1 == args.size()) return a + " needs a value";
    const std::string& value = args[++i];
    int n = 0;
    if (a == "--table") {
      if (r.table) return "--table is given twice";
      r.table = true;
      if (!ParseRange(value, r.first, r.last)) return "bad level range: " + value;
    } else if (!tool::ParseInt(value, n) || n < 1) {
      return "bad " + a + " value: " + value;
    } else if (a == "--nodes") {
      r.limits.max_nodes = n;
    } else {
      r.seconds = n;
    }
  }
  if (r.table) return plain.empty() ? "" : "unexpected argument: " + plain[0];
  if (plain.size() != 2) return "LEVEL and DIFFICULTY are needed";
  if (!ParseLevel(plain[0], r.first)) return "bad level: " + plain[0];
  if (!ParseDifficulty(plain[1], r.difficulty)) return "bad difficulty: " + plain[1];
  r.last = r.first;
  return "";
}

struct Timed {
  Solution s;
  double seconds = 0;
};

Timed Solve(int level, int difficulty, const Request& r) {
  SolveLimits limits = r.limits;
  const Clock::time_point start = Clock::now();
  if (r.seconds > 0) {
    const Clock::time_point end = start + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(r.seconds));
    limits.stop = [end] { return Clock::now() >= end; };
  }
  Timed t;
  t.s = SolveLevel(level, difficulty, limits);
  t.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return t;
}

// How sure a figure is, in a few words.
std::string Sureness(const Solution& s, const Request& r) {
  if (s.exhaustive) return s.found ? "proven best" : "proven: no route reaches the exit";
  std::string bound;
  switch (s.bound) {
    case SolveBound::kNodes:
      bound = "within " + std::to_string(r.limits.max_nodes) + " nodes a try";
      break;
    case SolveBound::kStopped:
      bound = "within " + std::to_string(static_cast<int64_t>(r.seconds)) + " seconds";
      break;
    case SolveBound::kLives:
    case SolveBound::kNone:
      bound = "looking no further than " + std::to_string(r.limits.max_lives) + " lives";
      break;
  }
  return std::string(s.found ? "best found " : "no route found ") + bound +
         "; every route costs at least " + std::to_string(s.lives_floor) + " lives";
}

int PrintRoute(const Request& r) {
  const Timed t = Solve(r.first, r.difficulty, r);
  const Solution& s = t.s;
  std::printf("level %d %s\n", r.first, kModeNames[r.difficulty]);
  if (s.found) {
    std::printf("route %s\n", RouteText(s.moves).c_str());
    std::printf("moves %zu steps %zu\n", s.moves.size(), RouteControls(s.moves, 1).size());
    std::printf("lives lost %d (tiles crumbled %d)%s\n", s.lives_lost, s.crumbles,
                s.lives_lost > kLives ? ", more than a game has" : "");
  } else {
    std::printf("route none\n");
  }
  std::printf("%s\n", Sureness(s, r).c_str());
  std::printf("nodes %" PRId64 " seconds %.2f\n", s.nodes, t.seconds);
  return 0;
}

int PrintTable(const Request& r) {
  const Clock::time_point start = Clock::now();
  std::printf("%-7s %-5s %5s %6s %6s %12s %8s\n", "mode", "level", "lives", "proven", "floor",
              "nodes", "seconds");
  for (int mode = kEasy; mode <= kHard; ++mode) {
    for (int level = r.first; level <= r.last; ++level) {
      const Timed t = Solve(level, mode, r);
      const Solution& s = t.s;
      const std::string lives = s.found ? std::to_string(s.lives_lost) : "-";
      std::printf("%-7s %-5d %5s %6s %6d %12" PRId64 " %8.2f\n", kModeNames[mode], level,
                  lives.c_str(), s.exhaustive ? "yes" : "no", s.lives_floor, s.nodes, t.seconds);
      std::fflush(stdout);
    }
  }
  std::printf("took %.1f seconds\n", std::chrono::duration<double>(Clock::now() - start).count());
  return 0;
}

int RunSolve(const std::vector<std::string>& args) {
  Request r;
  r.limits.table_bits = kToolTableBits;
  const std::string problem = Parse(args, r);
  if (!problem.empty()) return Refuse(problem);
  return r.table ? PrintTable(r) : PrintRoute(r);
}

const tool::Command kSolve("solve", kUsage, RunSolve);
}  // namespace

// The replay file: "VRPL", the format number, the header fields as variable-length numbers,
// the control runs, and a checksum of everything before it.
//
// A number is stored 7 bits a byte, low bits first, the top bit set on all but its last byte.
// A run is one number: (length - 1) * 32 + the controls, so a run of up to 4 steps is one
// byte. The checksum (32-bit FNV-1a, little-endian) catches damage, not forgery: the server
// proves a replay by playing it.
#include "game/replay.h"

#include "game/daily_date.h"
#include "game/difficulty.h"

namespace {
constexpr char kMagic[] = "VRPL";
// Format 2 added the daily run's date after the difficulty. A game on a difficulty is still
// written in format 1, byte for byte as before, so servers and tools of older builds take it.
constexpr int kFormat = 2;
constexpr int kFormatNoDaily = 1;
constexpr int kControlBits = 5;
constexpr int kMaxWeek = 1000000;
constexpr int kMaxLevel = 1000000;
constexpr uint8_t kFlagSlow = 1, kFlagQuit = 2;
constexpr size_t kChecksumBytes = 4;

uint32_t Checksum(std::string_view bytes) {
  uint32_t h = 2166136261u;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

void PutNumber(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

// Scores can be below 0 (a level can score less than nothing), so they are stored zigzag.
uint64_t Zigzag(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
int64_t Unzigzag(uint64_t v) {
  return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

// Reads the fields in order; the first failure is kept and every later read fails too.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  bool Number(uint64_t& v, const char* what) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (!Byte(what)) return false;
      const uint8_t b = static_cast<uint8_t>(bytes_[pos_ - 1]);
      if (shift == 63 && b > 1) return Fail(std::string(what) + " is out of range");
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return true;
    }
    return Fail(std::string(what) + " is out of range");
  }
  // A number from `low` to `high`.
  bool Ranged(int64_t& v, int64_t low, int64_t high, const char* what) {
    uint64_t raw = 0;
    if (!Number(raw, what)) return false;
    if (raw > static_cast<uint64_t>(high) || static_cast<int64_t>(raw) < low)
      return Fail(std::string(what) + " " + std::to_string(raw) + " is out of range");
    v = static_cast<int64_t>(raw);
    return true;
  }
  bool Text(std::string& out, size_t most, const char* what) {
    int64_t n = 0;
    if (!Ranged(n, 0, static_cast<int64_t>(most), what)) return false;
    if (Left() < static_cast<size_t>(n)) return Fail(std::string("the replay ends inside ") + what);
    out.assign(bytes_.substr(pos_, static_cast<size_t>(n)));
    pos_ += static_cast<size_t>(n);
    return true;
  }
  bool Byte(const char* what) {
    if (pos_ >= bytes_.size()) return Fail(std::string("the replay ends inside ") + what);
    ++pos_;
    return true;
  }
  uint8_t Last() const { return static_cast<uint8_t>(bytes_[pos_ - 1]); }
  size_t Left() const { return bytes_.size() - pos_; }
  bool Fail(std::string why) {
    if (error.empty()) error = std::move(why);
    return false;
  }
  std::string error;

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

bool ReadVersion(Reader& in, Replay& r, int64_t& format) {
  int64_t rules = 0;
  if (!in.Ranged(format, 0, 255, "the format")) return false;
  if (format != kFormat && format != kFormatNoDaily)
    return in.Fail("the replay's format " + std::to_string(format) + " is not " +
                   std::to_string(kFormatNoDaily) + " or " + std::to_string(kFormat));
  if (!in.Ranged(rules, 0, 1 << 30, "the rules version")) return false;
  if (rules != kReplayRules)
    return in.Fail("the replay was made by play rules " + std::to_string(rules) +
                   ", this build plays rules " + std::to_string(kReplayRules));
  r.rules = static_cast<int>(rules);
  return true;
}

bool ReadFields(Reader& in, Replay& r, int64_t format) {
  int64_t week = 0, level = 0, steps = 0, count = 0, daily = 0;
  uint64_t score = 0;
  if (!in.Text(r.build, kMaxBuildText, "the build text")) return false;
  if (!in.Ranged(week, 0, kMaxWeek, "the week")) return false;
  r.week = static_cast<int>(week);
  if (!in.Byte("the difficulty")) return false;
  if (in.Last() > kHard)
    return in.Fail("the difficulty " + std::to_string(in.Last()) + " is out of range");
  r.difficulty = in.Last();
  if (format != kFormatNoDaily) {
    if (!in.Ranged(daily, 0, 1 << 30, "the daily date")) return false;
    if (daily != 0 && !ValidDailyDate(static_cast<int>(daily)))
      return in.Fail("the daily date " + std::to_string(daily) + " is not a day");
    r.daily = static_cast<int>(daily);
  }
  if (!in.Byte("the flags")) return false;
  const uint8_t flags = in.Last();
  if ((flags & ~(kFlagSlow | kFlagQuit)) != 0) return in.Fail("the flags are unknown");
  r.slow_system = (flags & kFlagSlow) != 0;
  r.quit = (flags & kFlagQuit) != 0;
  if (!in.Number(score, "the score")) return false;
  r.score = Unzigzag(score);
  if (!in.Ranged(level, 1, kMaxLevel, "the level")) return false;
  r.level = static_cast<int>(level);
  if (!in.Ranged(steps, 1, kMaxReplaySteps, "the step count")) return false;
  r.steps = steps;
  // Every run takes a byte at least, so the count is bounded by what is left.
  if (!in.Ranged(count, 1, static_cast<int64_t>(in.Left()), "the run count")) return false;
  r.runs.reserve(static_cast<size_t>(count));
  int64_t total = 0;
  for (int64_t k = 0; k < count; ++k) {
    int64_t v = 0;
    if (!in.Ranged(v, 0, (kMaxReplaySteps << kControlBits) - 1, "a run")) return false;
    const ControlRun run{static_cast<uint8_t>(v & kCtlAll),
                         static_cast<uint32_t>((v >> kControlBits) + 1)};
    total += run.length;
    if (total > r.steps)
      return in.Fail("the runs hold more steps than the header's " + std::to_string(r.steps));
    r.runs.push_back(run);
  }
  if (total != r.steps)
    return in.Fail("the runs hold " + std::to_string(total) + " steps, the header " +
                   std::to_string(r.steps));
  return true;
}
}  // namespace

void Replay::AddStep(uint8_t controls) {
  controls &= kCtlAll;
  ++steps;
  if (!runs.empty() && runs.back().controls == controls) {
    ++runs.back().length;
    return;
  }
  runs.push_back({controls, 1});
}

std::string ReplayBuildText() {
  std::string text = "vornic, ";
#if defined(__clang__)
  text += "clang ";
#elif defined(__GNUC__)
  text += "gcc ";
#endif
#if defined(__VERSION__)
  text += __VERSION__;
#endif
  return text.substr(0, kMaxBuildText);
}

std::string EncodeReplay(const Replay& r) {
  std::string out = kMagic;
  const bool daily = r.daily != 0;
  PutNumber(out, daily ? kFormat : kFormatNoDaily);
  PutNumber(out, static_cast<uint64_t>(r.rules));
  const std::string build = r.build.substr(0, kMaxBuildText);
  PutNumber(out, build.size());
  out += build;
  PutNumber(out, static_cast<uint64_t>(r.week));
  out += static_cast<char>(r.difficulty);
  if (daily) PutNumber(out, static_cast<uint64_t>(r.daily));
  out += static_cast<char>((r.slow_system ? kFlagSlow : 0) | (r.quit ? kFlagQuit : 0));
  PutNumber(out, Zigzag(r.score));
  PutNumber(out, static_cast<uint64_t>(r.level));
  PutNumber(out, static_cast<uint64_t>(r.steps));
  PutNumber(out, r.runs.size());
  for (const ControlRun& run : r.runs)
    PutNumber(out, (static_cast<uint64_t>(run.length - 1) << kControlBits) | run.controls);
  const uint32_t sum = Checksum(out);
  for (size_t k = 0; k < kChecksumBytes; ++k) out += static_cast<char>((sum >> (8 * k)) & 0xFF);
  return out;
}

ReadReplay DecodeReplay(std::string_view bytes) {
  ReadReplay result;
  const size_t magic = sizeof kMagic - 1;
  if (bytes.size() > kMaxReplayBytes) {
    result.error = "the replay is larger than " + std::to_string(kMaxReplayBytes) + " bytes";
    return result;
  }
  if (bytes.size() < magic + kChecksumBytes || bytes.substr(0, magic) != kMagic) {
    result.error = "this is not a replay";
    return result;
  }
  const std::string_view body = bytes.substr(0, bytes.size() - kChecksumBytes);
  uint32_t stored = 0;
  for (size_t k = 0; k < kChecksumBytes; ++k)
    stored |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[body.size() + k])) << (8 * k);
  Reader in(body.substr(magic));
  int64_t format = 0;
  // The version is read before the checksum is looked at, so another build's replay is
  // refused as such and not as damaged.
  if (ReadVersion(in, result.replay, format) && Checksum(body) != stored)
    in.Fail("the replay is damaged (its checksum does not match)");
  if (in.error.empty() && ReadFields(in, result.replay, format) && in.Left() != 0)
    in.Fail("the replay has bytes after its last run");
  result.error = in.error;
  if (!result.ok()) result.replay = Replay{};
  return result;
}

uint8_t ReplayCursor::Next() {
  if (run_ >= replay_.runs.size()) return 0;
  const ControlRun& run = replay_.runs[run_];
  if (++used_ >= run.length) {
    ++run_;
    used_ = 0;
  }
  ++taken_;
  return run.controls;
}

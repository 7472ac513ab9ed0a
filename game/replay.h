// A game's replay: what the play loop read in each of its steps, with a header saying which
// game it was and how it ended. The controls are stored as runs of equal steps, so a
// 10-minute game takes a few kilobytes. Replays are outside bytes (score files' neighbours,
// uploads): the reader refuses anything damaged, foreign or too big, with a reason, in time
// and memory bounded by the byte count.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The controls of player 1 held in one step of a game, as the play loop read them.
enum ControlBit : uint8_t {
  kCtlUp = 1,
  kCtlDown = 2,
  kCtlLeft = 4,
  kCtlRight = 8,
  kCtlAction = 16,
};
inline constexpr uint8_t kCtlAll = 31;

// The version of the play rules. Raise it with any change to the play loop or the level
// generator that can change where a given input leads; replays of other rules are refused.
inline constexpr int kReplayRules = 1;
// The world takes one step per frame, 60 a second.
inline constexpr int kStepsPerSecond = 60;
// The longest game a replay holds: three hours of steps. Longer games are not recorded; a
// replay claiming more is refused before anything is played.
inline constexpr int64_t kMaxReplaySteps = 3LL * 60 * 60 * kStepsPerSecond;
// No replay is larger than this (a 10-minute game takes a few kilobytes).
inline constexpr size_t kMaxReplayBytes = 1 << 20;
// The build text is cut to this length.
inline constexpr size_t kMaxBuildText = 48;

// A run of `length` steps with the same held controls.
struct ControlRun {
  uint8_t controls = 0;
  uint32_t length = 0;
};

struct Replay {
  int rules = kReplayRules;
  std::string build;             // what made it, for people (compiler and game)
  int week = 0;                  // GameWeek() of the game
  int difficulty = 0;            // 0 Easy, 1 Medium, 2 Hard
  int daily = 0;                 // the day (YYYYMMDD) of a daily run; 0 on a difficulty
  bool slow_system = false;      // slow-system mode (frames drawn every other step) was on
  bool quit = false;             // the last step ended the game from the pause menu
  int64_t score = 0;             // the game's final score
  int level = 1;                 // the level it ended on
  int64_t steps = 0;             // logic steps, kStepsPerSecond a second
  std::vector<ControlRun> runs;  // their lengths add up to `steps`

  // Appends one step's controls (bits above kCtlAll are dropped).
  void AddStep(uint8_t controls);
};

// The text of this build for Replay::build.
std::string ReplayBuildText();

// The replay's bytes.
std::string EncodeReplay(const Replay& replay);

// A replay read from bytes, or the reason it was refused ("" when it was read).
struct ReadReplay {
  Replay replay;
  std::string error;
  bool ok() const { return error.empty(); }
};
// Reads replay bytes: the magic, the format, the rules version, every field's range, the
// run lengths against the step count and the checksum. Refuses with a reason.
ReadReplay DecodeReplay(std::string_view bytes);

// Walks the steps of a replay one by one.
class ReplayCursor {
 public:
  explicit ReplayCursor(const Replay& replay) : replay_(replay) {}
  // The controls of the next step; 0 past the end.
  uint8_t Next();
  // Steps handed out so far.
  int64_t taken() const { return taken_; }
  const Replay& replay() const { return replay_; }

 private:
  const Replay& replay_;
  size_t run_ = 0;
  uint32_t used_ = 0;  // steps taken of the current run
  int64_t taken_ = 0;
};

// The guided first level: Easy level 1 in a world of its own, with one hint at a time drawn
// over the field and pointing at the cell it speaks of. It keeps no record, writes no replay
// and leaves the player's last game, the tables and the title's difficulty as they were.
#pragma once
#include <cstdint>
#include <string>

#include "game/world.h"

// The hints in the order a player meets them; kDone and kFell close the level.
enum class GuideHint : uint8_t { kWalk, kDrops, kHole, kExit, kTakeExit, kDone, kFell };

// How far the player has come in the guided level.
struct GuidedLevel {
  GuideHint hint = GuideHint::kWalk;
  int shown = 0;     // steps the hint has been up
  int landings = 0;  // walks ended while it has been up
  bool crumbled = false;       // a tile of the level has crumbled
  int hole_x = 0, hole_y = 0;  // the last one
  bool over = false;           // finished or lost: the guide leaves after its last hint
};

inline constexpr int kGuideDifficulty = 0;  // Easy: its level 1 is a short strip to the exit
inline constexpr int kHintSteps = 120;      // a hint stays up at least 2 s before the next

// The guided level's world: the first level of Easy, not recorded.
World NewGuideWorld();

// Moves the hint on by what a step of `w` did.
void FollowGuide(GuidedLevel& g, const World& w, const StepEvents& e);

// The cell the hint points at.
struct GuideCell {
  int x = 0, y = 0;
};
GuideCell GuidePoint(const GuidedLevel& g, const World& w);

// The hint's line, and the line under it (may be empty).
std::string GuideText(const GuidedLevel& g);
std::string GuideDetail(const GuidedLevel& g, const World& w);

// Plays the guided level on the screen until it is finished, lost, or left with Escape.
enum class GuideEnd : uint8_t { kFinished, kFell, kSkipped };
GuideEnd PlayGuide();

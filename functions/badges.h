// Badges: earned during a game, kept in its score record as bits, announced by a comment
// and the jingle. The bits belong to the game (its world); the titles to the framework.
#pragma once
#include <string>

struct BadgeState {
  std::string BadgeT[17];  // badge titles by badge number 1 to 16
};

// Read-only: SetBadgeTitle is the only way to change it.
extern const BadgeState& Badges;

// The title announced for badge fn (1 to 16; others have none).
void SetBadgeTitle(int fn, const std::string& title);

// Sets badge bit fn (1 to 30) in `Mybadges`, shows a comment and plays the badge jingle.
void GiveBadge(int& Mybadges, int fn);

// No badge titled, as at the start of a run (for tests).
void ResetBadgeState();

// Badges: earned during a game, kept in its score record as bits, announced by a comment
// and the jingle. The bits belong to the game (its world); the titles to the framework.
#pragma once
#include <string>

// Written only by functions/badges.cpp.
struct BadgeState {
  std::string BadgeT[17];  // badge titles by badge number 1 to 16
};

extern BadgeState Badges;

// Sets badge bit fn (1 to 30) in `Mybadges`, shows a comment and plays the badge jingle.
void GiveBadge(int& Mybadges, int fn);

// Badges: earned during a game, kept in its score record as bits, announced by a comment
// and the jingle.
#pragma once
#include <string>

// Written only by functions/badges.cpp.
struct BadgeState {
  int Mybadges = 0;        // badge bits earned in this game
  std::string BadgeT[17];  // badge titles by badge number 1 to 16
};

extern BadgeState Badges;

// Sets badge bit fn (1 to 30), shows a comment and plays the badge jingle.
void GiveBadge(int fn);
// A new game starts with no badges earned.
void ClearBadges();

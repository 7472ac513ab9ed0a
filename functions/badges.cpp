// Badges: the bits of a game, the comment and the jingle.
#include "functions/badges.h"

#include "functions/assets.h"
#include "functions/comments.h"
#include "functions/sound.h"

namespace {
BadgeState Titles;
}  // namespace

const BadgeState& Badges = Titles;

void SetBadgeTitle(int fn, const std::string& title) {
  if (fn >= 1 && fn <= 16) Titles.BadgeT[fn] = title;
}

void GiveBadge(int& Mybadges, int fn) {
  // Bits 31 and 32 are never kept in a badge set, so only badges 1 to 30 exist.
  if (fn < 1 || fn > 30) return;
  Mybadges = (Mybadges | (1 << (fn - 1))) & 0x3FFFFFFF;
  const std::string title = fn <= 16 ? Badges.BadgeT[fn] : std::string();
  AddComment(title + " : Badge earned", 1);
  // Unlike an effect, the jingle plays even at effect volume 0 (silently, then).
  PlayOnPool(Assets.BadgeGet, SfxVolume());
}

void ResetBadgeState() { Titles = BadgeState{}; }

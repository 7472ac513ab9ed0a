// The high-score panel (ranked table, time line, information box), the score pop-ups and
// the badge bit operations.
#include "functions/score_tables.h"

#include <cinttypes>
#include <cstdio>
#include <iterator>

#include "functions/assets.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "functions/hooks.h"
#include "functions/input_map.h"
#include "functions/options_panel.h"
#include "functions/scores.h"
#include "functions/timedate.h"
#include "platform/platform.h"
#include "state/app.h"
#include "state/debug_log.h"

ScoreTableState ScoreTables;

namespace {

constexpr int kTableRows = 25;
constexpr int kKeptPoints = 50;  // matching records beyond the 50 newest are pruned unless ranked
constexpr int kTimeLineHeight = 150;
constexpr int kPopupFrames = 120;

struct Panel {
  int X, B, fwide, fmode;
};

bool Matches(const Scores& r, int fmode, int flevel, int fflags) {
  return r.GameMode == fmode && r.Level == flevel && r.GameFlags == fflags;
}

bool InTable(const ScoreRef& r) {
  for (int k = 1; k <= kTableRows; ++k) {
    if (Scoreboard.HighTable[k] == r) return true;
  }
  return false;
}

// Ranks the matching records of `list` into HighTable; equal scores keep list order, so
// the newer ranks first. Returns the top score, at least 1 (it scales the time line).
int64_t BuildTable(const ScoreList& list, int fmode, int flevel, int fflags) {
  for (int k = 1; k <= kTableRows; ++k) Scoreboard.HighTable[k] = nullptr;
  int64_t top = 0;
  for (const ScoreRef& r : list) {
    if (!Matches(*r, fmode, flevel, fflags)) continue;
    if (r->Score > top) top = r->Score;
    int slot = 0;
    for (int k = 1; k <= kTableRows && slot == 0; ++k) {
      if (!Scoreboard.HighTable[k] || Scoreboard.HighTable[k]->Score < r->Score) slot = k;
    }
    if (slot == 0) continue;
    for (int k = kTableRows; k > slot; --k) Scoreboard.HighTable[k] = Scoreboard.HighTable[k - 1];
    Scoreboard.HighTable[slot] = r;
  }
  return top == 0 ? 1 : top;
}

bool HeldLeft() { return platform::In().MouseDown(1) && !PanelHasMouse(); }

// Draws the time line of the matching records, newest at the right, and prunes.
void DrawTimeLine(ScoreList& list, const Panel& p, int fmode, int flevel, int fflags,
                  int64_t top, ScoreRef& drawscore) {
  auto& gfx = platform::Gfx();
  const int B = p.B;
  int px = Display.JScrw - 24 + App.fscroll;
  int prev_x = 0, prev_y = 0;
  bool have_prev = false;
  int n = 0;
  for (auto it = list.begin(); it != list.end();) {
    ScoreRef r = *it;
    if (!Matches(*r, fmode, flevel, fflags)) {
      ++it;
      continue;
    }
    ++n;
    if (n == App.HoldMe && !drawscore) drawscore = r;
    bool prune = n > kKeptPoints && !InTable(r);
    if (px > p.X - 6) {
      // Height in the strip; a negative score sits on its bottom line.
      __int128 scaled = static_cast<__int128>(r->Score) * kTimeLineHeight / top;
      int v = scaled < 0 ? 0 : static_cast<int>(scaled);
      int y = B - v;
      SetCol(255 - v, 255, 80, 1);
      drawimg(Assets.CommonIconsF, px - 8, y - 8, 7, 1);
      if (have_prev) {
        SetCol(255, 80 + v, 80);
        gfx.DrawLine(px, y, prev_x, prev_y);
      }
      SetCol(0, 0, 0, 0.3f);
      gfx.DrawLine(px - 9, B - kTimeLineHeight, px - 9, B - 1);
      if (Mousein(px - 9, B - kTimeLineHeight, 19, kTimeLineHeight)) {
        drawscore = r;
        if (HeldLeft()) App.HoldMe = n;
      }
      if (drawscore == r) {
        SetCol(255, 255, 255, 0.3f);
        gfx.DrawRect(px - 9, B - kTimeLineHeight, 19, kTimeLineHeight);
      }
      prev_x = px;
      prev_y = y;
      have_prev = true;
      px -= 18;
    }
    if (drawscore == r && HeldLeft()) App.HoldMe = n;
    if (prune) {
      Trace("Score record pruned (not ranked, beyond the 50 newest), difficulty " +
            std::to_string(r->GameMode));
      it = list.erase(it);
    } else {
      ++it;
    }
  }
  // The strip's ends scroll it: the left end brings older games into view.
  if (Mousein(Display.JScrw - (p.fwide + 32), B - kTimeLineHeight, 64, kTimeLineHeight) &&
      App.fscroll < 1000) {
    App.fscroll += 8;
  }
  if (Mousein(Display.JScrw - 32, B - kTimeLineHeight, 62, kTimeLineHeight) && App.fscroll > 0) {
    App.fscroll -= 8;
  }
}

void DrawInfoBox(const Scores& r, const Panel& p) {
  auto& gfx = platform::Gfx();
  const int X = p.X, B = p.B;
  if (p.fmode < 0) {
    SetCol(125, 180, 125, 1);
  } else {
    SetCol(255, 255, 255, 0.6f);
  }
  gfx.DrawRect(X - 4, B - 719, p.fwide, 140);
  gfx.SetImageFont(Assets.Font[1]);
  SetCol(80, 80, 0, 1);
  Text(X + 2, B - 715, r.Name);
  SetCol(0, 0, 80);
  Text(X + p.fwide - 6, B - 694, std::to_string(r.Score), 2, 0);
  gfx.SetImageFont(Assets.Font[4]);
  SetCol(0, 80, 0);
  if (r.Best[30] == 1) Text(X + 2, B - 669, "Complete!", 0, 1);
  gfx.SetImageFont(Assets.Font[3]);
  SetCol(0, 0, 0);
  Text(X + 2, B - 583, StampDate(r.Timestamp) + ", " + StampTime(r.Timestamp), 0, 2);
  SetSize(0.28f);
  SetCol(255, 255, 255, 1);
  for (int m = 1; m <= App.GameBadges && m <= 32; ++m) {
    if (GetFlag(r.Badges, m) == 1) drawimg(Assets.BadgeIcons, X + 4 + (m - 1) * 20, B - 629, m - 1, 1);
  }
  SetSize(1);
}

int GraphList(ScoreList& list, int fleft, int fwide, int fmode, int flevel, int fflags,
              int fdodraw) {
  auto& gfx = platform::Gfx();
  const bool draw = fdodraw != 0;
  const Panel p{fleft + 7, Display.JScrh - 10, fwide, fmode};
  const int64_t top = BuildTable(list, fmode, flevel, fflags);
  ScoreRef drawscore;
  if (draw) {
    ResetDraw();
    SetCol(0, 0, 0, 0.6f);
    gfx.DrawRect(p.X, p.B - 575, fwide + 2, 575);
    SetCol(0, 0, 80);
    gfx.DrawLine(p.X, p.B - kTimeLineHeight, Display.JScrw - 8, p.B - kTimeLineHeight);
    DrawTimeLine(list, p, fmode, flevel, fflags, top, drawscore);
  }
  gfx.SetImageFont(Assets.Font[3]);
  int best = 0;
  bool first = true;
  for (int k = 1; k <= kTableRows; ++k) {
    const ScoreRef& r = Scoreboard.HighTable[k];
    if (!r) continue;
    if (first) {
      best = static_cast<int>(r->Score);
      if (fmode >= 0) Scoreboard.ThisIsHigh = r;
      first = false;
    }
    if (!draw) continue;
    const int row_top = p.B - 579 + (k - 1) * 17;
    if (k == App.HoldMe - 1000 && !drawscore) drawscore = r;
    SetCol(255, 255, 255, 1);
    if (Mousein(p.X + 2, row_top, fwide, 18)) {
      drawscore = r;
      if (HeldLeft()) App.HoldMe = k + 1000;
    }
    Text(p.X + 2, row_top, r->Name.substr(0, 24));
    char digits[32];
    std::snprintf(digits, sizeof digits, "%012" PRId64, r->Score);
    Text(p.X + fwide - 6, row_top, digits, 2, 0);
    if (drawscore == r) {
      SetCol(255, 255, 255, 0.3f);
      gfx.DrawRect(p.X + 2, row_top, fwide, 17);
    }
  }
  if (draw && drawscore) DrawInfoBox(*drawscore, p);
  return best;
}

}  // namespace

int Graph(int fleft, int fwide, int fmode, int flevel, int fflags, int fdodraw) {
  return GraphList(Scoreboard.Highscores, fleft, fwide, fmode, flevel, fflags, fdodraw);
}

int AltGraph(int fleft, int fwide, int fmode, int flevel, int fflags, int fdodraw) {
  return GraphList(Scoreboard.AltScores, fleft, fwide, fmode, flevel, fflags, fdodraw);
}

void Gimme(int fp, int fx, int fy, int fr, int fg, int fb) {
  AddScore(fp);
  ore o;
  o.n = fp;
  o.x = static_cast<float>(fx);
  o.y = static_cast<float>(fy);
  o.t = kPopupFrames;
  o.r = fr;
  o.g = fg;
  o.b = fb;
  ScoreTables.scoreget.push_back(o);
}

void DrawScores() {
  platform::Gfx().SetImageFont(Assets.Font[3]);
  ResetDraw();
  auto& pops = ScoreTables.scoreget;
  for (auto it = pops.begin(); it != pops.end();) {
    it->t -= 1;
    it->y -= 0.25f;
    SetCol(it->r, it->g, it->b, static_cast<float>(it->t) / kPopupFrames);
    Text(static_cast<int>(it->x - ScoreTables.scrx), static_cast<int>(it->y - ScoreTables.scry),
         std::to_string(it->n), 1, 1);
    it = it->t <= 0 ? pops.erase(it) : std::next(it);
  }
}

int GetFlag(int fbi, int fbp) {
  if (fbp < 1 || fbp > 32) return 0;
  return static_cast<int>((static_cast<uint32_t>(fbi) >> (fbp - 1)) & 1u);
}

int SetFlag(int fi, int fp, int fv) {
  uint32_t v = static_cast<uint32_t>(fi);
  if (fp >= 1 && fp <= 32) {
    uint32_t bit = 1u << (fp - 1);
    v = fv != 0 ? (v | bit) : (v & ~bit);
  }
  return static_cast<int>(v & 0x3FFFFFFFu);
}

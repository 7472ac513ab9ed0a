// The high-score panel (ranked table, time line, information box), the score pop-ups and
// the badge bit operations.
#include "functions/score_tables.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "functions/assets.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "functions/frame.h"
#include "functions/hooks.h"
#include "functions/input_map.h"
#include "functions/options_panel.h"
#include "functions/replay_files.h"
#include "functions/scores.h"
#include "functions/timedate.h"
#include "platform/platform.h"
#include "state/app.h"
#include "state/debug_log.h"

namespace {

ScoreTableState Tables;

constexpr int kKeptPoints = 50;  // matching records beyond the 50 newest are pruned unless ranked
constexpr int kTimeLineHeight = 150;
constexpr int kPopupFrames = 120;

constexpr int kRowPitch = 17;     // the rows' pitch where the font is small enough
constexpr int kInfoHeight = 140;  // the information box
constexpr int kRightGap = 8;      // between the scores and the panel's right edge
constexpr int kRowGap = 4;        // between the rows and the time line
constexpr int kWatchGap = 16;     // between the date and "Watch Replay" in the information box

struct Panel {
  int X, B, fwide, fmode;
  int top = 0;        // the first row's top
  int pitch = 0;      // from row to row
  float scale = 1;    // of the rows' text
};

// Rows at the font's line height, from the time line up; where they would pass the roof
// they share the room up to it, at a smaller text scale.
void LayOutRows(Panel& p) {
  const int line = std::max(1, platform::Gfx().TextHeight("0"));
  const int bottom = p.B - kTimeLineHeight - kRowGap;
  const int own_top = bottom - kTableRows * kRowPitch;
  const int roof = ScoreTables.roof > 0 ? std::min(ScoreTables.roof, own_top) : own_top;
  p.pitch = std::max(kRowPitch, std::min(line, (bottom - roof) / kTableRows));
  p.scale = std::min(1.0f, static_cast<float>(p.pitch) / static_cast<float>(line));
  p.top = bottom - kTableRows * p.pitch;
}

// The name cut to what fits in `wide` at the row's scale.
std::string FittedName(const std::string& name, int wide, float scale) {
  std::string shown = name.substr(0, 24);
  while (!shown.empty() && ScaledWidth(shown, scale) > wide) shown.pop_back();
  return shown;
}

bool Matches(const Scores& r, int fmode, int flevel, int fflags) {
  return r.GameMode == fmode && r.Level == flevel && r.GameFlags == fflags;
}

bool InTable(const ScoreRef& r) {
  for (int k = 1; k <= kTableRows; ++k) {
    if (ScoreTables.HighTable[k] == r) return true;
  }
  return false;
}

// Ranks the matching records of `list` into HighTable; equal scores keep list order, so
// the newer ranks first. Returns the top score, at least 1 (it scales the time line).
int64_t BuildTable(const ScoreList& list, int fmode, int flevel, int fflags) {
  for (int k = 1; k <= kTableRows; ++k) Tables.HighTable[k] = nullptr;
  int64_t top = 0;
  for (const ScoreRef& r : list) {
    if (!Matches(*r, fmode, flevel, fflags)) continue;
    if (r->Score > top) top = r->Score;
    int slot = 0;
    for (int k = 1; k <= kTableRows && slot == 0; ++k) {
      if (!ScoreTables.HighTable[k] || ScoreTables.HighTable[k]->Score < r->Score) slot = k;
    }
    if (slot == 0) continue;
    for (int k = kTableRows; k > slot; --k) Tables.HighTable[k] = Tables.HighTable[k - 1];
    Tables.HighTable[slot] = r;
  }
  return top == 0 ? 1 : top;
}

bool HeldLeft() {
  return platform::In().MouseDown(platform::kMouseLeft) && !PanelHasMouse();
}

// Draws the time line of the matching records, newest at the right, and prunes.
void DrawTimeLine(const ScoreList& list, const Panel& p, int fmode, int flevel, int fflags,
                  int64_t top, ScoreRef& drawscore) {
  auto& gfx = platform::Gfx();
  const int B = p.B;
  int px = Display.JScrw - 24 + ScoreTables.fscroll;
  int prev_x = 0, prev_y = 0;
  bool have_prev = false;
  int n = 0;
  std::vector<ScoreRef> pruned;
  for (const ScoreRef& r : list) {
    if (!Matches(*r, fmode, flevel, fflags)) continue;
    ++n;
    if (n == ScoreTables.HoldMe && !drawscore) drawscore = r;
    if (n > kKeptPoints && !InTable(r)) pruned.push_back(r);
    if (px > p.X - 6) {
      // Height in the strip; a negative score sits on its bottom line.
      __int128 scaled = static_cast<__int128>(r->Score) * kTimeLineHeight / top;
      int v = scaled < 0 ? 0 : static_cast<int>(scaled);
      int y = B - v;
      SetCol(255 - v, 255, 80, 1);
      drawimg(Assets.CommonIconsF, px - 8, y - 8, icons::kGraphPoint, kMainSprites);
      if (have_prev) {
        SetCol(255, 80 + v, 80);
        gfx.DrawLine(px, y, prev_x, prev_y);
      }
      SetCol(0, 0, 0, 0.3f);
      gfx.DrawLine(px - 9, B - kTimeLineHeight, px - 9, B - 1);
      if (Mousein(px - 9, B - kTimeLineHeight, 19, kTimeLineHeight)) {
        drawscore = r;
        if (HeldLeft()) Tables.HoldMe = n;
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
    if (drawscore == r && HeldLeft()) Tables.HoldMe = n;
  }
  for (const ScoreRef& r : pruned) {
    Trace("Score record pruned (not ranked, beyond the 50 newest), difficulty " +
          std::to_string(r->GameMode));
    ForgetReplay(*r);
    DropRecord(r);
  }
  // The strip's ends scroll it: the left end brings older games into view.
  if (Mousein(Display.JScrw - (p.fwide + 32), B - kTimeLineHeight, 64, kTimeLineHeight) &&
      ScoreTables.fscroll < 1000) {
    Tables.fscroll += 8;
  }
  if (Mousein(Display.JScrw - 32, B - kTimeLineHeight, 62, kTimeLineHeight) &&
      ScoreTables.fscroll > 0) {
    Tables.fscroll -= 8;
  }
}

constexpr int kInfoPad = 4;  // between the information box's edge and its lines

// The information box's line heights, by the fonts it draws with.
struct InfoLines {
  int name, complete, date;
  int score;   // the score's top from the box's, under the name
  int height;
};

InfoLines MeasureInfoBox() {
  auto& gfx = platform::Gfx();
  InfoLines l{};
  gfx.SetImageFont(Assets.Font[kFontMain24]);
  l.name = gfx.TextHeight("Ag");
  gfx.SetImageFont(Assets.Font[kFontMain20]);
  l.complete = gfx.TextHeight("Ag");
  gfx.SetImageFont(Assets.Font[kFontText16]);
  l.date = gfx.TextHeight("Ag");
  constexpr int kBadgeRow = 20;
  constexpr int kScoreTop = 25;  // where the fonts are small enough
  // The name, the score under it, "Complete!", the badges and the date.
  l.score = std::max(kScoreTop, kInfoPad + l.name);
  l.height = std::max(kInfoHeight, l.score + l.name + l.complete + kBadgeRow + l.date + kInfoPad);
  return l;
}

// The box's top, in place of rows: where no ranked row is, else at the rows' foot or head,
// whichever leaves the row of its record (`anchor`, 0 for none) in sight, else beside that
// row. Where the panel has room above the rows, the box stands there and hides none.
int PlaceInfoBox(const Panel& p, int rows, int anchor, int height) {
  const int head = p.top, foot = p.top + kTableRows * p.pitch;
  if (ScoreTables.roof == 0 || head - height >= ScoreTables.roof) return head - height;
  if (head + rows * p.pitch + height <= foot) return foot - height;
  if (anchor == 0) return foot - height;
  const int row_top = head + (anchor - 1) * p.pitch, row_bottom = row_top + p.pitch;
  if (foot - height >= row_bottom) return foot - height;
  if (head + height <= row_top) return head;
  return row_bottom + height <= foot ? row_bottom : row_top - height;
}

void DrawInfoBox(const Scores& r, const Panel& p, int top, const InfoLines& l) {
  auto& gfx = platform::Gfx();
  const int X = p.X;
  if (p.fmode < 0) {
    SetCol(125, 180, 125, 1);
  } else {
    SetCol(255, 255, 255, 0.6f);
  }
  const int bottom = top + l.height;
  gfx.DrawRect(X - 4, top, p.fwide, l.height);
  const int wide = p.fwide - 12;
  gfx.SetImageFont(Assets.Font[kFontMain24]);
  SetCol(80, 80, 0, 1);
  ScaledText(X + 2, top + kInfoPad, r.Name, FitWidth(r.Name, wide));
  SetCol(0, 0, 80);
  const std::string score = std::to_string(r.Score);
  ScaledText(X + p.fwide - 6 - kRightGap, top + l.score, score, FitWidth(score, wide),
             kAlignRight, kAlignTop);
  const int complete = top + l.score + l.name;
  gfx.SetImageFont(Assets.Font[kFontMain20]);
  SetCol(0, 80, 0);
  SetSize(1);
  if (r.Best[kCompletedSlot] == 1) Text(X + 2, complete, "Complete!", kAlignLeft, kAlignTop);
  gfx.SetImageFont(Assets.Font[kFontText16]);
  SetCol(0, 0, 0);
  const std::string when = StampDate(r.Timestamp) + ", " + StampTime(r.Timestamp);
  const float when_scale = FitWidth(when, wide);
  ScaledText(X + 2, bottom - kInfoPad, when, when_scale, kAlignLeft, kAlignBottom);
  // A record with a replay offers it at the right of the date line, in what the date leaves.
  if (p.fmode >= 0 && HasReplay(r)) {
    static const std::string watch = "[W] Watch Replay";
    const int right = X + p.fwide - 6 - kRightGap;
    const float scale = FitWidth(watch, wide - ScaledWidth(when, when_scale) - kWatchGap);
    const int w = ScaledWidth(watch, scale), h = ScaledHeight(watch, scale);
    SetCol(0, 0, 160);
    ScaledText(right, bottom - kInfoPad, watch, scale, kAlignRight, kAlignBottom);
    Tables.watch_x = right - w;
    Tables.watch_y = bottom - kInfoPad - h;
    Tables.watch_w = w;
    Tables.watch_h = h;
  }
  SetSize(0.28f);
  SetCol(255, 255, 255, 1);
  for (int m = 1; m <= GameBadges && m <= 32; ++m) {
    if (GetFlag(r.Badges, m) == 1)
      drawimg(Assets.BadgeIcons, X + 4 + (m - 1) * 20, complete + l.complete, m - 1, kMainSprites);
  }
  SetSize(1);
}

int GraphList(const ScoreList& list, int fleft, int fwide, int fmode, int flevel, int fflags,
              int fdodraw) {
  auto& gfx = platform::Gfx();
  const bool draw = fdodraw != 0;
  Panel p{fleft + 7, Display.JScrh - 10, fwide, fmode};
  const int64_t top = BuildTable(list, fmode, flevel, fflags);
  gfx.SetImageFont(Assets.Font[kFontText16]);
  LayOutRows(p);
  ScoreRef drawscore;
  if (draw) {
    ResetDraw();
    SetCol(0, 0, 0, 0.6f);
    gfx.DrawRect(p.X, p.top + kRowGap, fwide + 2, p.B - p.top - kRowGap);
    SetCol(0, 0, 80);
    gfx.DrawLine(p.X, p.B - kTimeLineHeight, Display.JScrw - 8, p.B - kTimeLineHeight);
    DrawTimeLine(list, p, fmode, flevel, fflags, top, drawscore);
  }
  gfx.SetImageFont(Assets.Font[kFontText16]);
  int best = 0, rows = 0;
  for (int k = 1; k <= kTableRows; ++k) {
    const ScoreRef& r = ScoreTables.HighTable[k];
    if (!r) continue;
    if (rows == 0) {
      best = static_cast<int>(r->Score);
      // The Online tab uploads a difficulty's best: a daily run has no weekly table.
      if (fmode >= 0 && fmode != kDailyTableMode) Tables.ThisIsHigh = r;
    }
    rows = k;
  }
  if (!draw) return best;
  // The record of the box: the time line's, the held row's, or the hovered row's; over the
  // box itself the pointer keeps the one it shows.
  const bool on_box = ScoreTables.boxed && Matches(*ScoreTables.boxed, fmode, flevel, fflags) &&
                      Mousein(p.X - 4, ScoreTables.box_top, fwide, ScoreTables.box_h);
  int anchor = 0;
  for (int k = 1; k <= rows; ++k) {
    const ScoreRef& r = ScoreTables.HighTable[k];
    if (k == ScoreTables.HoldMe - kHeldRow && !drawscore) drawscore = r;
    if (!on_box && Mousein(p.X + 2, p.top + (k - 1) * p.pitch, fwide, p.pitch + 1)) {
      drawscore = r;
      if (HeldLeft()) Tables.HoldMe = kHeldRow + k;
    }
  }
  if (on_box) drawscore = ScoreTables.boxed;
  for (int k = 1; k <= rows; ++k)
    if (drawscore && ScoreTables.HighTable[k] == drawscore) anchor = k;
  const InfoLines lines = MeasureInfoBox();
  const int box_top = drawscore ? PlaceInfoBox(p, rows, anchor, lines.height) : 0;
  gfx.SetImageFont(Assets.Font[kFontText16]);
  for (int k = 1; k <= rows; ++k) {
    const ScoreRef& r = ScoreTables.HighTable[k];
    const int row_top = p.top + (k - 1) * p.pitch;
    // The rows under the box are left out, not drawn over.
    if (!r || (drawscore && row_top < box_top + lines.height && row_top + p.pitch > box_top))
      continue;
    SetCol(255, 255, 255, 1);
    // The score as it is, right-aligned inside the panel; the name gets what is left.
    const std::string score = std::to_string(r->Score);
    const int right = p.X + fwide - 6 - kRightGap;
    ScaledText(right, row_top, score, p.scale, kAlignRight, kAlignTop);
    const int room = right - ScaledWidth(score, p.scale) - ScaledWidth("  ", p.scale) - (p.X + 2);
    ScaledText(p.X + 2, row_top, FittedName(r->Name, room, p.scale), p.scale);
    SetSize(1);
    if (drawscore == r) {
      SetCol(255, 255, 255, 0.3f);
      gfx.DrawRect(p.X + 2, row_top, fwide - 14, p.pitch);
    }
  }
  Tables.rows_top = p.top;
  Tables.watchable = nullptr;
  Tables.watch_w = 0;
  Tables.boxed = drawscore;
  Tables.box_top = box_top;
  Tables.box_h = drawscore ? lines.height : 0;
  if (drawscore) {
    DrawInfoBox(*drawscore, p, box_top, lines);
    if (fmode >= 0 && Tables.watch_w > 0) Tables.watchable = drawscore;
  }
  return best;
}

}  // namespace

int ScoreRank(int64_t score, int fmode, int flevel, int fflags) {
  int rank = 1;
  for (const ScoreRef& r : Scoreboard.Highscores) {
    if (Matches(*r, fmode, flevel, fflags) && r->Score > score) ++rank;
  }
  return rank;
}


const ScoreTableState& ScoreTables = Tables;

int Graph(int fleft, int fwide, int fmode, int flevel, int fflags, int fdodraw) {
  return GraphList(Scoreboard.Highscores, fleft, fwide, fmode, flevel, fflags, fdodraw);
}

int AltGraph(int fleft, int fwide, int fmode, int flevel, int fflags, int fdodraw) {
  return GraphList(Scoreboard.AltScores, fleft, fwide, fmode, flevel, fflags, fdodraw);
}

void SetTableRoof(int y) { Tables.roof = y; }

void StepHeldRow(int step) {
  int rows = 0;
  for (int k = 1; k <= kTableRows; ++k)
    if (ScoreTables.HighTable[k]) rows = k;
  if (rows == 0) return;
  const int held = ScoreTables.HoldMe > kHeldRow ? ScoreTables.HoldMe - kHeldRow : 0;
  Tables.HoldMe = kHeldRow + std::clamp(held == 0 ? 1 : held + step, 1, rows);
}

void ResetTableScroll() {
  Tables.fscroll = 0;
  Tables.HoldMe = 0;
}

void ResetScoreTableState() { Tables = ScoreTableState{}; }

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
  Tables.scoreget.push_back(o);
}

void DrawScores() {
  platform::Gfx().SetImageFont(Assets.Font[kFontText16]);
  ResetDraw();
  auto& pops = Tables.scoreget;
  for (auto it = pops.begin(); it != pops.end();) {
    it->t -= 1;
    it->y -= 0.25f;
    SetCol(it->r, it->g, it->b, static_cast<float>(it->t) / kPopupFrames);
    Text(static_cast<int>(it->x - ScoreTables.scrx), static_cast<int>(it->y - ScoreTables.scry),
         std::to_string(it->n), kAlignCentre, kAlignMiddle);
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

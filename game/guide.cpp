// The guided first level: the hints follow what the player's steps did, one at a time, each
// up long enough to be read before the next replaces it.
#include "game/guide.h"

#include <algorithm>

#include "functions/assets.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "functions/frame.h"
#include "functions/input_map.h"
#include "game/level.h"
#include "game/play.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "state/debug_log.h"
#include "state/settings.h"

namespace {

constexpr int kEndSteps = 150;  // the last hint's card stays this long before the title
constexpr int kPad = 8;         // a hint's plate reaches this far beyond its text
constexpr int kArrowHead = 18;  // half the width of the arrow's head

bool OnExit(const World& w) {
  const int v = w.field.At(w.field.px, w.field.py);
  return v == kExitLeft || v == kExitNew;
}

GuideCell ExitCell(const LevelState& f) {
  for (int y = 0; y <= f.MapHeight; ++y)
    for (int x = 0; x <= f.MapWidth; ++x)
      if (f.At(x, y) == kExitLeft || f.At(x, y) == kExitNew) return {x, y};
  return {f.px, f.py};
}

void Show(GuidedLevel& g, GuideHint hint) {
  g.hint = hint;
  g.shown = 0;
  g.landings = 0;
}

// A text centred on x at y (its top), on a dark plate; returns the plate's bottom.
int Plate(int x, int y, const std::string& text, int wide) {
  auto& gfx = platform::Gfx();
  const float scale = FitWidth(text, wide - 2 * kPad);
  const int w = ScaledWidth(text, scale), h = ScaledHeight(text, scale);
  SetCol(0, 0, 0, 0.8f);
  SetSize(1);
  gfx.DrawRect(static_cast<float>(x - w / 2 - kPad), static_cast<float>(y),
               static_cast<float>(w + 2 * kPad), static_cast<float>(h + 2 * kPad));
  SetCol(255, 255, 160, 1);
  ScaledText(x, y + kPad, text, scale, kAlignCentre, kAlignTop);
  SetSize(1);
  return y + h + 2 * kPad;
}

// A frame around the cell and an arrow bobbing in on it from the right, clear of the hint
// plates above the field.
void PointAt(const GuideCell& c, const Camera& cam, int step) {
  auto& gfx = platform::Gfx();
  const float x = static_cast<float>(c.x * kCellSize) + cam.scrollx;
  const float y = static_cast<float>(c.y * kCellSize) + cam.scrolly;
  const float s = static_cast<float>(kCellSize);
  SetCol(255, 255, 0, 1);
  for (float t : {0.0f, s - 4}) {
    gfx.DrawRect(x, y + t, s, 4);
    gfx.DrawRect(x + t, y, 4, s);
  }
  const float bob = static_cast<float>((step / 4) % 8);
  const float tip = x + s + 6 + bob;
  const float cy = y + s / 2;
  for (int r = 0; r < kArrowHead; ++r)
    gfx.DrawRect(tip + static_cast<float>(r), cy - static_cast<float>(r), 1,
                 static_cast<float>(2 * r + 1));
  gfx.DrawRect(tip + kArrowHead, cy - 4, 40, 8);
  SetCol(255, 255, 255, 1);
}

void DrawGuide(const GuidedLevel& g, const PlayScreen& s, int step) {
  ResetDraw();
  auto& gfx = platform::Gfx();
  const bool tally = g.hint == GuideHint::kDone;
  if (!tally) PointAt(GuidePoint(g, s.world), s.camera, step);
  const int wide = std::min(Display.JScrw - 40, 1100);
  const int cx = Display.JScrw / 2;
  UseFont(kFaceMain, kStep40);
  // Just under the status line, so the field's middle stays in sight; over the tally, in
  // the gap between its second and third lines.
  const int top = tally ? Display.JScrh * 2 / 5 - gfx.TextHeight("Well") - 2 * kPad
                        : 2 * gfx.TextHeight("Remaining") + kPad;
  const int y = Plate(cx, top, GuideText(g), wide);
  const std::string detail = GuideDetail(g, s.world);
  UseFont(kFaceMain, kStep24);
  if (!detail.empty()) Plate(cx, y + 4, detail, wide);
  // In the corner beside the score, where the exit's own hints never come.
  const std::string skip = "Guided level (Easy 1). Escape skips it";
  UseFont(kFaceMain, kStep32);
  const float scale = FitWidth(skip, Display.JScrw * 3 / 8);
  SetCol(210, 210, 210, 1);
  ScaledText(kPad, Display.JScrh - kPad, skip, scale, kAlignLeft, kAlignBottom);
  ResetDraw();
}

}  // namespace

World NewGuideWorld() { return NewWorld(kGuideDifficulty); }

void FollowGuide(GuidedLevel& g, const World& w, const StepEvents& e) {
  ++g.shown;
  if (e.landed) ++g.landings;
  if (e.crumbled) {
    g.crumbled = true;
    g.hole_x = e.crumble_x;
    g.hole_y = e.crumble_y;
  }
  // The last hints stay until the fall has been seen, or the tally has run.
  if (g.hint == GuideHint::kFell) {
    g.over = g.shown >= kEndSteps;
    return;
  }
  if (g.hint == GuideHint::kDone) {
    g.over = e.new_level;
    return;
  }
  if (WorldEnded(w)) return Show(g, GuideHint::kFell);
  if (e.exit_taken) return Show(g, GuideHint::kDone);
  const bool read = g.shown >= kHintSteps;
  switch (g.hint) {
    case GuideHint::kWalk:
      if (g.landings > 0) Show(g, GuideHint::kDrops);
      break;
    case GuideHint::kDrops:
      if (read && g.landings > 0) Show(g, GuideHint::kHole);
      break;
    case GuideHint::kHole:
      if (read && g.crumbled) Show(g, GuideHint::kExit);
      break;
    case GuideHint::kExit:
      if (OnExit(w)) Show(g, GuideHint::kTakeExit);
      break;
    case GuideHint::kTakeExit:
      if (!OnExit(w)) Show(g, GuideHint::kExit);
      break;
    case GuideHint::kDone:
    case GuideHint::kFell: break;
  }
}

GuideCell GuidePoint(const GuidedLevel& g, const World& w) {
  switch (g.hint) {
    case GuideHint::kHole:
      if (g.crumbled) return {g.hole_x, g.hole_y};
      break;
    case GuideHint::kExit:
    case GuideHint::kTakeExit: return ExitCell(w.field);
    default: break;
  }
  return {w.field.px, w.field.py};
}

std::string GuideText(const GuidedLevel& g) {
  switch (g.hint) {
    case GuideHint::kWalk: return "Walk with the arrow keys";
    case GuideHint::kDrops: return "Each tile you leave drops by one";
    case GuideHint::kHole: return "A 1 you leave becomes a hole";
    case GuideHint::kExit: return "Reach the exit when fewer than 20 steps remain";
    case GuideHint::kTakeExit:
      return "Press " + KeyName(Settings.KeyV[kSlotAction]) + " on the exit to end the level";
    case GuideHint::kDone: return "Well done: the level is finished";
    case GuideHint::kFell: return "Walking into a hole ends the game";
  }
  return "";
}

std::string GuideDetail(const GuidedLevel& g, const World& w) {
  switch (g.hint) {
    case GuideHint::kDrops: return "The number on a tile is how often it can still be left";
    case GuideHint::kHole:
      return "Never walk into a hole. A level's first crumble is free, each later one costs a life";
    case GuideHint::kExit:
      if (w.LeftOver >= kEndBelow)
        return "Clear " + std::to_string(w.LeftOver - kEndBelow + 1) + " more before it opens";
      return "Only " + std::to_string(w.LeftOver) + " remain here: the exit is open";
    case GuideHint::kDone: return "Its tally: 5000, less 50 a step left and 250 a life lost";
    case GuideHint::kFell: return "In a real game that is Game Over; try the guide again from About";
    default: return "";
  }
}

GuideEnd PlayGuide() {
  PlayScreen s{NewGuideWorld(), {}, {}, {}, 0};
  s.guide.overviews = false;  // its level is a short strip, its hints show the way
  GuidedLevel g;
  StartShownWorld(s);
  Debug("Guided level: started");
  auto& in = platform::In();
  GuideEnd end = GuideEnd::kFinished;
  for (int step = 0; !g.over; ++step) {
    const StepEvents e = StepShownWorld(s);
    FollowGuide(g, s.world, e);
    DrawGuide(g, s, step);
    fps(Pointer::kHidden);
    if (in.KeyDown(vk::Escape)) {
      end = GuideEnd::kSkipped;
      break;
    }
  }
  if (end != GuideEnd::kSkipped && g.hint == GuideHint::kFell) end = GuideEnd::kFell;
  static const char* const kEnds[] = {"finished", "fell into a hole", "skipped"};
  Debug(std::string("Guided level: ") + kEnds[static_cast<int>(end)]);
  return end;
}

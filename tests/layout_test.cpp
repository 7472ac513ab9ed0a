// Where the texts a player reads land, at every window size the game offers: the title's
// tabs, the options panel, the comments and the play screen's texts, checked through the
// recorded draws with the shipped fonts (loaded, as in the game, at sizes scaled to the
// window). Every text must lie inside its window or panel, and no two may overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "functions/comments.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "functions/scores.h"
#include "functions/setup_file.h"
#include "game/level.h"
#include "game/play.h"
#include "game/play_draw.h"
#include "main/online_panel.h"
#include "main/shell.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "state/app.h"
#include "state/debug_log.h"
#include "state/settings.h"
#include "support/fixture.h"

namespace {

using platform::headless::DrawCall;

struct Size {
  int w, h;
};
// The smallest, the two 4:3 sizes players meet most, a 16:10 one and the largest offered.
const Size kSizes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 800}, {1920, 1080}};

std::string Name(const Size& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// A text's box in virtual units: its advance width and line height at its scale. Lines may
// overlap in the space above their capitals (about a fifth of the line height in our faces),
// so ExpectApart leaves that part out.
constexpr float kAboveCaps = 0.18f;
struct Box {
  std::string text;
  float left, top, right, bottom;
};

std::vector<Box> TextBoxes(const std::vector<DrawCall>& calls) {
  auto& g = platform::Gfx();
  const int kept = g.GetImageFont();
  std::vector<Box> boxes;
  for (const DrawCall& c : calls) {
    if (c.kind != DrawCall::kText || c.text.empty()) continue;
    g.SetImageFont(c.state.font);
    const float w = static_cast<float>(g.TextWidth(c.text)) * c.state.scale_x;
    const float h = static_cast<float>(g.TextHeight(c.text)) * c.state.scale_y;
    boxes.push_back({c.text, c.x, c.y, c.x + w, c.y + h});
  }
  g.SetImageFont(kept);
  return boxes;
}

std::string Show(const Box& b) {
  return "\"" + b.text + "\" at (" + std::to_string(static_cast<int>(b.left)) + ", " +
         std::to_string(static_cast<int>(b.top)) + ") to (" +
         std::to_string(static_cast<int>(b.right)) + ", " +
         std::to_string(static_cast<int>(b.bottom)) + ")";
}

// Every box inside the rectangle; one unit of rounding allowed.
void ExpectInside(const std::vector<Box>& boxes, float left, float top, float right,
                  float bottom, const std::string& where) {
  for (const Box& b : boxes) {
    EXPECT_TRUE(b.left >= left - 1 && b.top >= top - 1 && b.right <= right + 1 &&
                b.bottom <= bottom + 1)
        << where << ": " << Show(b) << " leaves (" << left << ", " << top << ") to (" << right
        << ", " << bottom << ")";
  }
}

// No two boxes share more than a unit of rounding.
void ExpectApart(const std::vector<Box>& boxes, const std::string& where) {
  for (size_t i = 0; i < boxes.size(); ++i) {
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const Box &a = boxes[i], &b = boxes[j];
      const float a_top = a.top + (a.bottom - a.top) * kAboveCaps;
      const float b_top = b.top + (b.bottom - b.top) * kAboveCaps;
      const bool overlap = a.left < b.right - 1 && b.left < a.right - 1 && a_top < b.bottom - 1 &&
                           b_top < a.bottom - 1;
      EXPECT_FALSE(overlap) << where << ": " << Show(a) << " overlaps " << Show(b);
    }
  }
}

std::vector<Box> Within(const std::vector<Box>& boxes, float left, float right, float bottom) {
  std::vector<Box> out;
  for (const Box& b : boxes) {
    const float centre = (b.left + b.right) / 2;
    if (centre > left && centre < right && b.top < bottom) out.push_back(b);
  }
  return out;
}

bool Has(const std::vector<Box>& boxes, const std::string& text) {
  for (const Box& b : boxes)
    if (b.text == text) return true;
  return false;
}

class Layout : public testing_support::WholeRunTest,
               public ::testing::WithParamInterface<Size> {
 protected:
  void WriteSetup() {
    const Size s = GetParam();
    std::ofstream(scratch + "Files/Setup.ini")
        << "[Graphics]\r\nFullscreen = False\r\nWidth=" << s.w << "\r\nHeight=" << s.h
        << "\r\n";
  }
};

void FillTable() {
  for (int n = 1; n <= 30; ++n) {
    auto r = std::make_shared<Scores>();
    r->Name = n % 3 == 0 ? "Wwwwwwwwwwwwwwwwwwwwwwww" : "Player " + std::to_string(n);
    r->Score = n == 1 ? 999999999 : 1000 * n * n;
    r->Timestamp = 1000000 + n;
    AddRecord(r);
  }
}

// The title's tabs, with an empty and a full table, the options panel over the title, and a
// game with two comments showing.
TEST_P(Layout, TitleTabsOptionsAndCommentsFitTheirPanels) {
  MakeGameTree(true);
  WriteSetup();
  auto& in = *hl.input;
  auto& g = *hl.graphics;
  enum Phase { kWait, kEmpty, kFull, kAbout, kOptions, kGame, kComments, kDone };
  Phase phase = kWait;
  int mark = 0;
  std::vector<Box> empty, full, about, options, comments;
  float cover = 0;  // how much of the screen below the options panel's body hides
  float sideleft = 0, sidewide = 0;

  g.on_flip = [&](int f) {
    switch (phase) {
      case kWait:
        if (Shows("Hit [Tab] for settings")) {
          mark = f;
          phase = kEmpty;
        }
        break;
      case kEmpty:
        if (f == mark + 40) {  // the panel has slid in
          empty = TextBoxes(g.LastFrame());
          FillTable();
          phase = kFull;
        }
        break;
      case kFull:
        if (f == mark + 42) {
          full = TextBoxes(g.LastFrame());
          in.TapAt(f + 1, vk::Digit3, 3);
          phase = kAbout;
        }
        break;
      case kAbout:
        if (f == mark + 50) {
          about = TextBoxes(g.LastFrame());
          in.TapAt(f + 1, vk::Tab, 3);
          phase = kOptions;
        }
        break;
      case kOptions:
        if (f == mark + 70) {
          // The panel is drawn over the title: its calls start at its darkening rectangle.
          const auto& calls = g.LastFrame();
          auto it = std::find_if(calls.begin(), calls.end(), [](const DrawCall& c) {
            return c.kind == DrawCall::kRect && c.state.blend == platform::BlendMode::Shade;
          });
          ASSERT_NE(it, calls.end());
          cover = std::next(it)->state.alpha;
          options = TextBoxes(std::vector<DrawCall>(it, calls.end()));
          in.TapAt(f + 1, vk::Tab, 3);
          in.TapAt(f + 20, vk::Z, 3);
          phase = kGame;
        }
        break;
      case kGame:
        if (App.InGame == GamePhase::kPlaying) {
          mark = f;
          AddComment("This is a Test Comment", 1);
          AddComment("Saved Screenshot 1", 1);
          phase = kComments;
        }
        break;
      case kComments:
        if (f == mark + 3) {
          comments = TextBoxes(g.LastFrame());
          in.CloseAt(f + 1);
          phase = kDone;
        }
        break;
      case kDone: break;
    }
  };
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(phase, kDone);

  const Size s = GetParam();
  const float W = static_cast<float>(Display.JScrw), H = static_cast<float>(Display.JScrh);
  sidewide = s.w < 900 ? 415.0f : 335.0f;
  sideleft = W - (sidewide + 5);
  const std::string at = Name(s);

  for (const auto* frame : {&empty, &full, &about}) {
    ExpectInside(*frame, 0, 0, W, H, at + " title");
    ExpectApart(*frame, at + " title");
    // The panel's texts: tabs, heading, table or credits.
    ExpectInside(Within(*frame, sideleft, W, H), sideleft, 5, sideleft + sidewide, H - 5,
                 at + " side panel");
  }
  EXPECT_TRUE(Has(empty, "Easy table"));
  EXPECT_TRUE(Has(empty, "No scores yet on Easy"));
  EXPECT_TRUE(Has(full, "999999999"));  // as it is, not zero-padded
  EXPECT_FALSE(Has(full, "No scores yet on Easy"));
  EXPECT_TRUE(Has(about, "Font : Roboto Condensed by Christian Robertson"));
  EXPECT_TRUE(Has(about, "Sound Effects by Orlund"));

  // The options panel's body hides the screen below it, so its labels read cleanly.
  EXPECT_GE(cover, 0.9f);
  ExpectInside(options, 0, 0, W, H, at + " options panel");
  EXPECT_TRUE(Has(options, "Windowed"));

  std::vector<Box> stack;
  for (const Box& b : comments)
    if (b.text == "This is a Test Comment" || b.text == "Saved Screenshot 1") stack.push_back(b);
  ASSERT_EQ(stack.size(), 2u);
  ExpectInside(stack, 0, 0, W, H, at + " comments");
  ExpectApart(stack, at + " comments");
}

// The Online tab of a logged-in player with a full table, a refused upload's long reply and
// the longest message of the day a server may send: the reply wraps, and the message gives
// up the lines the table needs, so nothing overlaps.
TEST_P(Layout, OnlineMessagesGiveWayToTheTable) {
  MakeGameTree(true);
  WriteSetup();
  auto& in = *hl.input;
  auto& g = *hl.graphics;
  int mark = -1;
  std::vector<Box> online;
  g.on_flip = [&](int f) {
    if (mark < 0 && Shows("Hit [Tab] for settings")) {
      mark = f;
      SetScoreServer("127.0.0.1:9");
      std::vector<std::string> motd;
      for (int n = 1; n <= 19; ++n) motd.push_back("Message of the day, line " + std::to_string(n));
      ShowLoggedIn(motd);
      ShowNotice("Upload refused: score not proven: the record says 4450, the replay plays to 4400");
      std::vector<Scores> table(30);
      for (int n = 1; n <= 30; ++n) {
        Scores& r = table[n - 1];
        r.Name = "Online " + std::to_string(n);
        r.Score = 100 * n;
        r.Timestamp = 1000000 + n;
        r.GameMode = -1;
      }
      AddOnlineRecords(table);
      in.TapAt(f + 1, vk::Digit2, 3);
    } else if (mark >= 0 && f == mark + 40) {
      online = TextBoxes(g.LastFrame());
      in.CloseAt(f + 1);
    }
  };
  EXPECT_EQ(Run(), 0);
  ASSERT_FALSE(online.empty());

  const Size s = GetParam();
  const float W = static_cast<float>(Display.JScrw), H = static_cast<float>(Display.JScrh);
  const float sidewide = s.w < 900 ? 415.0f : 335.0f;
  const float sideleft = W - (sidewide + 5);
  const std::vector<Box> panel = Within(online, sideleft, W, H);
  ExpectInside(panel, sideleft, 5, sideleft + sidewide, H - 5, Name(s) + " online tab");
  ExpectApart(panel, Name(s) + " online tab");
  EXPECT_TRUE(Has(panel, "Refresh Scores"));
  EXPECT_TRUE(std::any_of(panel.begin(), panel.end(), [](const Box& b) {
    return b.text.rfind("Upload refused: score not proven", 0) == 0;
  }));
  EXPECT_TRUE(Has(panel, "Online 30"));
}

// The play screen's texts over a field of tiles: each has a plate under it, none covers the
// figure at the centre, and the tally's lines stand on an almost opaque box.
class PlayLayout : public testing_support::HeadlessTest,
                   public ::testing::WithParamInterface<Size> {};

TEST_P(PlayLayout, TextsStandOnPlatesClearOfTheFigure) {
  MakeGameTree(true);
  const Size s = GetParam();
  ASSERT_TRUE(platform::ChangeDir(scratch + "Files/"));
  OpenDebugLog();
  ASSERT_TRUE(EnterGameFolder());
  SetDefaultSettings();
  SetOption(kOptWidth, s.w);
  SetOption(kOptHeight, s.h);
  // A slow machine ends the engine test after its first judged count.
  auto* sys = hl.system;
  hl.graphics->on_flip = [sys](int) { sys->now_ms += 100; };
  ChangeRes();
  auto& g = *hl.graphics;
  ASSERT_EQ(g.DisplayWidth(), s.w);
  const float W = static_cast<float>(Display.JScrw), H = static_cast<float>(Display.JScrh);
  const std::string at = Name(s);

  // The figure's cell has its top-left at the centre and the figure stands 22 units higher;
  // the hints keep clear of it and of the eight cells around it, where it steps next.
  const Box figure{"figure and its neighbours", W / 2 - 64, H / 2 - 64 - 22, W / 2 + 128,
                   H / 2 + 128};
  for (bool can_end : {true, false}) {
    g.Flip(0);
    World w;
    w.LeftOver = 1234;
    w.Killed = 9;
    w.Lives = 1;
    w.score = 123456;
    DrawStatusLine(w, w.field.Total, w.score);
    DrawExitHint(can_end);
    const auto calls = g.Current();
    const auto boxes = TextBoxes(calls);
    ASSERT_EQ(boxes.size(), can_end ? 4u : 5u);
    ExpectInside(boxes, 0, 0, W, H, at + " play");
    ExpectApart(boxes, at + " play");
    for (const Box& b : boxes) {
      ExpectApart({b, figure}, at + " play, over the figure");
      // The call before each text is its plate, covering it.
      bool plated = false;
      for (size_t i = 1; i < calls.size(); ++i) {
        const DrawCall &plate = calls[i - 1], &text = calls[i];
        if (text.kind != DrawCall::kText || text.text != b.text) continue;
        plated = plate.kind == DrawCall::kRect && plate.state.alpha >= 0.6f &&
                 plate.x <= b.left && plate.y <= b.top && plate.x + plate.w >= b.right &&
                 plate.y + plate.h >= b.bottom;
      }
      EXPECT_TRUE(plated) << at << ": " << Show(b) << " has no plate";
    }
  }

  g.Flip(0);
  const World w;
  DrawStatusLine(w, w.field.Total, w.score);
  const auto status = TextBoxes(g.Current());
  const size_t tally_from = g.Current().size();
  DrawTally(w, 230);  // every line of the tally shows
  const std::vector<DrawCall> calls(g.Current().begin() + static_cast<long>(tally_from),
                                    g.Current().end());
  ASSERT_FALSE(calls.empty());
  const DrawCall& box = calls.front();
  EXPECT_EQ(box.kind, DrawCall::kRect);
  EXPECT_GE(box.state.alpha, 0.85f);
  for (const Box& b : status) {
    ExpectApart({b, {"tally box", box.x, box.y, box.x + box.w, box.y + box.h}},
                at + " tally over the status line");
  }
  const auto boxes = TextBoxes(calls);
  ASSERT_EQ(boxes.size(), 6u);  // five lines and the skip hint
  ExpectInside(boxes, box.x, box.y, box.x + box.w, box.y + box.h, at + " tally");
  ExpectApart(boxes, at + " tally");
}

INSTANTIATE_TEST_SUITE_P(Sizes, Layout, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return Name(info.param); });
INSTANTIATE_TEST_SUITE_P(Sizes, PlayLayout, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return Name(info.param); });

}  // namespace

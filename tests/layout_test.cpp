// Where the texts a player reads land, at every window size the game offers: the title's
// tabs, the options panel, the comments and the play screen's texts, checked through the
// recorded draws with the shipped fonts (loaded, as in the game, at sizes scaled to the
// window). Every text must lie inside its window or panel, and no two may overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "functions/account.h"
#include "functions/assets.h"
#include "functions/comments.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "functions/options_panel.h"
#include "functions/score_tables.h"
#include "functions/scores.h"
#include "functions/setup_file.h"
#include "game/daily_date.h"
#include "game/daily_run.h"
#include "game/difficulty.h"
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

// A record's information box on a full Hiscore table, with the first, a middle and the last
// row held (Page Down), and with the pointer on the time line's newest game: the box takes
// the place of the rows it covers, the record's own row stays in sight beside it, and no
// text lies over another or under the box.
TEST_P(Layout, ARecordsBoxTakesThePlaceOfTheRowsItCovers) {
  MakeGameTree(true);
  WriteSetup();
  auto& in = *hl.input;
  auto& g = *hl.graphics;
  const Size s = GetParam();
  const float sidewide = s.w < 900 ? 415.0f : 335.0f;
  // What a frame shows: its texts, and the box (the panel-wide rectangle drawn last) with
  // the texts drawn before it, the rows, which it must not lie over.
  struct Shown {
    std::string what, score;
    std::vector<Box> texts, rows;
    std::optional<Box> box;
  };
  std::vector<Shown> shown;
  const auto capture = [&](const std::string& what, const std::string& score) {
    const std::vector<DrawCall>& calls = g.LastFrame();
    Shown sh{what, score, TextBoxes(calls), {}, std::nullopt};
    const auto box = std::find_if(calls.rbegin(), calls.rend(), [&](const DrawCall& c) {
      return c.kind == DrawCall::kRect && c.w == sidewide && c.h >= 100;
    });
    if (box != calls.rend()) {
      sh.box = Box{"the box", box->x, box->y, box->x + box->w, box->y + box->h};
      sh.rows = TextBoxes(std::vector<DrawCall>(calls.begin(), box.base() - 1));
    }
    shown.push_back(sh);
  };
  int mark = -1;
  const int ranks[] = {1, 13, 25};
  int seen = -1, on_line = -1;
  g.on_flip = [&](int f) {
    if (mark < 0) {
      if (!Shows("Hit [Tab] for settings")) return;
      mark = f;
      FillTable();
      in.MouseMoveAt(f + 1, 10, 10);
      int at = f + 40;
      for (int n = 1; n <= 25; ++n, at += 6) in.TapAt(at, vk::PageDown, 1);
    } else if (shown.size() < std::size(ranks)) {
      // A key holds the row after the frame's table is drawn: the next frame shows it.
      const int rank = ScoreTables.HoldMe - kHeldRow;
      if (rank == ranks[shown.size()] && f > mark + 40) {
        if (seen < 0) seen = f;
        if (f == seen + 2) {
          capture("row " + std::to_string(rank) + " held",
                  std::to_string(ScoreTables.HighTable[rank]->Score));
          seen = -1;
        }
      }
    } else if (on_line < 0) {
      on_line = f;
      in.MouseMoveAt(f + 1, static_cast<float>(Display.JScrw - 24),
                     static_cast<float>(Display.JScrh - 10 - 75));
    } else if (f == on_line + 4) {
      capture("pointer on the time line", "900000");  // the newest game, second in the table
      in.CloseAt(f + 1);
    }
  };
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(shown.size(), std::size(ranks) + 1);

  const float W = static_cast<float>(Display.JScrw), H = static_cast<float>(Display.JScrh);
  const float sideleft = W - (sidewide + 5);
  for (const Shown& sh : shown) {
    const std::string at = Name(s) + ", " + sh.what;
    const std::vector<Box> panel = Within(sh.texts, sideleft, W, H);
    ExpectInside(panel, sideleft, 5, sideleft + sidewide, H - 5, at);
    ExpectApart(panel, at);
    // The score shows twice: in its row and in the box.
    const auto times = std::count_if(panel.begin(), panel.end(),
                                     [&](const Box& b) { return b.text == sh.score; });
    EXPECT_EQ(times, 2) << at << ": the record's row or its box is not in sight";
    ASSERT_TRUE(sh.box) << at << ": no box";
    for (const Box& b : Within(sh.rows, sideleft, W, H)) ExpectApart({*sh.box, b}, at);
  }
}

// The texts of `frame` on the title's side panel at size `s`, each checked inside the panel
// and apart from the others (`what` names them in a failure).
std::vector<Box> PanelBoxes(const std::vector<Box>& frame, const Size& s, const std::string& what) {
  const float W = static_cast<float>(Display.JScrw), H = static_cast<float>(Display.JScrh);
  const float sidewide = s.w < 900 ? 415.0f : 335.0f;
  const float sideleft = W - (sidewide + 5);
  const std::vector<Box> panel = Within(frame, sideleft, W, H);
  ExpectInside(panel, sideleft, 5, sideleft + sidewide, H - 5, Name(s) + what);
  ExpectApart(panel, Name(s) + what);
  return panel;
}

// A fetched online table of `mode` and `level`, full: PREFIX 1 to PREFIX 30 scoring `step`
// times their number.
std::vector<Scores> FullOnlineTable(const std::string& prefix, int mode, int level, int64_t step) {
  std::vector<Scores> table(kOnlineTableSize);
  for (int n = 1; n <= kOnlineTableSize; ++n) {
    Scores& r = table[static_cast<size_t>(n - 1)];
    r.Name = prefix + std::to_string(n);
    r.Score = step * n;
    r.Timestamp = 1000000 + n;
    r.GameMode = mode;
    r.Level = level;
  }
  return table;
}

// The Online tab of a logged-in player with a full table, a refused upload's long reason
// and the longest message of the day a server may send. What fits above the table shows
// there, every line wrapped to the panel; the rest opens in place of the table ("[M]") and
// pages with Page Down, so every word can be read and nothing overlaps at any size.
TEST_P(Layout, OnlineMessagesGiveWayToTheTableAndOpenInItsPlace) {
  MakeGameTree(true);
  WriteSetup();
  auto& in = *hl.input;
  auto& g = *hl.graphics;
  const std::string notice =
      "Upload refused: score not accepted: the record says 4450, the replay plays to 4400 "
      "on level 3 of Medium";
  std::vector<std::string> motd;
  for (int n = 1; n <= 19; ++n) motd.push_back("Message of the day, line " + std::to_string(n));
  motd[4] = "A long line of the message of the day that no panel at any size holds in one line";
  int mark = -1;
  std::vector<Box> online;
  std::vector<std::vector<Box>> pages;
  g.on_flip = [&](int f) {
    if (mark < 0 && Shows("Hit [Tab] for settings")) {
      mark = f;
      SetScoreServer("127.0.0.1:9");
      SetOnlineName("Tess");
      ShowLoggedIn(motd);
      ShowNotice(notice);
      AddOnlineRecords(FullOnlineTable("Online ", -1, 0, 100));
      in.TapAt(f + 1, vk::Digit2, 3);
      in.TapAt(f + 45, vk::M, 3);
    } else if (mark >= 0 && f == mark + 40) {
      online = TextBoxes(g.LastFrame());
    } else if (mark >= 0 && f > mark + 50 && (f - mark) % 10 == 0 && pages.size() < 12) {
      pages.push_back(TextBoxes(g.LastFrame()));
      in.TapAt(f + 1, vk::PageDown, 3);
    } else if (pages.size() == 12 && f > mark + 200) {
      in.CloseAt(f + 1);
    }
  };
  EXPECT_EQ(Run(), 0);
  ASSERT_FALSE(online.empty());
  ASSERT_FALSE(pages.empty());

  const Size s = GetParam();
  const std::vector<Box> panel = PanelBoxes(online, s, " online tab");
  EXPECT_TRUE(Has(panel, "Refresh Scores"));
  EXPECT_TRUE(Has(panel, "Online 30"));
  EXPECT_TRUE(std::any_of(panel.begin(), panel.end(),
                          [](const Box& b) { return b.text.rfind("[M] Read all", 0) == 0; }));
  std::string read;
  for (const std::vector<Box>& page : pages) {
    const std::vector<Box> opened = PanelBoxes(page, s, " messages");
    EXPECT_FALSE(Has(opened, "Online 30")) << Name(s) << ": the table shows under the messages";
    for (const Box& b : opened) read += " " + b.text;
  }
  std::vector<std::string> all = motd;
  all.push_back(notice);
  all.push_back("Logged in as Tess");
  for (const std::string& text : all) {
    std::istringstream words(text);
    for (std::string word; words >> word;)
      EXPECT_NE(read.find(word), std::string::npos) << Name(s) << ": \"" << word << "\" of \""
                                                    << text << "\" is never shown";
  }
}

// The Online tab with Daily chosen: the day's heading, "Refresh Scores", who is logged in and
// a full table of the day, fitted to the panel and apart at every size.
TEST_P(Layout, TheDailyTableFitsTheOnlineTab) {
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
      SetOnlineName("Tess");
      ShowLoggedIn({});
      SetDailyChosen(true);
      AddOnlineRecords(FullOnlineTable("Daily ", kDailyOnlineMode, DailyToday(), 100000));
      in.TapAt(f + 1, vk::Digit2, 3);
    } else if (mark >= 0 && f == mark + 40) {
      online = TextBoxes(g.LastFrame());
      in.CloseAt(f + 1);
    }
  };
  EXPECT_EQ(Run(), 0);
  const Size s = GetParam();
  const std::vector<Box> panel = PanelBoxes(online, s, " daily online tab");
  EXPECT_TRUE(Has(panel, "Daily " + DailyDateText(DailyToday()))) << Name(s);
  EXPECT_TRUE(Has(panel, "Refresh Scores")) << Name(s);
  EXPECT_TRUE(Has(panel, "Daily 30")) << Name(s) << ": the day's best";
}

// The login form as the Online tab opens: the user name field has the keyboard, so digits
// are typed into it and Tab moves to the password (the options panel stays shut). Its
// labels, boxes and the error line of a failed login keep apart, each field's text with its
// caret stays inside its box, and Login keeps clear of the panel's foot. Escape in a field
// leaves the field, and the program runs on.
TEST_P(Layout, TheLoginFormTakesTheKeysAndFits) {
  MakeGameTree(true);
  WriteSetup();
  auto& in = *hl.input;
  auto& g = *hl.graphics;
  int mark = -1;
  int focus_on_open = -1, focus_on_click = -1, focus_after_escape = -1;
  bool panel_opened = false;
  std::vector<Box> typed, failed;
  const auto click = [&](int f, const FormBox& b) {
    in.MouseMoveAt(f + 1, static_cast<float>(b.x + b.w / 2), static_cast<float>(b.y + b.h / 2));
    in.MouseButtonAt(f + 2, platform::kMouseLeft, true);
    in.MouseButtonAt(f + 4, platform::kMouseLeft, false);
  };
  g.on_flip = [&](int f) {
    if (PanelInSight()) panel_opened = true;
    if (mark < 0 && Shows("Hit [Tab] for settings")) {
      mark = f;
      SetScoreServer("127.0.0.1:9");  // nobody answers there
      // A keyboard's 2 is a key and a typed character: the character is not the name's.
      in.TapAt(f + 1, vk::Digit2, 3);
      in.TypeAt(f + 1, "2");
      in.TypeAt(f + 40, "Rae2");
      in.TapAt(f + 60, vk::Tab, 3);
      in.TypeAt(f + 70, "pw3");
    } else if (mark >= 0 && f == mark + 30) {
      focus_on_open = OnlinePanel.intextedit;
    } else if (mark >= 0 && f == mark + 90) {
      typed = TextBoxes(g.LastFrame());
      click(f, OnlinePanel.login_box);
      in.MouseMoveAt(f + 5, 10, 10);
    } else if (mark >= 0 && f == mark + 110) {
      failed = TextBoxes(g.LastFrame());
      // Back into the name field; Escape then leaves the field, not the program.
      click(f, OnlinePanel.name_box);
      in.TapAt(f + 20, vk::Escape, 3);
    } else if (mark >= 0 && f == mark + 118) {
      focus_on_click = OnlinePanel.intextedit;
    } else if (mark >= 0 && f == mark + 150) {
      focus_after_escape = OnlinePanel.intextedit;
      in.CloseAt(f + 1);
    }
  };
  EXPECT_EQ(Run(), 0);
  ASSERT_FALSE(failed.empty());
  const std::string at = Name(GetParam());
  EXPECT_EQ(focus_on_open, kNameField) << at;
  EXPECT_EQ(focus_on_click, kNameField) << at;
  EXPECT_EQ(focus_after_escape, kNoField) << at << ": Escape closed the program";
  EXPECT_EQ(Account.RegName, "Rae2") << at;
  EXPECT_EQ(Account.RegPass, "pw3") << at;
  EXPECT_FALSE(panel_opened) << at;

  const Size s = GetParam();
  const float W = static_cast<float>(Display.JScrw), H = static_cast<float>(Display.JScrh);
  const float sidewide = s.w < 900 ? 415.0f : 335.0f;
  const float sideleft = W - (sidewide + 5);
  const auto box = [](const char* name, const FormBox& b) {
    return Box{name, static_cast<float>(b.x), static_cast<float>(b.y),
               static_cast<float>(b.x + b.w), static_cast<float>(b.y + b.h)};
  };
  const Box name_box = box("user name box", OnlinePanel.name_box);
  const Box pass_box = box("password box", OnlinePanel.pass_box);
  const Box login_box = box("Login box", OnlinePanel.login_box);
  EXPECT_LE(login_box.bottom, H - 10) << at << ": Login touches the panel's foot";
  for (const auto* frame : {&typed, &failed}) {
    const std::vector<Box> panel = Within(*frame, sideleft, W, H);
    ExpectInside(panel, sideleft, 5, sideleft + sidewide, H - 5, at + " login form");
    ExpectApart(panel, at + " login form");
    ExpectApart({name_box, pass_box, login_box}, at + " login form's boxes");
    for (const Box& b : panel) {
      const bool in_name = b.text == "Rae2" || b.text == "Rae2_";
      const bool in_pass = b.text == "***" || b.text == "***_";
      const Box& own = in_name ? name_box : in_pass ? pass_box : login_box;
      if (in_name || in_pass || b.text == "Login") {
        ExpectInside({b}, own.left, own.top, own.right, own.bottom, at + " field");
      } else {
        ExpectApart({b, name_box, pass_box, login_box}, at + " login form, over a box");
      }
    }
  }
  EXPECT_TRUE(Has(typed, "Rae2") || Has(typed, "Rae2_"));
  EXPECT_TRUE(Has(failed, "PASSWORD TOO SHORT")) << at;
}

// The play screen's texts over a field of tiles: each has a plate under it, none covers the
// figure at the centre, and the tally's lines stand on an almost opaque box.
class PlayLayout : public testing_support::HeadlessTest,
                   public ::testing::WithParamInterface<Size> {
 protected:
  // The game's display at the parameter's size, with the shipped fonts and images.
  void OpenAtSize() {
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
    ASSERT_EQ(hl.graphics->DisplayWidth(), s.w);
  }
};

TEST_P(PlayLayout, TextsStandOnPlatesClearOfTheFigure) {
  ASSERT_NO_FATAL_FAILURE(OpenAtSize());
  const Size s = GetParam();
  auto& g = *hl.graphics;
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
    DrawStatusLine(w, w.score);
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
  DrawStatusLine(w, w.score);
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

  // A watched replay's banner over its tally: on a plate of its own, clear of the status
  // line, every line of the tally and the figure.
  for (const char* banner : {"Replay  (Space: double speed, Escape: leave)",
                             "Replay x2  (Space: normal speed, Escape: leave)"}) {
    g.Flip(0);
    DrawStatusLine(w, w.score);
    DrawTally(w, 230);
    const size_t from = g.Current().size();
    DrawBanner(banner);
    const std::vector<DrawCall> drawn(g.Current().begin() + static_cast<long>(from),
                                      g.Current().end());
    ASSERT_EQ(drawn.size(), 2u) << banner;
    const DrawCall &plate = drawn[0], &text = drawn[1];
    const std::vector<Box> all = TextBoxes(g.Current());
    const std::vector<Box> mine = TextBoxes({text});
    ASSERT_EQ(mine.size(), 1u);
    const Box& b = mine.front();
    EXPECT_TRUE(plate.kind == DrawCall::kRect && plate.state.alpha >= 0.6f &&
                plate.x <= b.left && plate.y <= b.top && plate.x + plate.w >= b.right &&
                plate.y + plate.h >= b.bottom)
        << at << ": " << Show(b) << " has no plate";
    const Box plated{"banner's plate", plate.x, plate.y, plate.x + plate.w, plate.y + plate.h};
    ExpectInside(all, 0, 0, W, H, at + " replay banner");
    for (const Box& other : all) {
      if (other.text != banner) ExpectApart({plated, other}, at + " replay banner");
    }
    ExpectApart({plated, figure}, at + " replay banner, over the figure");
  }
}

// A level's start: its banner over the status line, the lives' figures beside their count,
// and the overview's hint where the score goes; all inside the window, clear of each other
// and of the figure.
TEST_P(PlayLayout, ALevelsBannerAndTheLivesFitBesideTheStatusLine) {
  ASSERT_NO_FATAL_FAILURE(OpenAtSize());
  const Size s = GetParam();
  auto& g = *hl.graphics;
  const float W = static_cast<float>(Display.JScrw), H = static_cast<float>(Display.JScrh);
  const std::string at = Name(s);
  const Box figure{"figure and its neighbours", W / 2 - 64, H / 2 - 64 - 22, W / 2 + 128,
                   H / 2 + 128};

  g.Flip(0);
  World w;
  w.Level = 88;
  w.LeftOver = 1234;
  w.Lives = 3;
  w.score = 123456;
  DrawLevelBanner(w.Level, 0);
  DrawStatusLine(w, w.score);
  auto boxes = TextBoxes(g.Current());
  ASSERT_EQ(boxes.size(), 4u);
  ExpectInside(boxes, 0, 0, W, H, at + " level start");
  ExpectApart(boxes, at + " level start");
  for (const Box& b : boxes) ExpectApart({b, figure}, at + " level start, over the figure");

  // The ten figures after the count, in the window and clear of the other texts.
  std::vector<Box> lives;
  bool after_count = false;
  for (const DrawCall& c : g.Current()) {
    if (c.kind == DrawCall::kText) after_count = c.text == "Lives 3";
    if (c.kind != DrawCall::kImage || c.image != Assets.Wah || !after_count) continue;
    const float half = static_cast<float>(g.ImageWidth(c.image)) * c.state.scale_x / 2;
    lives.push_back({"life", c.x - half, c.y - half, c.x + half, c.y + half});
  }
  ASSERT_EQ(lives.size(), static_cast<size_t>(kLives));
  ExpectInside(lives, 0, 0, W, H, at + " lives");
  for (const Box& b : boxes) {
    ExpectApart({b, lives.front()}, at + " the first life");
    ExpectApart({b, lives.back()}, at + " the last life");
  }

  g.Flip(0);
  DrawLevelBanner(w.Level, 0);
  DrawOverviewHint();
  boxes = TextBoxes(g.Current());
  ASSERT_EQ(boxes.size(), 2u);
  ExpectInside(boxes, 0, 0, W, H, at + " overview");
  ExpectApart(boxes, at + " overview");
}

INSTANTIATE_TEST_SUITE_P(Sizes, Layout, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return Name(info.param); });
INSTANTIATE_TEST_SUITE_P(Sizes, PlayLayout, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return Name(info.param); });

}  // namespace

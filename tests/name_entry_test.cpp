// Name entry: the text-field step, refused characters and the "Enter Your Name" screen.
#include "functions/name_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "functions/account.h"
#include "functions/assets.h"
#include "functions/scores.h"
#include "functions/score_keys.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "state/app.h"
#include "support/fixture.h"

namespace {

class NameEntryTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // A screen that never ends fails the test instead of hanging it.
    hl.graphics->on_flip = [this](int frames) {
      if (frames > 2000) hl.input->RequestClose();
    };
  }
  void PressBackspace() {
    hl.input->SetKey(vk::Backspace, true);
    hl.input->SetKey(vk::Backspace, false);
    hl.input->PollSystem();
  }
};

TEST_F(NameEntryTest, InputterTakesOneCharacterAndOneBackspacePerCall) {
  struct Case {
    const char* start;
    std::string typed;
    int backspaces;
    std::string want;
  };
  const std::string marker = BestMarker;
  const Case cases[] = {
      {"", "abc", 0, "abc"},
      {"Ann", "", 1, "An"},
      {"A", "", 1, ""},
      {"", "", 1, ""},                 // Backspace on an empty text
      {"", "a|b", 0, "ab"},            // the score file's separator is refused
      {"", "a\x01\tb\x1f", 0, "ab"},   // control characters are ignored
      {"", "Zo\xEB \xFF~", 0, "Zo\xEB \xFF~"},  // Latin-1 and spaces are fine
      {"", marker, 0, marker.substr(0, marker.size() - 1)},  // the marker can't be completed
      {"", marker + "!", 0, marker.substr(0, marker.size() - 1) + "!"},
  };
  for (const auto& c : cases) {
    hl.input->FlushKeys();
    hl.input->Type(c.typed);
    std::string text = c.start;
    for (size_t i = 0; i < c.typed.size(); ++i) text = Inputter(text);
    for (int i = 0; i < c.backspaces; ++i) {
      PressBackspace();
      text = Inputter(text);
    }
    EXPECT_EQ(text, c.want) << "typed '" << c.typed << "' onto '" << c.start << "'";
  }

  // A character and a Backspace in the same call: the character goes in, then the last one
  // comes out.
  hl.input->Type("c");
  PressBackspace();
  EXPECT_EQ(Inputter("ab"), "ab");
  EXPECT_EQ(Inputter("ab"), "ab");  // the hit was used up
}

TEST(CanType, RefusesWhatTheScoreFileCantHold) {
  EXPECT_TRUE(CanType("", 'a'));
  EXPECT_TRUE(CanType("", 255));
  EXPECT_FALSE(CanType("", 256));
  EXPECT_FALSE(CanType("", 0x20AC));
  EXPECT_FALSE(CanType("", '|'));
  EXPECT_FALSE(CanType("", 31));
  EXPECT_FALSE(CanType("", -1));
}

struct EndCase {
  const char* what;
  void (*press)(platform::headless::HeadlessInput&, int frame);
};

TEST_F(NameEntryTest, TheScreenEditsMyNameUntilEnterEscapeOrAClick) {
  const EndCase ends[] = {
      {"Enter", [](auto& in, int f) { in.TapAt(f, 13); }},
      {"Escape", [](auto& in, int f) { in.TapAt(f, 27); }},
      {"click",
       [](auto& in, int f) {
         in.MouseButtonAt(f, platform::kMouseLeft, true);
         in.MouseButtonAt(f + 1, platform::kMouseLeft, false);
       }},
  };
  for (const auto& end : ends) {
    SetMyName("Player");
    const int f = hl.graphics->flips;
    auto& in = *hl.input;
    // Everything that ends the entry is held as it starts, and typing before it is dropped.
    in.Type("zz");
    in.SetKey(vk::Return, true);
    in.SetKey(vk::Escape, true);
    in.SetMouseButton(platform::kMouseLeft, true);
    const int64_t now = hl.system->now_ms;
    in.AtMillisecond(now + 40, [](auto& i) {
      i.SetKey(vk::Return, false);
      i.SetKey(vk::Escape, false);
      i.SetMouseButton(platform::kMouseLeft, false);
    });
    for (int n = 0; n < 6; ++n) {
      in.AtFrame(f + 2 + n, [](auto& i) {
        i.SetKey(vk::Backspace, true);
        i.SetKey(vk::Backspace, false);
      });
    }
    in.TypeAt(f + 10, "Zoe|");
    end.press(in, f + 20);

    EXPECT_EQ(GetPlayerName(), 0);
    EXPECT_EQ(Account.MyName, "Zoe") << end.what;
    EXPECT_EQ(hl.graphics->flips, f + 21) << end.what << ": one frame per pass, ended at once";
    EXPECT_TRUE(hl.graphics->LastFrameHasText("Enter Your Name"));
    EXPECT_TRUE(hl.graphics->LastFrameHasText("Zoe_") || hl.graphics->LastFrameHasText("Zoe "));
    EXPECT_FALSE(in.KeyDown(vk::Return) || in.KeyDown(vk::Escape) ||
                 in.MouseDown(platform::kMouseLeft))
        << "released on return";
  }
}

TEST_F(NameEntryTest, AnEmptyNameIsAccepted) {
  SetMyName("P");
  hl.input->AtFrame(1, [](auto& i) {
    i.SetKey(vk::Backspace, true);
    i.SetKey(vk::Backspace, false);
  });
  hl.input->TapAt(3, 13);
  GetPlayerName();
  EXPECT_EQ(Account.MyName, "");
}

// A logged-in player who left the default name is offered the account's; a typed name, or
// no login, keeps what there is.
TEST_F(NameEntryTest, TheAccountsNameIsOfferedInPlaceOfTheDefault) {
  struct Case {
    const char *name, *account, *want;
  } cases[] = {
      {"Player", "Alice", "Alice"},
      {"Player", "", "Player"},   // not logged in
      {"Bob", "Alice", "Bob"},    // a name the player typed
      {"", "Alice", ""},          // emptied on purpose
      {"player", "Alice", "player"},
  };
  for (const Case& c : cases) {
    SetMyName(c.name);
    SetOnlineName(c.account);
    hl.input->TapAt(hl.graphics->flips + 3, 13);
    GetPlayerName();
    EXPECT_EQ(Account.MyName, c.want) << c.name << " / " << c.account;
    EXPECT_TRUE(hl.graphics->LastFrameHasText(std::string(c.want) + "_") ||
                hl.graphics->LastFrameHasText(std::string(c.want) + " "))
        << "shown while it is edited";
  }
}

}  // namespace

// The name offered is shown selected, and the first key that edits it replaces it: typing
// Rae gives "Rae", not "PlayerRae". Enter at once keeps it; later keys edit as usual; no
// name grows past kMaxNameLength.
TEST_F(NameEntryTest, TheFirstKeyReplacesTheNameOffered) {
  struct Case {
    std::string start;
    std::vector<std::string> keys;  // one per frame: a text typed, or "<" for Backspace
    std::string want;
  };
  const std::string longest(kMaxNameLength, 'W');
  const Case cases[] = {
      {"Player", {"R", "a", "e"}, "Rae"},
      {"Player", {"Rae"}, "Rae"},
      {"Player", {}, "Player"},                      // Enter at once keeps it
      {"Player", {"<"}, ""},                         // Backspace first clears it
      {"Player", {"<", "<"}, ""},
      {"Player", {"Ann", "<", "y"}, "Any"},          // then edits as usual
      {"Player", {"|", "B"}, "B"},                   // a refused key replaces nothing
      {"Player", {longest + "XY"}, longest},         // the longest name, no more
      {longest + "XYZ", {}, longest},                // a longer name offered is cut
  };
  for (const Case& c : cases) {
    SetMyName(c.start);
    auto& in = *hl.input;
    int f = hl.graphics->flips + 2;
    for (const std::string& k : c.keys) {
      if (k == "<") {
        in.AtFrame(f, [](auto& i) {
          i.SetKey(vk::Backspace, true);
          i.SetKey(vk::Backspace, false);
        });
      } else {
        in.TypeAt(f, k);
      }
      f += static_cast<int>(k.size()) + 1;
    }
    in.TapAt(f + 2, vk::Return);
    GetPlayerName();
    EXPECT_EQ(Account.MyName, c.want) << c.start << " with " << c.keys.size() << " keys";
  }
}

// The name offered stands on a selection until the first key; the lines given (the score
// and its place) are shown under it.
TEST_F(NameEntryTest, TheNameOfferedIsShownSelectedWithTheScoreUnderIt) {
  SetMyName("Player");
  bool selected_first = false, selected_after = true, about = false;
  const auto selection = [this] {
    for (const auto& c : hl.graphics->LastFrame())
      if (c.kind == platform::headless::DrawCall::kRect) return true;
    return false;
  };
  hl.graphics->on_flip = [&](int f) {
    if (f > 2000) hl.input->RequestClose();
    if (hl.graphics->LastFrameHasText("Player_") || hl.graphics->LastFrameHasText("Player "))
      selected_first = selection();
    if (hl.graphics->LastFrameHasText("R_") || hl.graphics->LastFrameHasText("R "))
      selected_after = selection();
    about = hl.graphics->LastFrameHasText("Score 4,400") &&
            hl.graphics->LastFrameHasText("3rd on Easy");
  };
  hl.input->TypeAt(hl.graphics->flips + 4, "R");
  hl.input->TapAt(hl.graphics->flips + 8, vk::Return);
  GetPlayerName({"Score 4,400", "3rd on Easy"});
  EXPECT_EQ(Account.MyName, "R");
  EXPECT_TRUE(selected_first);
  EXPECT_FALSE(selected_after);
  EXPECT_TRUE(about);
}

// The longest name, in the widest of the letters a pad can spell, is shown in full in the
// ranked rows of the title's table at the smallest window, beside a seven-digit score.
class NameLengthTest : public testing_support::WholeRunTest {};

TEST_F(NameLengthTest, TheLongestNameFitsTheTableAtTheSmallestWindow) {
  MakeGameTree(true);
  std::ofstream(scratch + "Files/Setup.ini")
      << "[Graphics]\r\nFullscreen = False\r\nWidth=640\r\nHeight=480\r\n";
  std::string name;
  std::vector<std::string> texts;
  int mark = -1;
  hl.graphics->on_flip = [&](int f) {
    if (mark < 0 && Shows("Hit [Tab] for settings")) {
      mark = f;
      // The widest letter in the table's font.
      auto& g = platform::Gfx();
      g.SetImageFont(Assets.Font[kFontText16]);
      char widest = 'A';
      for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"))
        if (g.TextWidth(std::string(1, c)) > g.TextWidth(std::string(1, widest))) widest = c;
      name.assign(kMaxNameLength, widest);
      auto r = std::make_shared<Scores>();
      r->Name = name;
      r->Score = 9999999;
      r->Timestamp = 1000000;
      AddRecord(r);
    }
    if (mark >= 0 && f == mark + 40) {  // the panel has slid in
      texts = hl.graphics->LastFrameTexts();
      hl.input->CloseAt(f + 1);
    }
  };
  EXPECT_EQ(Run(), 0);
  ASSERT_FALSE(name.empty());
  std::string shown;
  for (const std::string& t : texts)
    if (t.size() > shown.size() && name.compare(0, t.size(), t) == 0) shown = t;
  EXPECT_EQ(shown, name) << "the table cuts the longest name";
  EXPECT_LE(kMaxNameLength, 20) << "the score server takes at most 20 characters";
}

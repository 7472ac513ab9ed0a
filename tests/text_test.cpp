// String routines: the field reader every format relies on, and the toolkit routines.
#include "functions/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "functions/draw.h"
#include "state/random.h"

namespace {

struct SplitCase {
  const char* in;
  const char* sep;
  int field;
  const char* want;
};

TEST(SplitText, FieldsMarkersAndTexts) {
  const SplitCase cases[] = {
      {"WIDTH = 800", "=", 1, "WIDTH "},
      {"WIDTH = 800", "=", 2, " 800"},
      {"a|b|c", "|", 1, "a"},
      {"a|b|c", "|", 3, "c"},
      {"a|b|c", "|", 4, "-+-"},
      {"a|b|c", "|", 9, "-+-"},
      {"abc", "|", 1, "abc"},
      {"abc", "|", 2, "abc"},  // the missing separator is noticed only from the second skip
      {"abc", "|", 3, "-+-"},
      {"  a|b  ", "|", 2, "b"},
      {"aXYb", "XY", 2, "b"},
      {"a||c", "|", 2, ""},
      {"a||c", "|", 3, "c"},
      {"a|b", "|", 0, "a"},
      {"", "|", 1, ""},
      {"", "|", 3, "-+-"},
      {"a|b", "", 2, "a|b"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitText(c.in, c.sep, c.field), c.want) << c.in << " field " << c.field;
}

TEST(SplitText, AnyFieldNumberIsAnswered) {
  // Numbers at the ends of the int range: no overflow, and no skip past the last separator.
  EXPECT_EQ(SplitText("a|b", "|", INT_MIN), "a");
  EXPECT_EQ(SplitText("a|b", "|", -1), "a");
  EXPECT_EQ(SplitText("a|b", "|", INT_MAX), "-+-");
  EXPECT_EQ(SplitText("abc", "|", INT_MAX), "-+-");
}

TEST(SplitText, AlsoSpaceEndsAFieldOnlyBeforeTheNextSeparator) {
  EXPECT_EQ(SplitText("ab cd|ef", "|", 1, 1), "ab");
  EXPECT_EQ(SplitText("ab|cd ef", "|", 2, 1), "cd ef");
  EXPECT_EQ(SplitText("ab|cd ef|g", "|", 2, 1), "cd");
}

TEST(SetupLineHelpers, KeyIsTrimmedUpperValueTrimmed) {
  EXPECT_EQ(IniLeft("  gfx engine = dx9"), "GFX ENGINE");
  EXPECT_EQ(IniRight("  gfx engine = dx9 "), "dx9");
  EXPECT_EQ(IniLeft("[Graphics]"), "[GRAPHICS]");
  EXPECT_EQ(IniRight("[Graphics]"), "[Graphics]");  // no "=": field 2 is the whole text
  EXPECT_EQ(IniRight("Key=1=2"), "1");
}

TEST(Hex2Int, CapitalDigitsOnly) {
  const std::pair<const char*, int> cases[] = {
      {"1F", 31},       {"1f", 16}, {"", 0}, {"FF", 255}, {"7FFFFFFF", 2147483647},
      {"100000000", 0},  // 32-bit arithmetic wraps
      {"G1", 1},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(Hex2Int(in), want) << in;
}

TEST(ToInt, LeadingDigitsAndSaturation) {
  const std::pair<const char*, int> cases[] = {
      {"800", 800},
      {" -640", -640},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"+7", 7},
      {"99999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(ToInt(in), want) << in;
}

TEST(MoneyDisplay, GroupsOfThree) {
  EXPECT_EQ(MoneyDisplay(1234567, "$"), "$1,234,567");
  EXPECT_EQ(MoneyDisplay(100, ""), "100");
  EXPECT_EQ(MoneyDisplay(1000, ""), "1,000");
  EXPECT_EQ(MoneyDisplay(0, "x"), "x0");
  EXPECT_EQ(MoneyDisplay(-123, ""), "-,123");  // the minus sign counts as a character
  EXPECT_EQ(MoneyDisplay(-1234, ""), "-1,234");
}

TEST(RunLengthPacking, PacksAndUnpacks) {
  EXPECT_EQ(QRVrunch("aaab"), "CaAb");
  EXPECT_EQ(QuRVrunch("CaAb"), "aaab");
  EXPECT_EQ(QRVrunch(""), "");
  EXPECT_EQ(QuRVrunch(""), "");
  // Runs longer than 26 use lower-case counts; longer than 52 continue as a new run.
  EXPECT_EQ(QRVrunch(std::string(27, 'x')), "ax");
  EXPECT_EQ(QRVrunch(std::string(60, 'x')), "zxHx");
  // A space after every tenth pair, none after the last.
  EXPECT_EQ(QRVrunch("abcdefghijk"), "AaAbAcAdAeAfAgAhAiAj Ak");
  EXPECT_EQ(QRVrunch("abcdefghij"), "AaAbAcAdAeAfAgAhAiAj");
  for (const std::string& text : std::vector<std::string>{
           "aaab", "hello    world", std::string(200, 'q') + "rr", "abcdefghijklmn"})
    EXPECT_EQ(QuRVrunch(QRVrunch(text)), text) << text;
  // A trailing count without its character adds nothing.
  EXPECT_EQ(QuRVrunch("CaC"), "aaa");
}

TEST(XorScramble, DecryptUndoesEncrypt) {
  for (const std::string text : {"ab", "abc", "Hello, World!", "zz", "\x01\xff\x80 x",
                                 "A much longer line of text to scramble 1234567890"}) {
    const std::string scrambled = XorEncrypt(text);
    EXPECT_EQ(XorDecrypt(scrambled), text) << text;
    if (text.size() > 2) {
      EXPECT_NE(scrambled, text);
    }
  }
  EXPECT_EQ(XorEncrypt(""), "");
  EXPECT_EQ(XorDecrypt(""), "");
}

TEST(ShuffleString, SwapsEachPositionWithOneTheGeneratorDraws) {
  SeedRnd(7);
  std::string want = "abcdefgh";
  for (int i = 1; i <= 8; ++i) std::swap(want[i - 1], want[Rand(1, 8) - 1]);
  const int64_t after = Rng.s;
  SeedRnd(7);
  EXPECT_EQ(ShuffleString("abcdefgh"), want);
  EXPECT_EQ(Rng.s, after) << "one draw per character";

  // Always the same characters, and not always in the same order.
  std::string text = "hello, world \xff";
  std::string sorted = text;
  std::sort(sorted.begin(), sorted.end());
  int unchanged = 0;
  for (int round = 0; round < 50; ++round) {
    std::string shuffled = ShuffleString(text);
    unchanged += shuffled == text;
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, sorted);
  }
  EXPECT_LT(unchanged, 5);
  EXPECT_EQ(ShuffleString(""), "");
  EXPECT_EQ(ShuffleString("x"), "x");
}

TEST(Limit, TopFirstThenBottom) {
  EXPECT_EQ(Limit(5, 0, 10), 5);
  EXPECT_EQ(Limit(15, 0, 10), 10);
  EXPECT_EQ(Limit(-3, 0, 10), 0);
  EXPECT_EQ(Limit(5, 10, 0), 10);  // the bottom wins when it lies above the top
  EXPECT_FLOAT_EQ(LimitF(1.5f, 0, 1), 1);
  EXPECT_FLOAT_EQ(LimitF(-0.5f, 0, 1), 0);
  EXPECT_FLOAT_EQ(LimitF(std::nanf(""), 0, 1), 0);
}

// Ten units a character, so a width of 100 holds ten of them.
TEST(WrapText, BreaksBetweenWordsAndKeepsEveryCharacter) {
  const auto measure = [](const std::string& t) { return 10 * static_cast<int>(t.size()); };
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> want;
  } cases[] = {
      {"", 100, {}},
      {"short", 100, {"short"}},
      {"exactly 10", 100, {"exactly 10"}},
      {"score not accepted: the replay plays to 4400", 100,
       {"score not", "accepted:", "the replay", "plays to", "4400"}},
      // A word wider than the line is cut between characters, the rest kept.
      {"bad xxxxxxxxxxxxxxxxxxxxxxxxx end", 100, {"bad", "xxxxxxxxxx", "xxxxxxxxxx", "xxxxx end"}},
      {"first line\nsecond", 200, {"first line", "second"}},
      {"a\n\nb\n", 200, {"a", "", "b"}},
      {"  spaced   out  ", 200, {"spaced out"}},
      // A width too small for any character still takes one a line: nothing is lost.
      {"abc", 5, {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapText(c.text, c.width, measure), c.want) << c.text;
    for (const std::string& line : WrapText(c.text, c.width, measure)) {
      if (line.size() > 1) {
        EXPECT_LE(measure(line), c.width) << c.text << ": " << line;
      }
    }
  }
}

}  // namespace

// The keyed scrambler: round trips, both checks, keys and the game key's recipe.
#include <gtest/gtest.h>

#include <string>

#include "functions/score_keys.h"
#include "functions/scores.h"
#include "support/fixture.h"

namespace {

class ScrambleTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetUniqueKey();
    GetUniqueKey();
  }
};

std::string AllBytes() {
  std::string s;
  for (int c = 0; c < 256; ++c) s += static_cast<char>(c);
  return s;
}

// The sixth text is joined with + because a zero byte inside one plain literal would end the
// string there.
const std::string kTexts[] = {
    "a",
    "ab",
    "abc",
    "|",
    "1200|Ann|5|64612319400|0|1|0|0",
    std::string("Zo\xEB|\xFF\x80") + '\0' + "x",
    AllBytes(),
    std::string(5000, 'q'),
};

bool IsUpperHex(const std::string& s) {
  return s.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

TEST_F(ScrambleTest, RoundTripsWithTheGameKeyAndAnExplicitOne) {
  const std::string keys[] = {"", RegKey, "K", "\xFF\x80z"};
  for (const std::string& key : keys) {
    for (const std::string& text : kTexts) {
      std::string s = Scramble(text, key);
      // Two digits per byte plus a fixed 24, so "abc" gives 3 * 2 + 24 = 30.
      EXPECT_EQ(s.size(), text.size() * 2 + 24);
      EXPECT_TRUE(IsUpperHex(s));
      EXPECT_EQ(Scramble(text, key), s) << "the same text and key give the same digits";
      EXPECT_EQ(Unscramble(s, key), text) << "key '" << key << "' text " << text.size();
    }
  }
}

// Values worked out by hand from the rules, so a change that would make old score files
// unreadable shows here.
TEST_F(ScrambleTest, KnownOutputs) {
  EXPECT_EQ(Scramble("abc", "K"), "3133306361623030347B787E797E72");
  EXPECT_EQ(Scramble("|", RegKey), "7C303030383638480817645B01");
  EXPECT_EQ(Scramble("abc"), "6361623030343133307D4A5C0D080F");
}

TEST_F(ScrambleTest, AnotherKeyFailsTheCheck) {
  for (const std::string& text : kTexts) {
    EXPECT_EQ(Unscramble(Scramble(text), RegKey), "XXX") << text.size();
    EXPECT_EQ(Unscramble(Scramble(text, RegKey)), "XXX") << text.size();
  }
}

TEST_F(ScrambleTest, EveryChangedDigitFailsTheCheck) {
  for (const std::string& text : {std::string("abc"), std::string("1200|Ann|5|64612319400")}) {
    const std::string good = Scramble(text);
    for (size_t i = 0; i < good.size(); ++i) {
      for (char d : std::string("0123456789ABCDEF")) {
        // Putting the same digit back would leave a valid string, so 15 changes are tried per
        // position: 450 for the 30 digits of "abc".
        if (d == good[i]) continue;
        std::string bad = good;
        bad[i] = d;
        EXPECT_EQ(Unscramble(bad), "XXX") << text << " digit " << i << " -> " << d;
      }
    }
  }
}

// Covers input below the 24-digit minimum, input long enough but wrong, a lost first or last byte,
// and characters that are not upper-case hex digits. The lower-case case works because the digits
// of "abc" include letters.
TEST_F(ScrambleTest, ShortOrMalformedInputFails) {
  const std::string good = Scramble("abc");
  std::string lower = good;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string cases[] = {
      "", "A", "AB", std::string(22, '0'), std::string(23, 'F'), std::string(24, '0'),
      good.substr(0, good.size() - 2),
      good.substr(2),
      lower,
      "ZZ" + good.substr(2),
      std::string("\x01\xFF", 2) + good.substr(2),
  };
  for (const std::string& c : cases) EXPECT_EQ(Unscramble(c), "XXX") << c;
}

TEST_F(ScrambleTest, ATrailingOddDigitIsIgnored) {
  EXPECT_EQ(Unscramble(Scramble("abc") + "7"), "abc");
}

TEST_F(ScrambleTest, TheEmptyTextRoundTrips) {
  std::string s = Scramble("");
  EXPECT_EQ(s.size(), 24u);
  // An empty result means success here, since failure would give XXX.
  EXPECT_EQ(Unscramble(s), "");
}

TEST_F(ScrambleTest, GameKeyIsPrintableTwiceTheInputsAndNeverTraced) {
  const std::string& key = GameUniqueKey;
  EXPECT_EQ(key.size(), 2 * (std::string("Vornic Game").size() + std::string(GameKey).size()));
  for (char c : key) {
    EXPECT_GE(c, 33);
    EXPECT_LE(c, 126);
  }
  EXPECT_TRUE(hl.system->traces.empty());
  // Without GetUniqueKey the scrambler makes the key itself rather than using an empty one.
  std::string before = Scramble("abc");
  ResetUniqueKey();
  EXPECT_EQ(Scramble("abc"), before);
}

}  // namespace

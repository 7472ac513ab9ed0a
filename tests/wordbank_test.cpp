// Word bank: packing, the embedded bank, pattern lookups and damaged resources.
#include "wordlist/wordbank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/resources.h"
#include "state/debug_log.h"
#include "wordlist/bank_scan.h"
#include "wordlist/pack/bank_builder.h"

namespace {

// The file is read once, and the same vector is returned to each caller, so iterators taken from
// separate calls can be compared. An unreadable file gives an empty list, which
// EveryListedWordRoundTrips turns into a failure.
const std::vector<std::string>& SourceWords() {
  static const std::vector<std::string> words =
      platform::ReadLines(std::string(VORNIC_SOURCE_DIR) + "/wordlist/data/words.txt")
          .value_or(std::vector<std::string>{});
  return words;
}

// Keeps the order and the repeats of the result list; the star tests below rely on both.
std::vector<std::string> Found() {
  std::vector<std::string> out;
  for (const WordType& w : WordBank().WordList) out.push_back(w.word);
  return out;
}

std::vector<std::string> Lookup(const std::string& pattern) {
  // The 1 clears earlier results first, so a test can make several lookups without mixing them.
  FindWords(pattern, 1);
  return Found();
}

// The list's words that fit a pattern without "*", by plain text comparison.
std::vector<std::string> Reference(const std::string& pattern) {
  std::string upper = NormalisePattern(pattern);
  std::vector<std::string> out;
  for (const std::string& word : SourceWords()) {
    if (word.size() != upper.size()) continue;
    bool fits = true;
    // A position that is not a capital letter accepts any letter. A "*" would count as exactly one
    // letter here, which is why callers spell a star out as runs of "?".
    for (size_t i = 0; i < word.size() && fits; ++i)
      fits = !(upper[i] >= 'A' && upper[i] <= 'Z') || upper[i] == word[i];
    if (fits) out.push_back(word);
  }
  return out;
}

// A folder of its own as the current folder, so Debug.txt and the builder's files land there.
class ScratchFolder {
 public:
  ScratchFolder() {
    old_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("wordbank_test_" + std::to_string(std::random_device{}()));
    // The random number in the name keeps test processes that run at the same time out of each
    // other's folder. The old folder has been noted already, since the next call changes it.
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  ~ScratchFolder() {
    // The process steps back out before the folder is deleted; otherwise it would be left with a
    // current folder that no longer exists.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

 private:
  std::filesystem::path old_, dir_;
};

TEST(WordPacking, ValueWordPacksSixLettersPerGroup) {
  // `fbit` picks the group of six letters. A is 1 and Z is 26, each letter takes five bits, and
  // the first letter is lowest: AAH is 1 + (1 << 5) + (8 << 10) = 8225. Letters past the 18th are
  // dropped, and a group number outside 0 to 2 gives 0.
  struct Case {
    const char* text;
    int fbit;
    int expected;
  } cases[] = {
      {"Banana", 0, 48281634},
      {"Banana", 1, 0},
      {"Banana", 2, 0},
      {"AAH", 0, 8225},
      {"aah", 0, 8225},
      {"A?", 0, 865},  // ? is code 27
      {"A[", 0, 865},
      {"A-C", 0, 1 + (3 << 10)},  // other characters pack as 0
      {"AAAAAAB", 1, 2},
      {"AAAAAAAAAAAAZZ", 2, 26 + (26 << 5)},  // groups 1 and 2
      {"ABCDEFGHIJKLMNOPQRSTUV", 2,
       13 + (14 << 5) + (15 << 10) + (16 << 15) + (17 << 20) + (18 << 25)},
      {"AB", 3, 0},
      {"AB", -1, 0},
      {"", 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ValueWord(c.text, c.fbit), c.expected) << c.text << " group " << c.fbit;
}

TEST(WordPacking, GetWordUnpacksAndSkipsZeroCodes) {
  // 33 is 1 + (1 << 5), two codes of A. The zero codes after them add no letters.
  EXPECT_EQ(GetWord(33, 0, 0), "AA");
  EXPECT_EQ(GetWord(8225, 0, 0), "AAH");
  EXPECT_EQ(GetWord(1 + (2 << 10), 0, 3), "ABC");                // gaps never end the word
  EXPECT_EQ(GetWord(static_cast<int>(0xC0000001u), 0, 0), "A");  // bits 30 and 31 are not letters
  // A code becomes the character 64 above it, so the codes past Z still unpack: 27 gives "[" and
  // 31 gives "_".
  EXPECT_EQ(GetWord(27 + (31 << 5), 0, 0), "[_");
  EXPECT_EQ(PackedLength(1 + (2 << 10), 0, 3), 3);
  // With all bits set, each group still counts as six letters, because the top two bits belong to
  // no code.
  EXPECT_EQ(PackedLength(static_cast<int>(0xFFFFFFFFu), static_cast<int>(0xFFFFFFFFu),
                         static_cast<int>(0xFFFFFFFFu)),
            18);
}

TEST(WordPacking, EveryListedWordRoundTrips) {
  ASSERT_FALSE(SourceWords().empty());
  for (const std::string& word : SourceWords()) {
    // The three groups together hold 18 letters, so a listed word that was longer, or had a
    // character without a code, would come back changed.
    int a = ValueWord(word, 0), b = ValueWord(word, 1), c = ValueWord(word, 2);
    ASSERT_EQ(GetWord(a, b, c), word);
    ASSERT_EQ(PackedLength(a, b, c), static_cast<int>(word.size())) << word;
  }
}

TEST(BankBuilder, PacksTrimmedWordsInFileOrderAndSkipsOthers) {
  // Four lines are kept once trimmed: aah, zebra, the 18-letter one and bb. Skipped are the single
  // letter, the empty line and the 19-letter one.
  std::vector<std::string> lines = {
      " aah \r", "A", "", "zebra", "ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQR", "\tbb"};
  PackedBank packed = PackWordBank(lines);
  ASSERT_EQ(packed.bank.size(), kBankBytes);
  EXPECT_EQ(packed.words, 4u);
  EXPECT_EQ(packed.skipped, 3u);
  std::vector<std::string> stored;
  // An entry is three 4-byte groups, 12 bytes. Reading one entry more than was packed shows that
  // skipped lines leave no holes and that the entry after the last word is empty.
  for (size_t e = 0; e < 5; ++e) {
    stored.push_back(GetWord(ReadBankInt(packed.bank.data(), e * 12),
                             ReadBankInt(packed.bank.data(), e * 12 + 4),
                             ReadBankInt(packed.bank.data(), e * 12 + 8)));
  }
  EXPECT_EQ(stored, (std::vector<std::string>{"AAH", "ZEBRA", "ABCDEFGHIJKLMNOPQR", "BB", ""}));
  EXPECT_TRUE(std::all_of(packed.bank.begin() + 4 * 12, packed.bank.end(),
                          [](uint8_t b) { return b == 0; }));
}

TEST(BankBuilder, StopsWhenTheBankIsFull) {
  // Two words more than the bank has room for: they must be counted as overflow, not written past
  // its end.
  PackedBank packed = PackWordBank(std::vector<std::string>(kBankEntries + 2, "AB"));
  EXPECT_EQ(packed.words, kBankEntries);
  EXPECT_EQ(packed.overflow, 2u);
}

TEST(BankBuilder, WritesBothFilesAndTheStreamInflatesToTheBank) {
  ScratchFolder scratch;
  // This is the name the builder reads when it is called without an argument, looked up in the
  // current folder, so the scratch folder has to be entered first.
  ASSERT_TRUE(platform::SaveFileAtomically("sowpods.txt", "AA\r\nAAH\r\nZZZ\r\n"));
  BuiltBank built = CreateBasicFromWordlist();
  ASSERT_EQ(built.error, "");
  EXPECT_EQ(built.packed.words, 3u);
  // ReadBytes gives an optional; an empty one never equals a vector, so a file that was not
  // written fails here as well.
  EXPECT_EQ(platform::ReadBytes("sowpods_bank.dat"), built.packed.bank);
  auto zip = platform::ReadBytes("sowpods_bank_zip.dat");
  ASSERT_TRUE(zip);
  EXPECT_EQ(*zip, built.zip);
  int status = -1;
  EXPECT_EQ(uncompressBank(*zip, kBankBytes, &status), built.packed.bank);
  EXPECT_EQ(status, 0);
  EXPECT_NE(CreateBasicFromWordlist("missing.txt").error, "");
}

class WordBankTest : public ::testing::Test {
 protected:
  // The bank is shared by the whole program, so each test builds it afresh and TearDown resets it.
  // A failed fill stops the test before its body runs, so no lookup works on an empty bank.
  void SetUp() override {
    CreateWordBank();
    ASSERT_TRUE(FillWordBank(EmbeddedWordBank()));
  }
  void TearDown() override { ResetWordBank(); }
};

TEST_F(WordBankTest, EmbeddedBankIsTheCommittedListPacked) {
  // Packing the text list again must give the embedded bytes, so a change to words.txt without a
  // rebuilt bank fails here.
  EXPECT_EQ(WordBank().QWList, PackWordBank(SourceWords()).bank);
  EXPECT_EQ(WordBank().loadedWords, static_cast<int>(SourceWords().size()));
  // Lookups go no further than kScanEntries; a word stored beyond that could never be found.
  EXPECT_LE(SourceWords().size(), kScanEntries);
  RegisterWordBankResource();
  // The addresses are compared, not the contents: the registered resource must be the embedded
  // data itself and not a copy.
  EXPECT_EQ(platform::FindResource(kWordBankResource).data(), EmbeddedWordBank().data());
}

TEST_F(WordBankTest, PatternsWithoutStarMatchThePlainWordList) {
  for (const char* pattern :
       {"C?T", "??A?????", "QU???", "?????????????????S", "ABCDEFGHIJKLMNOPQ?", "?", "??", "ZZZ",
        "STRAWBERRY", "??????????????????", "?E?E?E?E?", "UNDER??????NESS"}) {
    // The order is compared too: matches must come in the order of the word list.
    EXPECT_EQ(Lookup(pattern), Reference(pattern)) << pattern;
  }
  EXPECT_EQ(Lookup("C?T"), (std::vector<std::string>{"CAT", "CIT", "COT", "CUT", "CWT"}));
}

TEST_F(WordBankTest, LowerCaseAndOtherCharactersActAsTheirCapitalAndWildcardForms) {
  std::vector<std::string> expected = Lookup("A?C");
  // Two empty results would be equal, so the comparisons below prove something only if this list
  // has words.
  ASSERT_FALSE(expected.empty());
  // The last pattern is written as two literals because a hex escape takes in every hex digit that
  // follows, and C is one: "\xE9C" would be read as a single character.
  for (const char* pattern : {"a-c", "a?c", "A[C", "a1c", "a c",
                              "A\xE9"
                              "C"})
    EXPECT_EQ(Lookup(pattern), expected) << pattern;
  EXPECT_EQ(Lookup("c?t"), Lookup("C?T"));
}

TEST_F(WordBankTest, LengthMustFitExactly) {
  std::vector<std::string> found = Lookup("CA?");
  EXPECT_EQ(std::count(found.begin(), found.end(), "CATS"), 0);
  // Only 18 positions are compared; a longer pattern fails the length test even when its
  // first 18 characters fit a word.
  auto longest = std::find_if(SourceWords().begin(), SourceWords().end(),
                              [](const std::string& w) { return w.size() == 18; });
  ASSERT_NE(longest, SourceWords().end());
  EXPECT_EQ(Lookup(*longest), std::vector<std::string>{*longest});
  // Only a star that stands for no letters can fit here; with one letter or more the pattern is
  // longer than 18.
  EXPECT_EQ(Lookup("*" + *longest), std::vector<std::string>{*longest});
  EXPECT_TRUE(Lookup(*longest + "S").empty());
  EXPECT_TRUE(Lookup(std::string(19, '?')).empty());
  EXPECT_TRUE(Lookup("*" + std::string(19, 'A')).empty());
}

TEST_F(WordBankTest, OneStarStandsForZeroToTwelveLettersInThatOrder) {
  std::vector<std::string> expected;
  for (int k = 0; k <= 12; ++k) {
    // Results are grouped by the number of letters the star stands for: CT, if listed, comes
    // first, then the three-letter words, and so on. The list is in word order only within each
    // group.
    auto part = Reference("C" + std::string(static_cast<size_t>(k), '?') + "T");
    expected.insert(expected.end(), part.begin(), part.end());
  }
  EXPECT_EQ(Lookup("C*T"), expected);
  EXPECT_EQ(Lookup("ZZZ*"), (std::vector<std::string>{"ZZZ"}));
  // A star stands for at most twelve letters.
  std::vector<std::string> longWords = Lookup("U*S");
  EXPECT_TRUE(std::all_of(longWords.begin(), longWords.end(),
                          [](const std::string& w) { return w.size() <= 14; }));
}

TEST_F(WordBankTest, TwoStarsListAWordOnceForEachWayToShareItsLetters) {
  std::vector<std::string> found = Lookup("C**T");
  EXPECT_EQ(std::count(found.begin(), found.end(), "CT"), 1);
  EXPECT_EQ(std::count(found.begin(), found.end(), "CAT"), 2);  // 1+0 and 0+1
  // The two letters between C and T can be shared as 2+0, 1+1 or 0+2. In general n letters between
  // two stars give n + 1 entries.
  EXPECT_EQ(std::count(found.begin(), found.end(), "CHAT"), 3);
}

TEST_F(WordBankTest, EmptyPatternListsTheEmptyEntriesUpToTheLastScanned) {
  std::vector<std::string> found = Lookup("");
  // An unused entry has no letters, so its length of zero fits the empty pattern. The count runs
  // to kScanEntries and not to the bank's full size.
  EXPECT_EQ(found.size(), kScanEntries - SourceWords().size());
  EXPECT_TRUE(
      std::all_of(found.begin(), found.end(), [](const std::string& w) { return w.empty(); }));
}

TEST_F(WordBankTest, ClearZeroAddsToTheResults) {
  // With 0 the second call appends to the first one's results; FindWords with 1 further down drops
  // them all.
  CheckWord("C?T", 0);
  CheckWord("ZZZ", 0);
  EXPECT_EQ(Found(), (std::vector<std::string>{"CAT", "CIT", "COT", "CUT", "CWT", "ZZZ"}));
  FindWords("ZZZ", 1);
  EXPECT_EQ(Found(), (std::vector<std::string>{"ZZZ"}));
}

// The fast scan against the one-entry-at-a-time scan, on entries no builder would write:
// gaps, wildcard and out-of-range codes, bits 30 and 31, counts that are not whole blocks.
TEST(BankScan, FastScanMatchesPlainScanOnArbitraryEntries) {
  // The fixed seed makes each run build the same entries and patterns, so a failure can be
  // repeated.
  std::mt19937 rng(12345);
  std::vector<uint8_t> bank(4000 * kEntryBytes);
  for (size_t e = 0; e < 4000; ++e) {
    for (int g = 0; g < 3; ++g) {
      uint32_t v = 0;
      for (int n = 0; n < 6; ++n) {
        // Four in ten codes are 0 (gaps), four in ten are A to C, and the rest are anything from 0
        // to 31, which takes in the wildcard code and those beyond it.
        uint32_t r = rng() % 10;
        uint32_t code = r < 4   ? 0
                        : r < 8 ? 1 + rng() % 3
                                : rng() % 32;  // few letters, so patterns hit
        v |= code << (5 * n);
      }
      if (rng() % 4 == 0) v |= (rng() % 4) << 30;
      WriteBankInt(bank.data(), e * kEntryBytes + 4 * static_cast<size_t>(g),
                   static_cast<int32_t>(v));
    }
  }
  const char alphabet[] = "ABC?-";
  for (int t = 0; t < 400; ++t) {
    std::string pattern;
    // Lengths run from 0 to 19, so both the empty pattern and one longer than the 18 compared
    // positions come up.
    size_t length = rng() % 20;
    for (size_t i = 0; i < length; ++i) pattern += alphabet[rng() % 5];
    ScanPattern scan = MakeScanPattern(NormalisePattern(pattern));
    // The count is between 3990 and 4000, never more than the bank built above holds, and it
    // varies so that the scan often ends in the middle of a block.
    size_t count = 3990 + rng() % 11;
    std::vector<WordType> fast, plain;
    ScanEntries(bank.data(), count, scan, fast);
    ScanEntriesPlain(bank.data(), count, scan, plain);
    ASSERT_EQ(fast.size(), plain.size()) << pattern;
    for (size_t i = 0; i < fast.size(); ++i) ASSERT_EQ(fast[i].word, plain[i].word) << pattern;
  }
}

TEST(WordBankLoad, ShortStreamLeavesTheRestOfTheBankZero) {
  std::vector<uint8_t> words(3 * kEntryBytes, 0);
  // Only the first group of each entry is written; the other two stay zero from the vector's start
  // value. The entries are AA, AAH and AA.
  for (size_t e = 0; e < 3; ++e)
    WriteBankInt(words.data(), e * kEntryBytes, ValueWord(e == 1 ? "AAH" : "AA", 0));
  std::vector<uint8_t> zip = CompressBank(words);
  CreateWordBank();
  // Filling must overwrite this with zeros past the third entry, or those entries would count as
  // words and match patterns.
  WordBank().QWList.assign(kBankBytes, 0xFF);  // what an earlier load might have left
  EXPECT_TRUE(FillWordBank(zip));
  EXPECT_EQ(WordBank().loadedWords, 3);
  EXPECT_TRUE(std::all_of(WordBank().QWList.begin() + 3 * 12, WordBank().QWList.end(),
                          [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(Lookup("AA?"), (std::vector<std::string>{"AAH"}));
  ResetWordBank();
}

TEST(WordBankLoad, DamagedResourceLeavesAnEmptyBankAndSaysSo) {
  std::span<const uint8_t> good = EmbeddedWordBank();
  std::vector<uint8_t> flipped(good.begin(), good.end());
  flipped[flipped.size() / 2] ^= 0x5A;
  // One entry more than the bank holds: the stream itself is sound, only its inflated size is
  // wrong.
  std::vector<uint8_t> tooLong = CompressBank(std::vector<uint8_t>(kBankBytes + 12, 1));
  struct Case {
    const char* what;
    std::vector<uint8_t> zip;
  } cases[] = {
      {"missing", {}},
      {"one byte", {good.begin(), good.begin() + 1}},
      {"truncated to half",
       {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)}},
      {"checksum cut off", {good.begin(), good.end() - 1}},
      {"byte flipped", flipped},
      {"not zlib", std::vector<uint8_t>(1000, 0x42)},
      {"larger than the bank", tooLong},
  };
  for (const Case& c : cases) {
    ScratchFolder scratch;
    OpenDebugLog();
    CreateWordBank();
    // A good load comes first, so the failed one has to wipe words that are really there; on a new
    // bank the zero checks would pass without any clearing.
    ASSERT_TRUE(FillWordBank(good));
    EXPECT_FALSE(FillWordBank(c.zip)) << c.what;
    // The log is closed before it is read back, so its line is in the file. The folder is new for
    // each case, and the one line expected therefore belongs to that case alone.
    CloseDebugLog();
    EXPECT_TRUE(WordBank().damaged) << c.what;
    EXPECT_EQ(WordBank().loadedWords, 0) << c.what;
    ASSERT_EQ(WordBank().QWList.size(), kBankBytes);
    EXPECT_TRUE(std::all_of(WordBank().QWList.begin(), WordBank().QWList.end(), [](uint8_t b) {
      return b == 0;
    })) << c.what;
    EXPECT_TRUE(Lookup("C?T").empty()) << c.what;
    EXPECT_TRUE(Lookup("A*").empty()) << c.what;
    auto log = platform::ReadLines("Debug.txt");
    ASSERT_TRUE(log);
    ASSERT_EQ(log->size(), 1u) << c.what;
    EXPECT_NE(log->front().find("sowpods_bank_zip.dat"), std::string::npos) << log->front();
    ResetWordBank();
  }
}

TEST(WordBankLoad, UncompressBankGivesZerosWhenTheStreamDoesNotFit) {
  int status = 0;
  std::vector<uint8_t> bank = uncompressBank(EmbeddedWordBank(), 1000, &status);
  // 1000 bytes are too few for the bank, so the call must report a failure. The bytes inflated up
  // to then are not handed back: the result has the size asked for and is all zeros.
  EXPECT_NE(status, 0);
  EXPECT_EQ(bank, std::vector<uint8_t>(1000, 0));
}

}  // namespace

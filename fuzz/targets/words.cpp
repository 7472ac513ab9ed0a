// Fuzz target for the word-pattern lookup. It runs over a sample of the shipped bank (every
// 499th word and a tail of empty entries) so that a three-star pattern still takes
// milliseconds, and checks every answer against a plain matcher: each word passed on fits
// the pattern, and the count equals the number of ways the bank's entries fit it.
#include <string>
#include <vector>

#include "fuzz/targets/targets.h"
#include "wordlist/wordbank.h"

namespace fuzz {
namespace {

constexpr size_t kSampleStep = 499;
constexpr size_t kEmptyEntries = 5;
constexpr size_t kStarLetters = 12;

// The sampled bank's words, in bank order, "" for each empty entry.
const std::vector<std::string>& SampleBank() {
  static const std::vector<std::string> words = [] {
    CreateWordBank();
    if (!FillWordBank(EmbeddedWordBank())) Fail("words: the embedded bank is damaged");
    const std::vector<uint8_t> full = WordBank().QWList;
    std::vector<uint8_t>& bank = WordBank().QWList;
    bank.clear();
    std::vector<std::string> out;
    const size_t loaded = static_cast<size_t>(WordBank().loadedWords);
    for (size_t e = 0; e < loaded; e += kSampleStep) {
      const uint8_t* entry = full.data() + e * kEntryBytes;
      bank.insert(bank.end(), entry, entry + kEntryBytes);
      out.push_back(GetWord(ReadBankInt(entry, 0), ReadBankInt(entry, 4), ReadBankInt(entry, 8)));
    }
    bank.resize(bank.size() + kEmptyEntries * kEntryBytes, 0);
    out.resize(out.size() + kEmptyEntries);
    return out;
  }();
  return words;
}

// The number of ways `word` fits pattern[i...] from letter j: a capital matches itself, a
// "*" 0 to 12 letters, any other character one letter.
size_t Ways(const std::string& pattern, size_t i, const std::string& word, size_t j) {
  if (i == pattern.size()) return j == word.size() ? 1 : 0;
  if (pattern[i] == '*') {
    size_t ways = 0;
    for (size_t k = 0; k <= kStarLetters && j + k <= word.size(); ++k)
      ways += Ways(pattern, i + 1, word, j + k);
    return ways;
  }
  if (j == word.size()) return 0;
  const char c = pattern[i];
  if (c >= 'A' && c <= 'Z' && c != word[j]) return 0;
  return Ways(pattern, i + 1, word, j + 1);
}

}  // namespace

int FuzzWords(const uint8_t* data, size_t size) {
  const std::vector<std::string>& words = SampleBank();
  const std::string pattern(reinterpret_cast<const char*>(data), size);
  size_t found = 0;
  const std::string normal = NormalisePattern(pattern);
  const LookupStatus status = ForEachWord(pattern, [&](std::string&& word) {
    if (Ways(normal, 0, word, 0) == 0) Fail("words: a word that does not fit the pattern");
    ++found;
    return true;
  });
  if (status != LookupStatus::kDone) return 0;
  size_t expected = 0;
  for (const std::string& word : words) expected += Ways(normal, 0, word, 0);
  if (found != expected) Fail("words: the count differs from the plain matcher's");
  return 0;
}

}  // namespace fuzz

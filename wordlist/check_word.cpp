// The pattern lookup over the packed bank.
#include <algorithm>

#include "platform/platform.h"
#include "state/debug_log.h"
#include "wordlist/bank_scan.h"
#include "wordlist/wordbank.h"

namespace {
// Longest run a "*" stands for.
constexpr int kStarMax = 12;

// One pass over the bank for a pattern without "*" (already normalised).
void ScanBank(const std::string& pattern, std::vector<WordType>& out) {
  // A word has at most 18 letters, so a longer pattern fails the length test everywhere.
  if (pattern.size() > static_cast<size_t>(kMaxLetters)) return;
  const std::vector<uint8_t>& bank = WordBank().QWList;
  ScanEntries(bank.data(), std::min(kScanEntries, bank.size() / kEntryBytes),
              MakeScanPattern(pattern), out);
}

// Replaces the first "*" by 0 to 12 wildcards in turn; further stars expand the same way.
void Expand(const std::string& pattern, std::vector<WordType>& out) {
  size_t star = pattern.find('*');
  if (star == std::string::npos) {
    ScanBank(pattern, out);
    return;
  }
  // Every expansion keeps the other characters, so once they alone are longer than any
  // word no expansion can match.
  size_t fixed =
      pattern.size() - static_cast<size_t>(std::count(pattern.begin(), pattern.end(), '*'));
  if (fixed > static_cast<size_t>(kMaxLetters)) return;
  for (int k = 0; k <= kStarMax; ++k) {
    Expand(pattern.substr(0, star) + std::string(static_cast<size_t>(k), '[') +
               pattern.substr(star + 1),
           out);
  }
}
}  // namespace

void FindWords(const std::string& ftxt, int clear) {
  if (clear == 1) WordBank().WordList.clear();
  Expand(NormalisePattern(ftxt), WordBank().WordList);
}

void CheckWord(const std::string& ftxt, int clear) {
  int64_t start = clear == 1 ? platform::Sys().Millisecs() : 0;
  FindWords(ftxt, clear);
  if (clear == 1)
    Trace("Check took " + std::to_string(platform::Sys().Millisecs() - start) + " millisecs");
}

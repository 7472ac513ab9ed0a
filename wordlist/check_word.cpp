// The pattern lookup over the packed bank.
#include <algorithm>

#include "platform/platform.h"
#include "state/debug_log.h"
#include "wordlist/bank_scan.h"
#include "wordlist/wordbank.h"

namespace {
// Longest run a "*" stands for.
constexpr int kStarMax = 12;

// One pass over the bank for a pattern without "*" (already normalised). False when `take`
// stopped it.
bool ScanBank(const std::string& pattern, const WordSink& take) {
  // A word has at most 18 letters, so a longer pattern fails the length test everywhere.
  if (pattern.size() > static_cast<size_t>(kMaxLetters)) return true;
  const std::vector<uint8_t>& bank = WordBank().QWList;
  return ScanEntries(bank.data(), std::min(kScanEntries, bank.size() / kEntryBytes),
                     MakeScanPattern(pattern), take);
}

// Replaces the first "*" by 0 to 12 wildcards in turn; further stars expand the same way.
// An expansion longer than any word finds nothing, so it is not scanned. False when `take`
// stopped the lookup.
bool Expand(const std::string& pattern, size_t stars, const WordSink& take) {
  if (stars == 0) return ScanBank(pattern, take);
  const size_t star = pattern.find('*');
  const size_t fixed = pattern.size() - stars;
  for (size_t k = 0; k <= kStarMax && fixed + k <= static_cast<size_t>(kMaxLetters); ++k) {
    if (!Expand(pattern.substr(0, star) + std::string(k, '[') + pattern.substr(star + 1), stars - 1,
                take))
      return false;
  }
  return true;
}
}  // namespace

LookupStatus ForEachWord(const std::string& ftxt, const WordSink& take) {
  const size_t stars = static_cast<size_t>(std::count(ftxt.begin(), ftxt.end(), '*'));
  if (stars > static_cast<size_t>(kMaxPatternStars)) return LookupStatus::kTooManyStars;
  if (ftxt.size() - stars > static_cast<size_t>(kMaxPatternLetters)) return LookupStatus::kTooLong;
  return Expand(NormalisePattern(ftxt), stars, take) ? LookupStatus::kDone : LookupStatus::kStopped;
}

LookupStatus FindWords(const std::string& ftxt, int clear, size_t limit) {
  std::vector<WordType>& list = WordBank().WordList;
  if (clear == 1) list.clear();
  size_t room = limit;
  return ForEachWord(ftxt, [&list, &room](std::string&& word) {
    if (room == 0) return false;
    list.push_back({std::move(word)});
    return --room > 0;
  });
}

void CheckWord(const std::string& ftxt, int clear) {
  int64_t start = clear == 1 ? platform::Sys().Millisecs() : 0;
  FindWords(ftxt, clear);
  if (clear == 1)
    Trace("Word check took " + std::to_string(platform::Sys().Millisecs() - start) + " millisecs");
}

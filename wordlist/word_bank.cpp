// The word bank's state and its loading at start-up.
#include <string>

#include "platform/platform.h"
#include "platform/resources.h"
#include "state/debug_log.h"
#include "wordlist/wordbank.h"

namespace {
WordBankState state;

// PackWordBank fills entries from 0 without gaps and leaves zeros behind them, so the first entry
// whose three integers are all 0 marks the end. The 4 bytes left over after 333,333 entries are
// never read.
int CountLoadedWords(const std::vector<uint8_t>& bank) {
  size_t entries = bank.size() / kEntryBytes;
  size_t n = 0;
  for (; n < entries; ++n) {
    size_t offset = n * kEntryBytes;
    if ((ReadBankInt(bank.data(), offset) | ReadBankInt(bank.data(), offset + 4) |
         ReadBankInt(bank.data(), offset + 8)) == 0)
      break;
  }
  return static_cast<int>(n);
}
}  // namespace

WordBankState& WordBank() { return state; }

void ResetWordBank() { state = WordBankState{}; }

// Has to run before LoadWordList, which finds the bank by this name.
void RegisterWordBankResource() {
  platform::RegisterResource(kWordBankResource, EmbeddedWordBank());
}

void CreateWordBank() {
  state.QWList.assign(kBankBytes, 0);
  state.WordList.clear();
  state.loadedWords = 0;
  state.damaged = false;
}

bool FillWordBank(std::span<const uint8_t> zip) {
  // Inflated in place: start-up has already created the block.
  state.QWList.resize(kBankBytes);
  int status = InflateBank(zip, state.QWList);
  state.loadedWords = CountLoadedWords(state.QWList);
  // An empty `zip` counts as damaged whatever zlib returns, and gets its own message below.
  state.damaged = zip.empty() || status != 0;
  if (zip.empty()) {
    Debug(std::string("Word List missing: no resource ") + kWordBankResource +
          "; the word list is empty");
  } else if (status != 0) {
    Debug(std::string("Word List damaged: ") + kWordBankResource + " would not unzip (zlib error " +
          std::to_string(status) + "); the word list is empty");
  }
  return !state.damaged;
}

// Both times are measured from the same start, so the second includes the first: a 2 ms load and a
// 40 ms unzip trace as 2 and 42. FillWordBank's result is not needed here, since `damaged` records
// it.
void LoadWordList() {
  int64_t start = platform::Sys().Millisecs();
  std::span<const uint8_t> zip = platform::FindResource(kWordBankResource);
  Trace("Loaded Word List : Took " + std::to_string(platform::Sys().Millisecs() - start) +
        " millisecs");
  FillWordBank(zip);
  Trace("Unzipped Word List : Took " + std::to_string(platform::Sys().Millisecs() - start) +
        " millisecs");
}

// Uses only the packing code, not the loaded bank. The sum is 2 + 32 + 14336 + 32768 + 14680064 +
// 33554432 = 48281634.
int WordBankSelfCheck() {
  int value = ValueWord("Banana", 0);
  Trace("Word bank self-check, value of Banana: " + std::to_string(value));
  return value;
}

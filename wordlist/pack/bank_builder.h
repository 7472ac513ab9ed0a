// Building the word bank from a plain word list: a maintenance step run when the game is
// built (and by the maintenance tool), never while the game runs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PackedBank {
  std::vector<uint8_t> bank;  // kBankBytes bytes; zeros after the last word
  size_t words = 0;           // entries written, from entry 0
  size_t skipped = 0;         // lines that were not 2 to 18 characters long
  size_t overflow = 0;        // words left out because the bank was full
};

// Packs the lines in their order: each is upper-cased and trimmed, and one of 2 to 18
// characters becomes the next entry. Words past entry 270,000 are stored but never found
// by a lookup; words past the bank's 333,333 entries are counted in `overflow`.
PackedBank PackWordBank(const std::vector<std::string>& lines);

struct BuiltBank {
  std::string error;  // empty on success, else what went wrong
  PackedBank packed;
  std::vector<uint8_t> zip;  // the compressed bank, as saved in "sowpods_bank_zip.dat"
};

// Reads the word list `wordlist` (one word per line, alphabetical) and writes the bank as
// "sowpods_bank.dat" and its zlib stream as "sowpods_bank_zip.dat" into `folder` (the
// current folder when empty).
BuiltBank CreateBasicFromWordlist(const std::string& wordlist = "sowpods.txt",
                                  const std::string& folder = "");

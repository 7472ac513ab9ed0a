// The word bank: an English word list packed 12 bytes a word, carried compressed inside
// the program and unpacked at start-up, with a pattern lookup ("?" one letter, "*" 0 to
// 12 letters).
//
// Start-up runs, in this order:
//   RegisterWordBankResource();  // first thing: makes "sowpods_bank_zip.dat" openable
//   ...
//   CreateWordBank();            // QWList: 4,000,000 zero bytes; WordList: empty
//   LoadWordList();              // traces the load and unzip times
//   WordBankSelfCheck();         // traces ValueWord("Banana", 0), which is 48281634
// LoadWordList, WordBankSelfCheck and CheckWord(..., 1) need the platform back-end (clock
// and trace); everything else here, FindWords included, runs without one.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "wordlist/pack/word_pack.h"

// The embedded resource's name.
inline constexpr const char* kWordBankResource = "sowpods_bank_zip.dat";

struct WordType {
  std::string word;  // a word found by the lookup, in capitals
};

// Written by wordlist/word_bank.cpp (the bank) and wordlist/check_word.cpp (the results).
struct WordBankState {
  std::vector<uint8_t> QWList;     // the bank; kBankBytes once created
  std::vector<WordType> WordList;  // the lookup's results
  int loadedWords = 0;             // entries before the first empty one, after loading
  bool damaged = false;            // the resource was missing or would not inflate
};

// The module's state; it lives for the whole run.
WordBankState& WordBank();
// Forgets everything: no bank, no results (for tests).
void ResetWordBank();

// Registers the bank embedded in the program as the resource "sowpods_bank_zip.dat".
void RegisterWordBankResource();
// The embedded bytes (the compressed bank) themselves.
std::span<const uint8_t> EmbeddedWordBank();

// Creates QWList (kBankBytes zero bytes) and the empty WordList.
void CreateWordBank();

// Fills QWList from the resource "sowpods_bank_zip.dat", tracing "Loaded Word List : Took
// N millisecs" and "Unzipped Word List : Took N millisecs".
void LoadWordList();
// The untimed core of LoadWordList: inflates `zip` into QWList. A missing, damaged or
// truncated stream leaves QWList all zero, is named in Debug.txt and returns false; the
// lookups then find no words.
bool FillWordBank(std::span<const uint8_t> zip);

// Traces ValueWord("Banana", 0) and returns it; 48281634 means packing works.
int WordBankSelfCheck();

// Appends to WordList every bank word that fits the pattern `ftxt`, in bank order: a
// letter (either case) matches itself, "?" and any other character one letter, "*" 0 to
// 12 letters (each "*" multiplies the work by 13, and two stars can list a word twice),
// and the word's length must equal the pattern's. clear = 1 empties WordList first and
// traces "Check took N millisecs"; 0 adds to what is there.
void CheckWord(const std::string& ftxt, int clear);
// CheckWord without the timing trace.
void FindWords(const std::string& ftxt, int clear);

// The lookup's hot loop: one pass over packed bank entries for a pattern without "*".
// Internal to the word bank; exposed so tests can hold the fast scan to the plain one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "wordlist/wordbank.h"

// A pattern as the scan compares it: per group the letters' codes and a mask with 31 at
// each position holding a letter A to Z, and the length a word must have.
struct ScanPattern {
  uint32_t value[3];
  uint32_t mask[3];
  int length;
};

// `pattern` is normalised (capitals, "[" for "?") and holds no "*".
ScanPattern MakeScanPattern(const std::string& pattern);

// Passes to `take`, in entry order, the words of the `count` entries at `bank` that fit
// `pattern`. False when `take` stopped the scan.
bool ScanEntries(const uint8_t* bank, size_t count, const ScanPattern& pattern,
                 const WordSink& take);
// The same one entry at a time: the reference for the fast scan.
bool ScanEntriesPlain(const uint8_t* bank, size_t count, const ScanPattern& pattern,
                      const WordSink& take);

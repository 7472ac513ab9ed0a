// Packing words into the word bank's integers and compressing the bank. Pure code with
// no platform or global state, shared by the game and the build-time bank builder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The bank: entry i is bytes 12i to 12i+11, three little-endian 32-bit integers.
inline constexpr size_t kBankBytes = 4'000'000;
inline constexpr size_t kEntryBytes = 12;
inline constexpr size_t kBankEntries = kBankBytes / kEntryBytes;  // 333,333
// Lookups examine entries 0 to 270,000; a usable word list has at most this many words.
inline constexpr size_t kScanEntries = 270'001;
// Six 5-bit letter codes per integer, three integers per word.
inline constexpr int kGroupLetters = 6;
inline constexpr int kMaxLetters = 18;
// Letter codes: A to Z are 1 to 26, the single-letter wildcard is 27, 0 is no letter.
inline constexpr int kWildcardCode = 27;

// The integer at byte `offset` of a bank, read as little-endian whatever the machine.
inline int32_t ReadBankInt(const uint8_t* bank, size_t offset) {
  const uint8_t* p = bank + offset;
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                              uint32_t{p[3]} << 24);
}
void WriteBankInt(uint8_t* bank, size_t offset, int32_t value);

// Pattern text as the bank sees it: "?" becomes "[" (code 27) and a to z become capitals.
// Every other character is kept; each byte counts as one character.
std::string NormalisePattern(std::string_view text);

// Packs letters 6*fbit+1 to 6*fbit+6 of `ftxt` (fbit 0, 1 or 2; other values give 0) into
// one integer, the first letter in the lowest 5 bits. Characters that are neither A to Z
// nor a wildcard pack as 0. ValueWord("Banana", 0) is 48281634.
int ValueWord(std::string_view ftxt, int fbit);

// The word packed in three integers; zero codes are skipped, so they never end it early.
std::string GetWord(int fca, int fcb, int fcc);

// The number of non-zero letter codes in one packed integer. Folds each 5-bit field onto
// its lowest bit (bits 30 and 31 never reach one); multiplying by the same bit pattern then
// sums the six bits into bits 25 to 27 (no partial sum reaches 32, so nothing carries).
inline int PackedGroupLength(int32_t packed) {
  constexpr uint32_t kFieldLowBits = 0x02108421;
  uint32_t x = static_cast<uint32_t>(packed);
  uint32_t nonZero = (x | x >> 1 | x >> 2 | x >> 3 | x >> 4) & kFieldLowBits;
  return static_cast<int>(((nonZero * kFieldLowBits) >> 25) & 7);
}

// The number of letters GetWord would return, without building the text. Inline: the
// lookup calls it for every entry whose letters match.
inline int PackedLength(int32_t fca, int32_t fcb, int32_t fcc) {
  return PackedGroupLength(fca) + PackedGroupLength(fcb) + PackedGroupLength(fcc);
}

// zlib's one-call compress at the default level; empty on failure.
std::vector<uint8_t> CompressBank(std::span<const uint8_t> bank);

// Inflates the zlib stream `source` into the whole of `dest`; bytes past the stream's end
// become 0. Returns zlib's result, 0 (Z_OK) on success; on any failure (damaged, truncated
// or too long a stream) `dest` is left all zero.
int InflateBank(std::span<const uint8_t> source, std::span<uint8_t> dest);

// A bank of `destBankSize` bytes holding the zlib stream `sourceBank` inflated. A damaged,
// truncated or oversized stream gives an all-zero bank; `zlibStatus` (when given) receives
// zlib's result, 0 (Z_OK) on success.
std::vector<uint8_t> uncompressBank(std::span<const uint8_t> sourceBank, size_t destBankSize,
                                    int* zlibStatus = nullptr);

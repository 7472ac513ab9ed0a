// Packing words into the word bank's integers and compressing the bank.
#include "wordlist/pack/word_pack.h"

#include <zlib.h>

#include <algorithm>

// Shifting an unsigned copy byte by byte gives the same file on any machine and mirrors
// ReadBankInt: 0x01020304 is stored as 04 03 02 01.
void WriteBankInt(uint8_t* bank, size_t offset, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bank[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

std::string NormalisePattern(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '?')
      c = '[';
    else if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Normalises the text itself, so callers may pass either case. "CAT" in group 0 gives 3 + 1 * 32 +
// 20 * 1024 = 20515. Six codes of at most 27 fill only 30 bits, so the sum never overflows or goes
// negative.
int ValueWord(std::string_view ftxt, int fbit) {
  if (fbit < 0 || fbit > 2) return 0;
  std::string text = NormalisePattern(ftxt);
  size_t start = static_cast<size_t>(fbit) * kGroupLetters;
  int value = 0;
  for (int n = 0; n < kGroupLetters; ++n) {
    size_t pos = start + n;
    // A missing character counts as code -1 before the subtraction, so it packs as 0.
    int code = pos < text.size() ? static_cast<unsigned char>(text[pos]) - 64 : -1 - 64;
    if (code < 1 || code > kWildcardCode) code = 0;
    value += code << (n * 5);
  }
  return value;
}

// The buffer holds the most letters three groups can give, 18, and needs no terminator because the
// length is passed on.
std::string GetWord(int fca, int fcb, int fcc) {
  char word[3 * kGroupLetters];
  size_t length = 0;
  for (int packed : {fca, fcb, fcc}) {
    uint32_t bits = static_cast<uint32_t>(packed);
    for (int n = 0; n < kGroupLetters; ++n) {
      uint32_t code = (bits >> (n * 5)) & 31;
      if (code != 0) word[length++] = static_cast<char>(64 + code);
    }
  }
  return std::string(word, length);
}

std::vector<uint8_t> CompressBank(std::span<const uint8_t> bank) {
  // compressBound is the worst case, so the output buffer can't be too small. compress then
  // replaces `size` with the real length, which the resize below relies on.
  uLongf size = compressBound(static_cast<uLong>(bank.size()));
  std::vector<uint8_t> out(size);
  if (compress(out.data(), &size, bank.data(), static_cast<uLong>(bank.size())) != Z_OK) return {};
  out.resize(size);
  return out;
}

int InflateBank(std::span<const uint8_t> source, std::span<uint8_t> dest) {
  // zlib wants valid pointers even for empty buffers.
  uint8_t nothing = 0;
  uint8_t* out = dest.empty() ? &nothing : dest.data();
  // Goes in as the room available and comes back as the number of bytes written, so the fill below
  // clears just the unused tail, or the whole of `dest` once a failure has set it to 0.
  uLongf size = static_cast<uLongf>(dest.size());
  int status = uncompress(out, &size, source.empty() ? &nothing : source.data(),
                          static_cast<uLong>(source.size()));
  // A stream that fails part-way has already written some bytes; a bank is all or nothing.
  if (status != Z_OK) size = 0;
  std::fill(dest.begin() + static_cast<std::ptrdiff_t>(size), dest.end(), uint8_t{0});
  return status;
}

// The bank always has `destBankSize` bytes, even after a failure, so only `zlibStatus` tells a
// failed stream from one that holds nothing but zeros.
std::vector<uint8_t> uncompressBank(std::span<const uint8_t> sourceBank, size_t destBankSize,
                                    int* zlibStatus) {
  std::vector<uint8_t> bank(destBankSize);
  int status = InflateBank(sourceBank, bank);
  if (zlibStatus) *zlibStatus = status;
  return bank;
}

// The lookup's hot loop. A pass reads 3.24 MB of packed entries and nearly all of them
// fail, so the work is in rejecting entries cheaply; a word is unpacked only on a match.
#include "wordlist/bank_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// Passes on the entry's word when its length fits; the masks already matched. False when
// `take` stopped the scan.
inline bool TakeIfLengthFits(int32_t w0, int32_t w1, int32_t w2, int length, const WordSink& take) {
  return PackedLength(w0, w1, w2) != length || take(GetWord(w0, w1, w2));
}
}  // namespace

ScanPattern MakeScanPattern(const std::string& pattern) {
  ScanPattern scan{};
  for (int g = 0; g < 3; ++g) {
    for (int n = 0; n < kGroupLetters; ++n) {
      size_t pos = static_cast<size_t>(g * kGroupLetters + n);
      if (pos < pattern.size() && pattern[pos] >= 'A' && pattern[pos] <= 'Z')
        scan.mask[g] |= 31u << (n * 5);
    }
    scan.value[g] = static_cast<uint32_t>(ValueWord(pattern, g)) & scan.mask[g];
  }
  scan.length = static_cast<int>(pattern.size());
  return scan;
}

bool ScanEntriesPlain(const uint8_t* bank, size_t count, const ScanPattern& pattern,
                      const WordSink& take) {
  const uint8_t* p = bank;
  for (size_t e = 0; e < count; ++e, p += kEntryBytes) {
    int32_t w0 = ReadBankInt(p, 0);
    if ((static_cast<uint32_t>(w0) & pattern.mask[0]) != pattern.value[0]) continue;
    int32_t w1 = ReadBankInt(p, 4);
    if ((static_cast<uint32_t>(w1) & pattern.mask[1]) != pattern.value[1]) continue;
    int32_t w2 = ReadBankInt(p, 8);
    if ((static_cast<uint32_t>(w2) & pattern.mask[2]) != pattern.value[2]) continue;
    if (!TakeIfLengthFits(w0, w1, w2, pattern.length, take)) return false;
  }
  return true;
}

#if defined(__SSE2__)
namespace {
// Per 32-bit lane, the number of non-zero 5-bit codes in the low 30 bits: each field is
// folded onto its lowest bit (bits 30 and 31 never reach one), then neighbouring fields
// are added in place (no sum exceeds 6, so nothing carries into the next field).
__m128i LaneLengths(__m128i x) {
  __m128i t = _mm_or_si128(_mm_or_si128(x, _mm_srli_epi32(x, 1)),
                           _mm_or_si128(_mm_srli_epi32(x, 2), _mm_srli_epi32(x, 3)));
  t = _mm_and_si128(_mm_or_si128(t, _mm_srli_epi32(x, 4)), _mm_set1_epi32(0x02108421));
  t = _mm_add_epi32(t, _mm_srli_epi32(t, 5));
  t = _mm_add_epi32(t, _mm_srli_epi32(t, 10));
  t = _mm_add_epi32(t, _mm_srli_epi32(t, 20));
  return _mm_and_si128(t, _mm_set1_epi32(31));
}

// Bit 3j is set when entry j of the block (registers a, b, c) has `length` letters: the
// twelve lane counts become bytes 0 to 11, and bytes 3j to 3j+2 add up to entry j's length.
unsigned LengthMatches(__m128i a, __m128i b, __m128i c, __m128i length) {
  __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(LaneLengths(a), LaneLengths(b)),
                                   _mm_packs_epi32(LaneLengths(c), _mm_setzero_si128()));
  __m128i sums =
      _mm_add_epi8(bytes, _mm_add_epi8(_mm_srli_si128(bytes, 1), _mm_srli_si128(bytes, 2)));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(sums, length)));
}

// Bit i is set when lane i (of the twelve) equals its value under its mask.
unsigned LaneEquals(__m128i a, __m128i b, __m128i c, const __m128i (&mask)[3],
                    const __m128i (&value)[3]) {
  auto equal = [](__m128i x, __m128i m, __m128i v) {
    return static_cast<unsigned>(
        _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(x, m), v))));
  };
  return equal(a, mask[0], value[0]) | equal(b, mask[1], value[1]) << 4 |
         equal(c, mask[2], value[2]) << 8;
}
}  // namespace

// Four entries are twelve integers, exactly three 16-byte registers, so the group masks
// line up with the lanes in a fixed rotation: (g0 g1 g2 g0) (g1 g2 g0 g1) (g2 g0 g1 g2).
// Entry j of the block matches when lanes 3j, 3j+1 and 3j+2 all compare equal. The bank is
// little-endian, like every SSE2 machine.
bool ScanEntries(const uint8_t* bank, size_t count, const ScanPattern& pattern,
                 const WordSink& take) {
  auto lanes = [](const uint32_t* v, int a, int b, int c, int d) {
    return _mm_setr_epi32(static_cast<int>(v[a]), static_cast<int>(v[b]), static_cast<int>(v[c]),
                          static_cast<int>(v[d]));
  };
  const __m128i mask[3] = {lanes(pattern.mask, 0, 1, 2, 0), lanes(pattern.mask, 1, 2, 0, 1),
                           lanes(pattern.mask, 2, 0, 1, 2)};
  const __m128i value[3] = {lanes(pattern.value, 0, 1, 2, 0), lanes(pattern.value, 1, 2, 0, 1),
                            lanes(pattern.value, 2, 0, 1, 2)};
  const __m128i length = _mm_set1_epi8(static_cast<char>(pattern.length));
  constexpr unsigned kFirstLaneOfEntry = 0b001'001'001'001;
  size_t blocks = count / 4;
  const uint8_t* p = bank;
  for (size_t block = 0; block < blocks; ++block, p += 4 * kEntryBytes) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    unsigned equal = LaneEquals(a, b, c, mask, value);
    unsigned matches = equal & (equal >> 1) & (equal >> 2) & kFirstLaneOfEntry;
    if (matches == 0) continue;
    matches &= LengthMatches(a, b, c, length);
    while (matches != 0) {
      const uint8_t* entry = p + static_cast<size_t>(__builtin_ctz(matches)) * 4;
      matches &= matches - 1;
      if (!take(GetWord(ReadBankInt(entry, 0), ReadBankInt(entry, 4), ReadBankInt(entry, 8))))
        return false;
    }
  }
  return ScanEntriesPlain(p, count - blocks * 4, pattern, take);
}
#else
bool ScanEntries(const uint8_t* bank, size_t count, const ScanPattern& pattern,
                 const WordSink& take) {
  return ScanEntriesPlain(bank, count, pattern, take);
}
#endif

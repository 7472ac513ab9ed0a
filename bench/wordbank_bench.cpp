// Word bank figures: inflating the embedded bank at start-up, one lookup pass over the
// packed entries (time and memory bandwidth) and a one-star lookup (13 passes), each beside
// grep -c of the equivalent regular expression over the same words as a text file.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "wordlist/wordbank.h"

namespace {
using Clock = std::chrono::steady_clock;

// The best of `runs` timings in milliseconds: the least disturbed by other work.
double BestMs(int runs, const std::function<void()>& work) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

// The bank's words as a text file, one per line, for grep.
std::string WriteWordFile() {
  std::string path = "/tmp/wordbank_bench_words.txt";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return "";
  const std::vector<uint8_t>& bank = WordBank().QWList;
  for (int e = 0; e < WordBank().loadedWords; ++e) {
    size_t offset = static_cast<size_t>(e) * kEntryBytes;
    std::string word =
        GetWord(ReadBankInt(bank.data(), offset), ReadBankInt(bank.data(), offset + 4),
                ReadBankInt(bank.data(), offset + 8));
    std::fprintf(f, "%s\n", word.c_str());
  }
  std::fclose(f);
  return path;
}

// Touches more memory than any cache holds, so the next pass reads the bank from RAM.
void EvictCaches() {
  static std::vector<uint8_t> junk(256u << 20);
  for (size_t i = 0; i < junk.size(); i += 64) junk[i] = static_cast<uint8_t>(junk[i] + 1);
}

// Runs grep -c and returns its count (-1 when grep could not run).
long GrepCount(const std::string& regex, const std::string& file) {
  std::string command = "LC_ALL=C grep -c -E '" + regex + "' " + file;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  long count = -1;
  if (std::fscanf(pipe, "%ld", &count) != 1) count = -1;
  pclose(pipe);
  return count;
}

void CompareLookup(const char* title, const std::string& pattern, const std::string& regex,
                   const std::string& file, int passes) {
  constexpr int kRuns = 40;
  double ms = BestMs(kRuns, [&] { FindWords(pattern, 1); });
  size_t found = WordBank().WordList.size();
  double bytes = static_cast<double>(kScanEntries * kEntryBytes) * passes;
  long grepCount = 0;
  double grepMs = BestMs(kRuns / 4, [&] { grepCount = GrepCount(regex, file); });
  std::printf("%s\n", title);
  std::printf("  lookup %-8s %8.3f ms  %6.2f GB/s  %5zu words\n", pattern.c_str(), ms,
              bytes / (ms * 1e6), found);
  std::printf("  grep -c '%s'  %8.3f ms (process included)  %5ld lines\n", regex.c_str(), grepMs,
              grepCount);
  std::printf("  lookup is %.1fx as fast as grep%s\n", grepMs / ms,
              static_cast<long>(found) == grepCount ? "" : "  (COUNTS DIFFER)");
}
}  // namespace

int main() {
  std::span<const uint8_t> zip = EmbeddedWordBank();
  CreateWordBank();
  double inflateMs = BestMs(20, [&] { FillWordBank(zip); });
  std::printf("start-up: inflating %zu bytes into the %zu-byte bank: %.3f ms (%d words)\n",
              zip.size(), kBankBytes, inflateMs, WordBank().loadedWords);

  std::string file = WriteWordFile();
  if (file.empty()) {
    std::fprintf(stderr, "cannot write the word file for grep\n");
    return 1;
  }
  double emptyGrepMs = BestMs(10, [] { GrepCount("^$", "/dev/null"); });
  std::printf("grep start-up alone (on an empty file): %.3f ms\n", emptyGrepMs);
  double coldMs = 1e30;
  for (int i = 0; i < 10; ++i) {
    EvictCaches();
    coldMs = std::min(coldMs, BestMs(1, [] { FindWords("C?T", 1); }));
  }
  std::printf("one pass from RAM (caches evicted first): %.3f ms  %.2f GB/s\n", coldMs,
              static_cast<double>(kScanEntries * kEntryBytes) / (coldMs * 1e6));
  CompareLookup("one pass, no star (scans 270,001 entries, 3.24 MB, from cache):", "C?T", "^C.T$",
                file, 1);
  CompareLookup("one pass, mostly wildcards:", "??A?????", "^..A.....$", file, 1);
  CompareLookup("one star, 13 passes:", "C*T", "^C.{0,12}T$", file, 13);
  CompareLookup("one star at the front, 13 passes:", "*ING", "^.{0,12}ING$", file, 13);
  CompareLookup("one star, letters late in the word:", "???*E", "^....{0,12}E$", file, 13);
  CompareLookup("every word of 1 to 13 letters:", "?*", "^.{1,13}$", file, 13);
  std::remove(file.c_str());
  return 0;
}

// vornic-tool words PATTERN: lists the words of the embedded bank that fit PATTERN ("?"
// one letter, "*" 0 to 12 letters), one per line in bank order, repeats included.
#include <algorithm>
#include <cstdio>

#include "platform/resources.h"
#include "tools/vornic-tool/command.h"
#include "wordlist/wordbank.h"

namespace {
// Each "*" multiplies the passes by 13 and the repeats in the answer, so more than this
// would run for minutes and print millions of lines.
constexpr long kMaxStars = 3;

int Words(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: vornic-tool words PATTERN\n");
    return 2;
  }
  if (std::count(args[0].begin(), args[0].end(), '*') > kMaxStars) {
    std::fprintf(stderr, "words: at most %ld \"*\" in a pattern\n", kMaxStars);
    return 2;
  }
  RegisterWordBankResource();
  CreateWordBank();
  if (!FillWordBank(platform::FindResource(kWordBankResource))) {
    std::fprintf(stderr, "words: the embedded word bank is damaged\n");
    return 1;
  }
  // The lookup without its timing trace: the tool runs without a platform back-end.
  FindWords(args[0], 1);
  for (const WordType& found : WordBank().WordList) std::printf("%s\n", found.word.c_str());
  return 0;
}

const tool::Command command("words", "words PATTERN", Words);
}  // namespace

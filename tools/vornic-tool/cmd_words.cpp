// vornic-tool words PATTERN: lists the words of the embedded bank that fit PATTERN ("?"
// one letter, "*" 0 to 12 letters; at most three "*"), one per line in bank order, repeats
// included.
#include <cstdio>
#include <string>

#include "platform/resources.h"
#include "tools/vornic-tool/command.h"
#include "wordlist/wordbank.h"

namespace {
int Words(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: vornic-tool words PATTERN\n");
    return 2;
  }
  RegisterWordBankResource();
  CreateWordBank();
  if (!FillWordBank(platform::FindResource(kWordBankResource))) {
    std::fprintf(stderr, "words: the embedded word bank is damaged\n");
    return 1;
  }
  // Each word is printed as it is found, so millions of them need no memory. The lookup
  // runs without its timing trace: the tool has no platform back-end.
  const LookupStatus status = ForEachWord(args[0], [](std::string&& word) {
    word += '\n';
    return std::fwrite(word.data(), 1, word.size(), stdout) == word.size();
  });
  switch (status) {
    case LookupStatus::kDone: return 0;
    case LookupStatus::kStopped: std::fprintf(stderr, "words: cannot write the output\n"); return 1;
    case LookupStatus::kTooManyStars:
      std::fprintf(stderr, "words: at most %d \"*\" in a pattern\n", kMaxPatternStars);
      return 2;
    case LookupStatus::kTooLong:
      std::fprintf(stderr, "words: at most %d characters besides the \"*\"\n", kMaxPatternLetters);
      return 2;
  }
  return 1;
}

const tool::Command command("words", "words PATTERN", Words);
}  // namespace

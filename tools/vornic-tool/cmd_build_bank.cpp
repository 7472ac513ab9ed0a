// vornic-tool build-bank WORDLIST: packs a word list into sowpods_bank.dat and its zlib
// stream sowpods_bank_zip.dat in the current folder (the game embeds the latter).
#include <cstdio>

#include "tools/vornic-tool/command.h"
#include "wordlist/pack/bank_builder.h"
#include "wordlist/pack/word_pack.h"

namespace {
int BuildBank(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: vornic-tool build-bank WORDLIST\n");
    return 2;
  }
  BuiltBank built = CreateBasicFromWordlist(args[0], "");
  if (!built.error.empty()) {
    std::fprintf(stderr, "build-bank: %s\n", built.error.c_str());
    return 1;
  }
  std::printf("%zu words packed, %zu lines skipped; sowpods_bank_zip.dat is %zu bytes\n",
              built.packed.words, built.packed.skipped, built.zip.size());
  if (built.packed.overflow > 0) {
    std::fprintf(stderr, "build-bank: the bank is full; %zu words left out\n",
                 built.packed.overflow);
  }
  if (built.packed.words > kScanEntries) {
    std::fprintf(stderr, "build-bank: lookups reach only the first %zu of the %zu words\n",
                 kScanEntries, built.packed.words);
  }
  return 0;
}

const tool::Command command("build-bank", "build-bank WORDLIST", BuildBank);
}  // namespace

// Building the word bank from a plain word list.
#include "wordlist/pack/bank_builder.h"

#include <string_view>

#include "platform/files.h"
#include "wordlist/pack/word_pack.h"

namespace {
// The result is a view into `text`, so it lasts only as long as that text. A blank line gives an
// empty view, which PackWordBank then counts as skipped.
std::string_view Trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

bool Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  return platform::SaveFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
}  // namespace

PackedBank PackWordBank(const std::vector<std::string>& lines) {
  PackedBank out;
  out.bank.assign(kBankBytes, 0);
  for (const auto& line : lines) {
    std::string word = NormalisePattern(Trim(line));
    if (word.size() < 2 || word.size() > static_cast<size_t>(kMaxLetters)) {
      ++out.skipped;
      continue;
    }
    // The loop goes on when the bank is full, so `overflow` ends up as the full number of words
    // left out.
    if (out.words == kBankEntries) {
      ++out.overflow;
      continue;
    }
    size_t offset = out.words * kEntryBytes;
    // Word 2, for example, starts at byte 24 and puts its groups at 24, 28 and 32. A word of six
    // letters or fewer leaves the last two groups 0.
    for (int g = 0; g < 3; ++g) WriteBankInt(out.bank.data(), offset + 4 * g, ValueWord(word, g));
    ++out.words;
  }
  return out;
}

// Skipped and overflowing lines are not errors here; the caller reads those counts from `packed`.
BuiltBank CreateBasicFromWordlist(const std::string& wordlist, const std::string& folder) {
  BuiltBank out;
  auto lines = platform::ReadLines(wordlist);
  if (!lines) {
    out.error = "cannot read the word list " + wordlist;
    return out;
  }
  out.packed = PackWordBank(*lines);
  out.zip = CompressBank(out.packed.bank);
  if (out.zip.empty()) {
    out.error = "zlib could not compress the bank";
    return out;
  }
  std::string prefix = folder.empty() ? "" : folder + "/";
  // The plain bank is written first, so if saving the compressed one fails, the new plain file is
  // already in place.
  for (auto [name, bytes] : {std::pair{"sowpods_bank.dat", &out.packed.bank},
                             std::pair{"sowpods_bank_zip.dat", &out.zip}}) {
    if (!Save(prefix + name, *bytes)) {
      out.error = "cannot write " + prefix + name;
      return out;
    }
  }
  return out;
}

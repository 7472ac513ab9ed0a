// vornic-tool scores FILE: decodes a score file with the game's keys, for checking or
// recovering one by hand. The account's password is never printed.
#include <cstdio>
#include <string>
#include <vector>

#include "functions/scores.h"
#include "platform/files.h"
#include "tools/vornic-tool/command.h"

namespace tool {
namespace {

int RunScores(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: vornic-tool scores FILE\n");
    return 2;
  }
  auto bytes = platform::ReadBytes(args[0]);
  if (!bytes) {
    std::fprintf(stderr, "cannot read %s\n", args[0].c_str());
    return 1;
  }
  GetUniqueKey();
  DecodedScores file = DecodeScoreFile(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  PrintLine(file.account_ok ? "account " + file.RegName : "dropped 1");
  // Newest first, as the game shows them; equal time stamps keep their file order.
  ScoreList records;
  for (const auto& entry : file.records) records.push_back(entry.second);
  SortScores(records);
  for (const ScoreRef& r : records) PrintLine(RecordFields(*r) + " best=" + BestValues(*r, ","));
  for (int line : file.dropped) PrintLine("dropped " + std::to_string(line));
  return 0;
}

const Command kScores("scores", "scores FILE", RunScores);

}  // namespace
}  // namespace tool

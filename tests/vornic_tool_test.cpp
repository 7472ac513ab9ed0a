// The maintenance tool's output, from the real executable: what a forged score file can make
// it print, and the limits of its word lookup.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "functions/score_keys.h"
#include "functions/scores.h"
#include "platform/files.h"
#include "support/fixture.h"

namespace {

struct ToolRun {
  std::string out;
  int status = -1;
};

// Runs vornic-tool with `args` (already quoted for the shell); stderr is left out.
ToolRun RunTool(const std::string& args) {
  ToolRun run;
  std::FILE* pipe =
      popen((std::string("'") + VORNIC_TOOL + "' " + args + " 2>/dev/null").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class VornicToolTest : public testing_support::HeadlessTest {};

TEST_F(VornicToolTest, ScoresEscapeEveryByteOutsidePrintableAscii) {
  GetUniqueKey();
  Scores record;
  record.Score = 7;
  // A name's leading control bytes are trimmed when the file is read; inner ones stay.
  record.Name = "x\x1b]0;pwned\x07\ndropped 9\r\xe9\\x41";
  record.Timestamp = 1;
  const std::string file = Scramble("evil\naccount root|secret", RegKey) + "\r\n" +
                           Scramble(RecordText(record)) + "\r\n";
  ASSERT_TRUE(platform::SaveFileAtomically(scratch + "forged.dat", file));

  const ToolRun run = RunTool("scores '" + scratch + "forged.dat'");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "account evil\\x0Aaccount root\n"
            "7|x\\x1B]0;pwned\\x07\\x0Adropped 9\\x0D\\xE9\\x5Cx41|0|1|0|0|0|0 best=" +
                BestValues(record, ",") + "\n");
  for (char c : run.out) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c <= 0x7E)) << static_cast<int>(c);
}

TEST_F(VornicToolTest, WordsStreamsWithinTheLookupsLimits) {
  const ToolRun star = RunTool("words 'c?t*'");
  EXPECT_EQ(star.status, 0);
  EXPECT_EQ(star.out.substr(0, 20), "CAT\nCIT\nCOT\nCUT\nCWT\n");

  for (const char* refused : {"'****'", "'A*B*C*D*'", "'ABCDEFGHIJKLMNOPQRS'"}) {
    const ToolRun run = RunTool(std::string("words ") + refused);
    EXPECT_EQ(run.status, 2) << refused;
    EXPECT_EQ(run.out, "") << refused;
  }
}

}  // namespace

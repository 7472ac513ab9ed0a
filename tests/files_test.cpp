// The file layer: writes that never replace what they must not.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/files.h"
#include "support/fixture.h"

namespace {

using testing_support::ReadText;

class FilesTest : public testing_support::HeadlessTest {};

TEST_F(FilesTest, ANewFileNeverReplacesAnOldOne) {
  std::ofstream("kept") << "old";
  EXPECT_FALSE(platform::SaveNewFile("kept", "new", platform::FileAccess::kOwnerOnly));
  EXPECT_EQ(ReadText("kept"), "old");
  EXPECT_EQ(platform::FileType("kept.tmp"), 0);
  EXPECT_TRUE(platform::SaveNewFile("fresh", "new", platform::FileAccess::kOwnerOnly));
  EXPECT_EQ(ReadText("fresh"), "new");
}

}  // namespace

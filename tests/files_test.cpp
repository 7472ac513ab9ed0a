// The file layer: what it refuses to read, and writes that never replace what they must not.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "platform/files.h"
#include "support/fixture.h"

namespace {

using testing_support::ReadText;

class FilesTest : public testing_support::HeadlessTest {};

// A file of `size` bytes that takes no room on disk.
void SparseFile(const std::string& path, int64_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

TEST_F(FilesTest, ReadsOnlyRegularFilesUpToTheLimit) {
  SparseFile("largest", platform::kMaxReadBytes);
  SparseFile("too large", platform::kMaxReadBytes + 1);
  std::ofstream("small") << "abc";
  ::mkdir("folder", 0755);
  struct Case {
    const char* path;
    bool readable;
  } cases[] = {
      {"small", true},   {"largest", true},  {"too large", false},
      {"folder", false}, {"missing", false}, {"/dev/null", false},
  };
  for (const Case& c : cases) {
    auto bytes = platform::ReadBytes(c.path);
    EXPECT_EQ(bytes.has_value(), c.readable) << c.path;
    EXPECT_EQ(platform::ReadLines(c.path).has_value(), c.readable) << c.path;
  }
  EXPECT_EQ(platform::ReadBytes("largest")->size(), static_cast<size_t>(platform::kMaxReadBytes));
}

TEST_F(FilesTest, AFifoIsUnreadableAtOnce) {
  ASSERT_EQ(::mkfifo("Setup.ini", 0644), 0);
  const std::string path = scratch + "Setup.ini";
  std::promise<bool> read;
  std::future<bool> done = read.get_future();
  std::thread reader([&read, path] { read.set_value(platform::ReadBytes(path).has_value()); });
  const bool returned = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  if (!returned) {
    // Let the stuck reader go: a writer that opens and closes the FIFO ends its wait.
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  reader.join();
  EXPECT_TRUE(returned) << "reading a FIFO waited for a writer";
  EXPECT_FALSE(done.get());
}

TEST_F(FilesTest, ANewFileNeverReplacesAnOldOne) {
  std::ofstream("kept") << "old";
  EXPECT_FALSE(platform::SaveNewFile("kept", "new", platform::FileAccess::kOwnerOnly));
  EXPECT_EQ(ReadText("kept"), "old");
  EXPECT_EQ(platform::FileType("kept.tmp"), 0);
  EXPECT_TRUE(platform::SaveNewFile("fresh", "new", platform::FileAccess::kOwnerOnly));
  EXPECT_EQ(ReadText("fresh"), "new");
}

}  // namespace

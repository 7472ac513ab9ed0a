// Files and folders. One implementation serves both back-ends: tests run on the real
// file system inside a scratch folder.
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Changes the working folder; a failed change leaves it as it was.
bool ChangeDir(const std::string& path);
std::string CurrentDir();
// 0 when nothing exists at `path`, 1 for a file, 2 for a folder.
int FileType(const std::string& path);
bool CreateDir(const std::string& path);
bool DeleteFile(const std::string& path);
// Creates an empty file (or truncates one).
bool CreateEmptyFile(const std::string& path);

// The largest file the game reads (setup file, score file, assets, song files, word
// lists): far above any real one, so a damaged or hostile file can't exhaust memory.
constexpr int64_t kMaxReadBytes = 8 << 20;

// The whole file, or nothing when it cannot be read. Only regular files of at most
// kMaxReadBytes are read; a FIFO, a device, a folder or a larger file count as unreadable.
std::optional<std::vector<uint8_t>> ReadBytes(const std::string& path);

// Lines of a text file without their line ends; a line feed ends a line, with or without
// a carriage return before it. An empty file gives one empty line. Nothing when unreadable
// (as ReadBytes).
std::optional<std::vector<std::string>> ReadLines(const std::string& path);

// Who may read a file the game writes: everyone (0644) or only its owner (0600, for files
// that hold the account's password). The user's umask may take further bits away.
enum class FileAccess { kEveryone, kOwnerOnly };

// Writes `bytes` to a temporary file in the same folder (created anew, never through a
// link planted under its name), flushes it to disk, renames it over `path` and flushes the
// folder, so the previous file survives a crash or a full disk. False on failure.
bool SaveFileAtomically(const std::string& path, std::string_view bytes,
                        FileAccess access = FileAccess::kEveryone);
// The same, but fails rather than replace anything already at `path`.
bool SaveNewFile(const std::string& path, std::string_view bytes, FileAccess access);

// Joins lines with CR LF after each, as every text file of the game is written.
std::string JoinCrLf(const std::vector<std::string>& lines);

// An append-only text stream (the debug log): each line is written and flushed at once.
class TextWriter {
 public:
  TextWriter() = default;
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Creates (or empties) the file; false when it cannot be created.
  bool Create(const std::string& path);
  void WriteLine(std::string_view line);  // adds CR LF; does nothing when not open
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace platform

#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform {

bool ChangeDir(const std::string& path) {
  return ::chdir(path.c_str()) == 0;
}

std::string CurrentDir() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return "";
  std::string dir = buf;
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

int FileType(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return S_ISDIR(st.st_mode) ? 2 : 1;
}

bool CreateDir(const std::string& path) {
  return ::mkdir(path.c_str(), 0755) == 0;
}

bool DeleteFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

bool CreateEmptyFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::optional<std::vector<uint8_t>> ReadBytes(const std::string& path) {
  // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxReadBytes) {
    ::close(fd);
    return std::nullopt;
  }
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(st.st_size));
  uint8_t buf[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    // The file may have grown since it was measured.
    if (out.size() + static_cast<size_t>(n) > static_cast<size_t>(kMaxReadBytes)) {
      ok = false;
      break;
    }
    out.insert(out.end(), buf, buf + n);
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return out;
}

std::optional<std::vector<std::string>> ReadLines(const std::string& path) {
  auto bytes = ReadBytes(path);
  if (!bytes) return std::nullopt;
  std::vector<std::string> lines(1);
  for (uint8_t c : *bytes) {
    if (c == '\n') {
      if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
      lines.emplace_back();
    } else {
      lines.back() += static_cast<char>(c);
    }
  }
  // A final line end does not start another line.
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

namespace {

// The folder part of `path` ("." for a bare name).
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates `tmp` afresh with `bytes` and flushes it to disk. Whatever was at that name (a
// temporary file left by a crash, or a planted link) is removed first, and the file is
// created exclusively without following a link, so the data goes nowhere else.
bool WriteFreshFile(const std::string& tmp, std::string_view bytes, FileAccess access) {
  ::unlink(tmp.c_str());
  const mode_t mode = access == FileAccess::kOwnerOnly ? 0600 : 0644;
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return false;
  const char* p = bytes.data();
  size_t left = bytes.size();
  bool ok = true;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

// Makes the new name itself durable. A folder that can't be flushed (some file systems
// refuse) still holds the complete file, so this doesn't count as a failure.
void SyncFolder(const std::string& path) {
  int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool SaveFileAtomically(const std::string& path, std::string_view bytes, FileAccess access) {
  const std::string tmp = path + ".tmp";
  if (!WriteFreshFile(tmp, bytes, access)) return false;
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  SyncFolder(path);
  return true;
}

bool SaveNewFile(const std::string& path, std::string_view bytes, FileAccess access) {
  const std::string tmp = path + ".tmp";
  if (!WriteFreshFile(tmp, bytes, access)) return false;
  // A hard link is made only where nothing exists, so no earlier file is ever replaced.
  const bool ok = ::link(tmp.c_str(), path.c_str()) == 0;
  ::unlink(tmp.c_str());
  if (ok) SyncFolder(path);
  return ok;
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

TextWriter::~TextWriter() {
  Close();
}

bool TextWriter::Create(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  return file_ != nullptr;
}

void TextWriter::WriteLine(std::string_view line) {
  if (!file_) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fwrite("\r\n", 1, 2, file_);
  std::fflush(file_);
}

void TextWriter::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace platform

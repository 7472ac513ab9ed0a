/*
 * Works out folder paths from /proc, the environment and the password database, and creates the
 * one to write to. ChooseWriteFolder joins the parts: it tries the given data folder first and
 * only then builds and creates the per-user path. An empty string means failure, and paths
 * returned to callers end in '/', so a file name can be appended directly.
 */
#include "platform/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace platform {

namespace {

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  const passwd* pw = ::getpwuid(::getuid());
  return pw && pw->pw_dir && pw->pw_dir[0] == '/' ? pw->pw_dir : "";
}

}  // namespace

std::string ExecutableFolder() {
  char buf[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  const std::string path(buf, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1);
}

bool WritableFolder(const std::string& folder) {
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool CreatePrivateDir(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a folder counts; a plain file here gives false.
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const size_t slash = trimmed.rfind('/');
  // mkdir makes one level only, so parents come first: for "/a/b/" this recurses on "/a", whose
  // slash at 0 ends the recursion.
  if (slash != std::string::npos && slash > 0 && !CreatePrivateDir(trimmed.substr(0, slash))) {
    return false;
  }
  // Another start of the game may have made it meanwhile.
  return ::mkdir(trimmed.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string UserDataFolder(const std::string& app) {
  // A relative XDG_DATA_HOME is not a valid base folder, so it is ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return WithSlash(xdg) + app + "/";
  const std::string home = HomeFolder();
  if (home.empty()) return "";
  return WithSlash(home) + ".local/share/" + app + "/";
}

std::string ChooseWriteFolder(const std::string& data_folder, bool installed,
                              const std::string& app) {
  if (!installed && WritableFolder(data_folder)) return WithSlash(data_folder);
  const std::string own = UserDataFolder(app);
  if (own.empty() || !CreatePrivateDir(own)) return "";
  return own;
}

}  // namespace platform

// vornic-tool: looks inside the game's data (levels, score files, the word bank).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/vornic-tool/command.h"

namespace tool {
namespace {
// Created on the first call, so a Command constructed during static initialisation in another
// source file can register before main runs, whatever the order.
std::vector<CommandInfo>& Table() {
  static std::vector<CommandInfo> table;
  return table;
}
}  // namespace

Command::Command(const char* name, const char* usage, CommandFn run) {
  Table().push_back({name, usage, run});
}

const std::vector<CommandInfo>& Commands() {
  return Table();
}

// Escapes the backslash too, so an escape in the output can't be confused with the same characters
// in the data: a tab prints as \x09, a backslash as \x5C.
void PrintLine(const std::string& line) {
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E || byte == '\\')
      std::printf("\\x%02X", byte);
    else
      std::fputc(byte, stdout);
  }
  std::fputc('\n', stdout);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// On failure `out` keeps its old value. Trailing characters fail, so "12x" is rejected, and so is
// -2147483648, because the lower bound is -2147483647.
bool ParseInt(const std::string& text, int& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < -2147483647L || value > 2147483647L) return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace tool

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty()) {
    for (const auto& cmd : tool::Commands()) {
      // The command gets the arguments after its own name, and its result becomes the exit status.
      if (args[0] == cmd.name) return cmd.run({args.begin() + 1, args.end()});
    }
  }
  std::fprintf(stderr, "usage:\n");
  for (const auto& cmd : tool::Commands()) std::fprintf(stderr, "  vornic-tool %s\n", cmd.usage);
  return 2;
}

// The maintenance tool's commands. Each command file registers itself with a static
// Command object, so adding a command never touches another file.
#pragma once
#include <string>
#include <vector>

namespace tool {

// Runs the command with the arguments after its name; returns the exit code.
using CommandFn = int (*)(const std::vector<std::string>& args);

struct Command {
  Command(const char* name, const char* usage, CommandFn run);
};

struct CommandInfo {
  const char* name;
  const char* usage;
  CommandFn run;
};

const std::vector<CommandInfo>& Commands();

// Prints `line` and a line feed. Text from a file may hold any byte: every byte outside
// printable ASCII, and the backslash itself, is written as \xNN, so a line can neither drive
// the terminal nor break into lines that pass for others.
void PrintLine(const std::string& line);

// The folder of a file's path with a closing "/", or "" for a bare file name.
std::string FolderOf(const std::string& path);

// Parses a whole decimal integer (optional sign); false for anything else.
bool ParseInt(const std::string& text, int& out);

}  // namespace tool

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

// Parses a whole decimal integer (optional sign); false for anything else.
bool ParseInt(const std::string& text, int& out);

}  // namespace tool

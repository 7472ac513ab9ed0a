#include "state/debug_log.h"

#include "platform/platform.h"

namespace {
platform::TextWriter DebugFile;
}

void OpenDebugLog() {
  DebugFile.Create("Debug.txt");
}

void CloseDebugLog() {
  DebugFile.Close();
}

void Debug(const std::string& txt) {
  DebugFile.WriteLine(txt);
}

void Trace(const std::string& txt) {
  platform::Sys().Trace(txt);
}

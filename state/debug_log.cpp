// The debug log "Debug.txt" and the developer trace.
#include "state/debug_log.h"

#include "platform/platform.h"
#include "state/app.h"

namespace {
DebugLogState Log;
}  // namespace

const DebugLogState& DebugLog = Log;

void OpenDebugLog() {
  Log.DebugFile.Create(FilesWritePath("Debug.txt"));
}

void CloseDebugLog() {
  Log.DebugFile.Close();
}

void Debug(const std::string& txt) {
  Log.DebugFile.WriteLine(txt);
}

void Trace(const std::string& txt) {
  platform::Sys().Trace(txt);
}

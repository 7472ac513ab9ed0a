// The debug log "Debug.txt" and the developer trace.
#include "state/debug_log.h"

#include "platform/platform.h"
#include "state/app.h"

DebugLogState DebugLog;

void OpenDebugLog() {
  DebugLog.DebugFile.Create(FilesWritePath("Debug.txt"));
}

void CloseDebugLog() {
  DebugLog.DebugFile.Close();
}

void Debug(const std::string& txt) {
  DebugLog.DebugFile.WriteLine(txt);
}

void Trace(const std::string& txt) {
  platform::Sys().Trace(txt);
}

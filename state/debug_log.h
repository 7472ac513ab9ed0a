// The debug log "Debug.txt" and the developer trace.
#pragma once
#include <string>

#include "platform/files.h"

struct DebugLogState {
  platform::TextWriter DebugFile;  // closed: the log is off
};

// Read-only: the calls below are the only way to change it.
extern const DebugLogState& DebugLog;

// Opens "Debug.txt" (in the current folder, or the player's own: FilesWritePath), emptying
// an old one. Without it the log is off.
void OpenDebugLog();
// Closes the log (the closing screen does this last).
void CloseDebugLog();
// Appends `txt` as one line to the log; silently nothing when the log could not be made.
void Debug(const std::string& txt);
// One line to the developer's console, never to a file.
void Trace(const std::string& txt);

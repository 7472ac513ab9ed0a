// The setup file "Setup.ini": the settings slots and controls (state/settings.h) on disk.
#pragma once
#include <string>
#include <vector>

// Reads "Setup.ini" from the current folder. Returns true when an AUDIODRIVER line was read.
// A "Server" line counts only under the [Online] heading; the other keys count anywhere.
bool ReadSetup();

// The score server, "HOST[:PORT]" as the [Online] heading's "Server" line gives it; empty
// when the file has none.
const std::string& ScoreServer();
// "Server = HOST[:PORT]" under [Online] named a score server the game can use;
// only then does the title screen offer the Online tab.
bool CanOnline();
// The score server as if the setup file named it (the reader's own way in, and tests').
void SetScoreServer(const std::string& address);
// No score server, as before the setup file is read.
void ResetOnlineSetup();

// Picks slot 14 from the driver names when the setup file named none.
void ChooseAudioDriver();

// The lines SaveIni writes, in order, without line ends.
std::vector<std::string> SetupLines();

// Writes "Setup.ini" in the parent of the game folder. Expects the game folder to be the
// working folder and leaves it there. A failed save changes nothing on disk.
void SaveIni();

// Where the game's files live on this system: the folder of the running program, and the
// one decision of where the game writes when its own data folder is shared and read-only
// (an installed game).
#pragma once
#include <string>

namespace platform {

// The folder of the running executable, absolute, with a trailing '/'; empty when unknown.
std::string ExecutableFolder();

// True when this user may create files in `folder` (false for a read-only mount too).
bool WritableFolder(const std::string& folder);

// Creates `path` for its owner alone (mode 0700), with any missing parents made the same
// way. True when a folder is there afterwards; an existing folder keeps its own mode.
bool CreatePrivateDir(const std::string& path);

// The user's own data folder for `app`: $XDG_DATA_HOME/<app>/ when XDG_DATA_HOME is an
// absolute path, otherwise <home>/.local/share/<app>/ (home from $HOME, else the password
// database). Absolute, with a trailing '/'; empty when there is no home.
std::string UserDataFolder(const std::string& app);

// Where the game writes its settings, log, scores, crash guard and screenshots: the data
// folder `data_folder` itself when this user may write there (a build tree, a copy in the
// player's home), otherwise UserDataFolder(app), created 0700. An `installed` data folder
// belongs to the system and is never written, even by a user who could (root). Empty when
// no folder can be had.
std::string ChooseWriteFolder(const std::string& data_folder, bool installed,
                              const std::string& app);

}  // namespace platform

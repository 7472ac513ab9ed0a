// The game's identity and its folders.
#include "state/app.h"

#include "platform/files.h"
#include "platform/user_folders.h"

AppState App;

void EnterGame(int64_t now) {
  App.InGame = 1;
  App.GameStart = now;
}

void PauseGameClock() {
  App.InGame = 2;
}

void ResumeGameClock(int64_t paused_ms) {
  App.InGame = 1;
  App.GameStart += paused_ms;
}

void LeaveGame() {
  App.InGame = 0;
}

std::string GameFolder() {
  const std::string digits = "000" + std::to_string(App.GameWeek);
  return digits.substr(digits.size() - 3) + "/";
}

bool EnterGameFolder() {
  // Remembered rather than guessed from the path later: a game folder reached through a
  // link, or a start folder that happens to carry the game folder's name, would mislead.
  const std::string files = platform::CurrentDir();
  if (!platform::ChangeDir(GameFolder())) return false;
  App.FilesFolder = files;
  return true;
}

void InFilesFolder(const std::function<void()>& work) {
  const std::string here = platform::CurrentDir();
  const bool moved = !App.FilesFolder.empty() && platform::ChangeDir(App.FilesFolder);
  work();
  if (moved) platform::ChangeDir(here);
}

bool WriteApart(const std::string& folder) {
  App.WriteFolder = folder;
  return platform::CreatePrivateDir(folder + GameFolder());
}

std::string FilesWritePath(const std::string& name) {
  return App.WriteFolder + name;
}

std::string GameWritePath(const std::string& name) {
  return App.WriteFolder.empty() ? name : App.WriteFolder + GameFolder() + name;
}

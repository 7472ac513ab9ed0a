// The game's identity and its folders.
#include "state/app.h"

#include "platform/files.h"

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

void InFilesFolder(const std::function<void()>& work) {
  const std::string here = platform::CurrentDir();
  const std::string game = "/" + GameFolder();
  const bool in_game_folder =
      here.size() >= game.size() && here.compare(here.size() - game.size(), game.size(), game) == 0;
  if (in_game_folder) platform::ChangeDir("..");
  work();
  if (in_game_folder && !platform::ChangeDir(GameFolder())) platform::ChangeDir(here);
}

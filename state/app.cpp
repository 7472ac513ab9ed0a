// The game's identity and its folders.
#include "state/app.h"

#include <utility>

#include "platform/files.h"
#include "platform/user_folders.h"

namespace {

AppState Run;

struct Folders {
  int week = kCatalogueNumber;
  // "Files/" by its absolute path once start-up has entered the game folder from it; empty
  // when there was no game folder to enter.
  std::string files;
  // The player's own folder, absolute with a trailing '/', when the game writes apart from
  // its data (an installed game); empty when it writes beside its data, as a build tree does.
  std::string write;
};
// Made at its first use, so GameFolder() also serves other files' static initializers.
Folders& Where() {
  static Folders folders;
  return folders;
}

}  // namespace

const AppState& App = Run;

int GameWeek() {
  return Where().week;
}

void SetGameWeek(int week) {
  Where().week = week;
}

std::string GameName() {
  return "#" + std::to_string(GameWeek()) + " : " + GameTitle();
}

std::string GameTitle() {
  return std::string(GameName1) + " " + GameName2;
}

void SetAuxDrivers(std::vector<std::string> drivers) {
  Run.AuxDrivers = std::move(drivers);
}

void ShowDebugOverlay(bool shown) {
  Run.DebugMode = shown ? 1 : 0;
}

void SetFrameRate(int fps) {
  Run.UseFPS = fps;
}

void EnterGame(int64_t now) {
  Run.InGame = GamePhase::kPlaying;
  Run.GameStart = now;
}

void PauseGameClock() {
  Run.InGame = GamePhase::kPauseMenu;
}

void ResumeGameClock(int64_t paused_ms) {
  Run.InGame = GamePhase::kPlaying;
  Run.GameStart += paused_ms;
}

void LeaveGame() {
  Run.InGame = GamePhase::kTitle;
}

std::string GameFolder() {
  const std::string digits = "000" + std::to_string(GameWeek());
  return digits.substr(digits.size() - 3) + "/";
}

bool EnterGameFolder() {
  // Remembered rather than guessed from the path later: a game folder reached through a
  // link, or a start folder that happens to carry the game folder's name, would mislead.
  const std::string files = platform::CurrentDir();
  if (!platform::ChangeDir(GameFolder())) return false;
  Where().files = files;
  return true;
}

void InFilesFolder(const std::function<void()>& work) {
  const std::string here = platform::CurrentDir();
  const bool moved = !Where().files.empty() && platform::ChangeDir(Where().files);
  work();
  if (moved) platform::ChangeDir(here);
}

bool WriteApart(const std::string& folder) {
  Where().write = folder;
  return platform::CreatePrivateDir(folder + GameFolder());
}

std::string FilesWritePath(const std::string& name) {
  return Where().write + name;
}

std::string GameWritePath(const std::string& name) {
  return Where().write.empty() ? name : Where().write + GameFolder() + name;
}

void ResetAppState() {
  Run = AppState{};
  Where() = Folders{};
}

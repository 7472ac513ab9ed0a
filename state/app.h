// The game's identity, its folders and the game in progress, shared by every layer.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The title words; GameName() joins them behind the catalogue number.
inline constexpr char GameName1[] = "Vornic";
inline constexpr char GameName2[] = "Game";
// What this game offers of the framework: a start by the keyboard or a joystick (a mouse
// start would be 1), four control sets on the options panel, sixteen badges.
inline constexpr int MouseInput = 0;
inline constexpr int AvailablePlayers = 4;
inline constexpr int GameBadges = 16;
// A score record keeps one result per level slot, 1 to kBestSlots (Scores::Best in
// functions/scores.h, World::MyBest); the last slot set to 1 marks a completed game.
inline constexpr int kBestSlots = 30;
inline constexpr int kCompletedSlot = kBestSlots;

// The catalogue number, 117: the game folder's name and the game the score server serves.
// The build sets it (VORNIC_GAME_FOLDER in CMakeLists.txt), so the game, its data and the
// install agree.
#ifndef VORNIC_GAME_FOLDER
#error "VORNIC_GAME_FOLDER comes from the build: link vornic_state"
#endif
inline constexpr int kCatalogueNumber = VORNIC_GAME_FOLDER;
// The same number as a literal text, for texts put together at compile time.
#define VORNIC_TEXT_OF(x) #x
#define VORNIC_TEXT(x) VORNIC_TEXT_OF(x)
#define VORNIC_CATALOGUE_TEXT VORNIC_TEXT(VORNIC_GAME_FOLDER)

// The catalogue number in use, kCatalogueNumber unless set; the score server is told which
// game it serves and sets it.
int GameWeek();
void SetGameWeek(int week);
// "#117 : Vornic Game".
std::string GameName();
// "Vornic Game".
std::string GameTitle();

// Where the player is: on the title screen (the front-end), in a game, or in the pause menu
// over one.
enum class GamePhase { kTitle, kPlaying, kPauseMenu };

struct AppState {
  std::vector<std::string> AuxDrivers;  // audio drivers the system offers

  int DebugMode = 1;  // the debug overlay is shown

  // The game in progress.
  GamePhase InGame = GamePhase::kTitle;
  int64_t GameStart = 0;  // millisecond count at the start of the game
  int UseFPS = 60;        // the frame rate aimed for (30 on a slow system)
};

// Read-only: the calls below are the only way to change it.
extern const AppState& App;

// The audio drivers the system offers, as start-up asks for them.
void SetAuxDrivers(std::vector<std::string> drivers);
// The debug overlay on or off (F12; the engine test hides it).
void ShowDebugOverlay(bool shown);
// The frame rate aimed for, as the engine test judges the machine.
void SetFrameRate(int fps);

// A game starts (kPlaying), its clock counting from `now` (the millisecond count).
void EnterGame(int64_t now);
// The pause menu opens (kPauseMenu) and closes again (kPlaying); the `paused_ms` spent in it
// are not counted as playing time.
void PauseGameClock();
void ResumeGameClock(int64_t paused_ms);
// Back to the title screen (kTitle).
void LeaveGame();

// Catalogue number as the game folder's name: "117/".
std::string GameFolder();

// Enters the game folder from the current folder ("Files/") and remembers that it did.
// False, staying where we are, when there is no game folder.
bool EnterGameFolder();
// Runs `work` in "Files/", the folder start-up entered the game folder from, and comes
// back. When the game folder was never entered, `work` runs where we are.
void InFilesFolder(const std::function<void()>& work);

// From here on the game writes into `folder` (the player's own, absolute with a trailing '/')
// instead of beside its data, keeping the same names and its game folder below it, made
// for the player alone. False when that game folder can't be made.
bool WriteApart(const std::string& folder);
// Where a file of "Files/" (Setup.ini, Debug.txt, screenshots) is read and written: in
// the player's own folder when the game writes apart, else `name` itself, in the current folder.
std::string FilesWritePath(const std::string& name);
// The same for a file of the game folder (the score file and its copies, crash.dat).
std::string GameWritePath(const std::string& name);

// App, the catalogue number and the remembered folders as at the start of a run.
void ResetAppState();

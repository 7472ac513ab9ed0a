// The game's identity and the shell's state, shared by every screen.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Written by main/startup.cpp, main/about.cpp and main/frontend.cpp (the identity, the About
// text, the title tint, the difficulty); functions/name_entry.cpp and functions/scores.cpp
// (the player and the account); functions/frame.cpp and functions/engine_test.cpp
// (DebugMode, UseFPS); functions/score_tables.cpp and main/frontend.cpp (the score-table
// scroll); game/play.cpp (MyBest); main/online_panel.cpp (OnlineName). InGame and GameStart only through the routines below.
// The player's name until they type another.
inline constexpr char kDefaultName[] = "Player";

struct AppState {
  // Identity. GameName is "#117 : Vornic Game", built at start-up.
  int GameWeek = 117;
  std::string GameName1 = "Vornic";
  std::string GameName2 = "Game";
  std::string GameName;

  // The player and the online account (restored from the score file).
  std::string MyName = kDefaultName;
  std::string RegName;
  std::string RegPass;
  // The account name of this run's successful login; empty until then. Name entry offers it
  // in place of the default name.
  std::string OnlineName;

  // Background tint of the title screen and the tint it eases toward.
  float GradR = 1, GradG = 0, GradB = 0.2f;
  float AimGradR = 1, AimGradG = 0, AimGradB = 0.2f;

  std::string MOTD[20];
  int motds = 0;
  std::string Credit[100];  // the About text, entries 1 to 37
  int credits = 1;

  std::vector<std::string> AuxDrivers;  // audio drivers the system offers

  int DebugMode = 1;         // the debug overlay is shown
  int intextedit = 0;        // a text field of the online panel has the keyboard
  int CanOnline = 0;         // the title screen offers the Online tab
  // The score server, "HOST[:PORT]", under [Online] in Setup.ini; empty when the
  // file has none. A valid one switches CanOnline on at start-up.
  std::string ScoreServer;
  int MouseInput = 0;        // 0: keyboard or joystick start, 1: mouse start
  int AvailablePlayers = 4;  // control sets the options panel offers
  int GameBadges = 16;

  // The game in progress. InGame and GameStart change only through EnterGame, PauseGameClock,
  // ResumeGameClock and LeaveGame below.
  int InGame = 0;     // 0 front-end, 1 playing, 2 paused
  int GameMode = 0;   // 0 Easy, 1 Medium, 2 Hard
  int GameLevel = 0;  // further score-table keys, always 0 here
  int GameFlags = 0;
  int64_t GameStart = 0;  // millisecond count at the start of the game
  int MyBest[31] = {};    // copied into each new score record; entry 30 marks a completed game
  int UseFPS = 60;        // the frame rate aimed for (30 on a slow system)

  // Scroll state of the score table, reset after each game.
  int fscroll = 0;
  int HoldMe = 0;

  // "Files/" by its absolute path once start-up has entered the game folder from it; empty
  // when there was no game folder to enter.
  std::string FilesFolder;
  // The player's own folder, absolute with a trailing '/', when the game writes apart from
  // its data (an installed game); empty when it writes beside its data, as a build tree does.
  std::string WriteFolder;
};

extern AppState App;

// A game starts: InGame 1, its clock counting from `now` (the millisecond count).
void EnterGame(int64_t now);
// The pause menu opens (InGame 2) and closes again (InGame 1); the `paused_ms` spent in it
// are not counted as playing time.
void PauseGameClock();
void ResumeGameClock(int64_t paused_ms);
// Back to the front-end: InGame 0.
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
// WriteFolder when the game writes apart, else `name` itself, in the current folder.
std::string FilesWritePath(const std::string& name);
// The same for a file of the game folder (the score file and its copies, crash.dat).
std::string GameWritePath(const std::string& name);

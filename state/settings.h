// The settings slots and the control table; functions/setup_file.h reads and writes them
// as "Setup.ini".
#pragma once

// Settings slots (Options[n]).
enum OptionSlot : int {
  kOptFullScreen = 1,
  kOptWidescreen = 2,  // the virtual resolution in use is a widescreen one
  kOptEngine = 3,      // graphics engine, see platform::Engine
  kOptResolution = 4,  // index of the resolution in use
  kOptWidth = 5,       // requested width
  kOptHeight = 6,      // and height
  kOptSlowSystem = 7,
  kOptMasterVolume = 11,  // volumes 0 to 100
  kOptSoundVolume = 12,
  kOptMusicVolume = 13,
  kOptAudioDriver = 14,  // index into App.AuxDrivers
  kOptGhost = 15,        // which ghost races the player's games, see GhostChoice
};

// The values of slot kOptGhost. A day's leader races the daily run only; on a difficulty, and
// whenever the leader's replay can't be had, the own best races instead.
enum GhostChoice : int {
  kGhostOwnBest = 0,  // the default: the best local record of the run
  kGhostOff = 1,      // none shows
  kGhostLeader = 2,   // the daily run's leader on the score server
};

// Control slots of one player: player p's control for slot s is KeyV[(p - 1) * 20 + s].
enum ControlSlot : int {
  kSlotUp = 0,
  kSlotLeft = 3,
  kSlotRight = 5,
  kSlotDown = 8,
  kSlotAction = 10,  // start a game, take the exit, choose in menus (Z)
  kSlotButton2 = 11,
  kSlotButton3 = 12,
  kSlotButton4 = 13,
};
constexpr int kSlotsPerPlayer = 20;

struct SettingsState {
  int Options[100] = {};
  int KeyV[101] = {};  // control codes by slot (ControlSlot); see kSlotsPerPlayer
  // Slow-system mode (slot 7) was the player's choice in the options panel, not the engine
  // test's verdict: only a verdict of the test is measured again at the next start.
  bool SlowSystemChosen = false;
  // The title has offered the guided first level once; later starts leave it to About.
  bool GuideOffered = false;
};

// Read-only: the calls below are the only way to change it.
extern const SettingsState& Settings;

// Settings slot `slot` (OptionSlot, 0 to 99) to `value`.
void SetOption(int slot, int value);
// Control slot `slot` (ControlSlot of player p at (p - 1) * kSlotsPerPlayer, 0 to 100) to
// `code`; 0 leaves it unbound.
void SetControl(int slot, int code);
// Who chose slow-system mode: the player (true) or the engine test (false).
void SetSlowSystemChosen(bool chosen);
// The guided first level was offered (kept in the setup file).
void SetGuideOffered(bool offered);
// The engine test's verdict of slow-system mode. Switched on by the test, the mode is the
// test's; a mode that was on already stays whoever chose it.
void JudgeSlowSystem(bool slow);

// Default controls and settings of a first run.
void SetDefaultSettings();
// Every slot empty, as in a fresh process.
void ResetSettingsState();

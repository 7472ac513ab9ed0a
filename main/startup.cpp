// Start-up: runs once, in a fixed order, then hands over to the title screen.
#include <string>

#include "functions/display.h"
#include "functions/draw.h"
#include "functions/frame.h"
#include "functions/input_map.h"
#include "functions/scores.h"
#include "functions/setup_file.h"
#include "functions/text.h"
#include "functions/timedate.h"
#include "main/about.h"
#include "main/frontend.h"
#include "main/shell.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/user_folders.h"
#include "state/app.h"
#include "state/debug_log.h"
#include "state/settings.h"
#include "wordlist/wordbank.h"

namespace {

const char* const kRule = "----------------------------";

void WriteLogHeader() {
  Debug("Orlund's Fandrel Engine");
  Debug(kRule);
  Debug("Week #" + std::to_string(GameWeek()));
  Debug(kRule);
  Debug(GameName());
  Debug(kRule);
  Debug("");
  Debug("Loading");
}

void SelectAudioDriver() {
  auto& audio = platform::Snd();
  Debug("Setting Audio Driver");
  const int index = Settings.Options[kOptAudioDriver];
  // No driver at all (or an index the list no longer has): the game runs silent.
  if (index >= 0 && index < static_cast<int>(App.AuxDrivers.size())) {
    const std::string& name = App.AuxDrivers[static_cast<size_t>(index)];
    Trace("Audio driver " + name + ": opening");
    bool opened = false;
    if (audio.AudioDriverExists(name)) {
      if (Upper(name.substr(0, 6)) != "OPENAL" || audio.EnableOpenALAudio())
        opened = audio.SetAudioDriver(name);
    }
    Trace("Audio driver " + name + (opened ? ": open" : ": not open, the game stays silent"));
  }
  Debug("Set Audio Driver");
  Debug("");
}

// Enters the folder of the game's data. An installed game finds it at a fixed place beside
// its executable (VORNIC_INSTALLED_DATA, relative to it, so any prefix works); a build tree
// or a copy of it has "Files/" in the folder it is started from. True for an installed one.
bool EnterDataFolder() {
  const std::string exe = platform::ExecutableFolder();
  if (!exe.empty() && platform::ChangeDir(exe + VORNIC_INSTALLED_DATA)) return true;
  platform::ChangeDir("Files/");
  return false;
}

// Enters the data folder, decides where the game writes (platform::ChooseWriteFolder), and
// opens the log there; its first line after the header names that folder.
void EnterDataFolderAndOpenLog() {
  const bool installed = EnterDataFolder();
  const std::string data = platform::CurrentDir();
  const std::string writes = platform::ChooseWriteFolder(data, installed, "vornic");
  const bool apart = !writes.empty() && writes != data;
  const bool game_folder_made = !apart || WriteApart(writes);
  OpenDebugLog();
  WriteLogHeader();
  if (writes.empty()) {
    Debug("Writing files: no folder of the player's own could be made");
  } else {
    Debug("Writing files in " + writes);
  }
  if (!game_folder_made) Debug("\tCould not make " + writes + GameFolder());
}

}  // namespace

void RunGame() {
  InstallHooks();
  platform::SetDisplayLostSaver(SaveWithoutDisplay);
  RegisterWordBankResource();
  platform::Gfx().SetAppTitle(GameName());
  StoreCredits();

  platform::In().HideMouse();
  StartFrameClock();

  SetDrawBudgets(50000, 50000, 0);
  EnumerateJoysticks();
  SetDefaultSettings();
  GetUniqueKey();

  EnterDataFolderAndOpenLog();

  SetAuxDrivers(platform::Snd().AudioDrivers());
  for (const auto& name : App.AuxDrivers) Trace("Audio driver offered: " + name);

  if (!ReadSetup()) ChooseAudioDriver();
  OfferGuideOnFirstStart();
  SelectAudioDriver();
  LoadPadMappings();

  Debug("\tRequested Resolution : " + std::to_string(Settings.Options[kOptWidth]) + "x" +
        std::to_string(Settings.Options[kOptHeight]));
  Debug("\tSetup Loaded");
  Debug("");
  Debug("Grabbing Previous Scores");
  Debug("");

  EnterGameFolder();
  Trace("Game folder: " + platform::CurrentDir());

  CreateWordBank();
  LoadWordList();
  WordBankSelfCheck();

  const int64_t hold_until = MMillisecs() + 2500;
  ChangeRes();

  LeaveGame();

  Debug("Finished Loading");

  // Hold the loading picture for at least 2.5 s, sleeping rather than spinning.
  while (MMillisecs() < hold_until) platform::Sys().Delay(1);

  FrontEnd();
}

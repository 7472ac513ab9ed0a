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
#include "state/app.h"
#include "state/debug_log.h"
#include "state/settings.h"
#include "wordlist/wordbank.h"

namespace {

const char* const kRule = "----------------------------";

void WriteLogHeader() {
  Debug("Orlund's Fandrel Engine");
  Debug(kRule);
  Debug("Week #" + std::to_string(App.GameWeek));
  Debug(kRule);
  Debug(App.GameName);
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

}  // namespace

void RunGame() {
  InstallHooks();
  platform::SetDisplayLostSaver(SaveWithoutDisplay);
  RegisterWordBankResource();
  App.GameName = "#" + std::to_string(App.GameWeek) + " : " + App.GameName1 + " " + App.GameName2;
  platform::Gfx().SetAppTitle(App.GameName);
  StoreCredits();

  platform::In().HideMouse();
  Frame.LastFrame = MMillisecs();

  Draw.DrawMax[1] = 50000;
  Draw.DrawMax[2] = 50000;
  EnumerateJoysticks();
  SetDefaultSettings();
  GetUniqueKey();

  platform::ChangeDir("Files/");
  OpenDebugLog();
  WriteLogHeader();

  App.AuxDrivers = platform::Snd().AudioDrivers();
  for (const auto& name : App.AuxDrivers) Trace("Audio driver offered: " + name);

  if (!ReadSetup()) ChooseAudioDriver();
  SelectAudioDriver();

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

  App.CanOnline = OnlineConfigured() ? 1 : 0;
  App.MouseInput = 0;
  App.AvailablePlayers = 4;
  App.GameBadges = 16;
  LeaveGame();

  Debug("Finished Loading");

  // Hold the loading picture for at least 2.5 s, sleeping rather than spinning.
  while (MMillisecs() < hold_until) platform::Sys().Delay(1);

  FrontEnd();
}

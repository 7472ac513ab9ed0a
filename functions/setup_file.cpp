// The setup file "Setup.ini": its reader (run once at start-up) and its writer.
#include "functions/setup_file.h"

#include <algorithm>
#include <climits>

#include "functions/http_client.h"
#include "functions/text.h"
#include "platform/engines.h"
#include "platform/files.h"
#include "state/app.h"
#include "state/debug_log.h"
#include "state/settings.h"

namespace {

// A setup-file number: decimal, absolute value taken.
int Number(const std::string& value) {
  const int n = ToInt(value);
  // INT_MIN has no positive counterpart in an int, so negating it would overflow; the largest int
  // stands in for it.
  if (n == INT_MIN) return INT_MAX;
  return n < 0 ? -n : n;
}

// Volumes are percentages; a hand-edited 5000 would otherwise overflow their products.
int Percent(const std::string& value) {
  // Number has already dropped the sign, so only the upper end needs a limit: "-30" gives 30 and
  // "5000" gives 100.
  return std::min(Number(value), 100);
}

// The [Online] part of the file.
struct OnlineSetup {
  std::string server;   // "HOST[:PORT]" as written; empty when the file names none
  bool usable = false;  // the server text parses, so the Online tab is offered
};
OnlineSetup Online;

}  // namespace

const std::string& ScoreServer() {
  return Online.server;
}

bool CanOnline() {
  return Online.usable;
}

void SetScoreServer(const std::string& address) {
  std::string host;
  int port = 0;
  // The text is kept even when it does not parse, so SetupLines writes a mistyped address back
  // instead of losing it. The parsed host and port are discarded; only the verdict matters here.
  Online.server = address;
  Online.usable = ParseServerAddress(address, host, port);
}

void ResetOnlineSetup() {
  Online = OnlineSetup{};
}

bool ReadSetup() {
  bool driver_chosen = false;
  if (platform::FileType(FilesWritePath("Setup.ini")) == 0) return false;
  Debug("\tReading Setup File");
  auto lines = platform::ReadLines(FilesWritePath("Setup.ini"));
  if (!lines) return false;
  std::string heading;  // the last "[...]" line
  for (const std::string& line : *lines) {
    const std::string k = IniLeft(line);
    const std::string value = IniRight(line);
    const std::string trimmed = Trim(line);
    if (!trimmed.empty() && trimmed[0] == '[')
      heading = Upper(trimmed.substr(0, trimmed.find(']') + 1));
    if (heading == "[ONLINE]" && k == "SERVER" && line.find('=') != std::string::npos) {
      SetScoreServer(value);
      if (!CanOnline()) Debug("\tOnline scores stay off: the server must be HOST or HOST:PORT");
    } else if (k == "AUDIODRIVER") {
      driver_chosen = true;
      for (size_t i = 0; i < App.AuxDrivers.size(); ++i)
        if (App.AuxDrivers[i] == value) SetOption(kOptAudioDriver, static_cast<int>(i));
    } else if (k == "FULLSCREEN") {
      const std::string v = Upper(value);
      if (v == "TRUE" || v == "ON") {
        SetOption(kOptFullScreen, 1);
        Debug("\tSetting to Fullscreen");
      }
    } else if (k == "GFX ENGINE" || k == "GFXENGINE") {
      for (const platform::EngineRow& e : platform::kEngines) {
        if (e.setup_log && Upper(value) == Upper(e.setup)) {
          SetOption(kOptEngine, e.number);
          Debug(e.setup_log);
        }
      }
    } else if (k == "WIDTH") {
      SetOption(kOptWidth, Number(value));
    } else if (k == "HEIGHT") {
      SetOption(kOptHeight, Number(value));
    } else if (k == "ESS") {
      SetOption(kOptSlowSystem, 1);
      Debug("\tAssuming Emergency Slow System values.");
    } else if (k == "ESS BY") {
      // Without this line (files of earlier versions) the mode counts as the engine test's.
      SetSlowSystemChosen(Upper(value) == "PLAYER");
    } else if (k == "KEY") {
      const int slot = Number(SplitText(value, ",", 1, 0));
      const int code = Number(SplitText(value, ",", 2, 0));
      if (slot >= 0 && slot <= 99) SetControl(slot, code);
    } else if (k == "MASTER") {
      SetOption(kOptMasterVolume, Percent(value));
    } else if (k == "SOUND") {
      SetOption(kOptSoundVolume, Percent(value));
    } else if (k == "MUSIC") {
      SetOption(kOptMusicVolume, Percent(value));
    } else if (k == "GUIDE") {
      SetGuideOffered(Upper(value) == "OFFERED");
    } else if (k == "GHOST") {
      // Anything else leaves the own best's ghost.
      const std::string choice = Upper(value);
      SetOption(kOptGhost, choice == "OFF"      ? kGhostOff
                           : choice == "LEADER" ? kGhostLeader
                                                : kGhostOwnBest);
    }
  }
  return driver_chosen;
}

void ChooseAudioDriver() {
  bool taken = false;
  for (size_t i = 0; i < App.AuxDrivers.size(); ++i) {
    const std::string name = Upper(App.AuxDrivers[i]);
    const bool openal = name.compare(0, 6, "OPENAL") == 0;
    const bool free = name.compare(0, 4, "FREE") == 0;
    const bool direct = name.compare(0, 6, "DIRECT") == 0;
    if (((openal || free) && !taken) || direct) {
      SetOption(kOptAudioDriver, static_cast<int>(i));
      taken = true;
    }
  }
}

std::vector<std::string> SetupLines() {
  const int* Options = Settings.Options;
  std::vector<std::string> out;
  out.push_back("[Graphics]");
  if (Options[kOptFullScreen] == 0) out.push_back("Fullscreen = False");
  if (Options[kOptFullScreen] == 1) out.push_back("Fullscreen = True");
  if (const platform::EngineRow* e = platform::FindEngine(Options[kOptEngine]))
    out.push_back(std::string("GFX Engine = ") + e->setup);
  out.push_back("Width=" + std::to_string(Options[kOptWidth]));
  out.push_back("Height=" + std::to_string(Options[kOptHeight]));
  if (Options[kOptSlowSystem] == 1) {
    out.push_back(
        "ESS=1 ; This is a slow system, and things must run a wee bit slower for it.  Awww..");
    out.push_back(Settings.SlowSystemChosen ? "ESS By = Player" : "ESS By = Engine Test");
  }
  out.push_back("");
  out.push_back("[Audio]");
  out.push_back("Master = " + std::to_string(Options[kOptMasterVolume]));
  out.push_back("Sound = " + std::to_string(Options[kOptSoundVolume]));
  out.push_back("Music = " + std::to_string(Options[kOptMusicVolume]));
  const auto& drivers = App.AuxDrivers;
  const int chosen = Options[kOptAudioDriver];
  const bool known = chosen >= 0 && chosen < static_cast<int>(drivers.size());
  out.push_back("AudioDriver = " + (known ? drivers[static_cast<size_t>(chosen)] : std::string()));
  for (const auto& name : drivers) out.push_back("; AudioDriver = " + name);
  out.push_back("");
  out.push_back("[Controls]");
  for (int k = 0; k <= 99; ++k)
    if (Settings.KeyV[k] > 0)
      out.push_back("Key=" + std::to_string(k) + "," + std::to_string(Settings.KeyV[k]));
  const int ghost = Options[kOptGhost];
  if (Settings.GuideOffered || ghost == kGhostOff || ghost == kGhostLeader) {
    out.push_back("");
    out.push_back("[Game]");
    if (Settings.GuideOffered) out.push_back("Guide = Offered");
    if (ghost == kGhostOff) out.push_back("Ghost = Off");
    if (ghost == kGhostLeader) out.push_back("Ghost = Leader");
  }
  if (!Online.server.empty()) {
    out.push_back("");
    out.push_back("[Online]");
    out.push_back("Server = " + Online.server);
  }
  return out;
}

// The file is rebuilt whole from the current settings, so hand-written notes and keys that
// SetupLines does not produce disappear with a save.
void SaveIni() {
  InFilesFolder(
      [] { platform::SaveFileAtomically(FilesWritePath("Setup.ini"), platform::JoinCrLf(SetupLines())); });
}

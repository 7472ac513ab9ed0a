// The Online tab of the title screen. Every request blocks the frame it is made in; the
// network layer bounds each one to a few seconds.
#include "main/online_panel.h"

#include <memory>

#include "functions/assets.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "functions/input_map.h"
#include "functions/name_entry.h"
#include "functions/online_messages.h"
#include "functions/options_panel.h"
#include "functions/score_tables.h"
#include "functions/scores.h"
#include "functions/server_calls.h"
#include "functions/sound.h"
#include "functions/timedate.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "state/app.h"
#include "state/debug_log.h"

OnlinePanelState OnlinePanel;

namespace {

constexpr size_t kMinAccountLength = 4;
constexpr int kFieldWidth = 200, kFieldHeight = 30;
enum Focus { kNoField = 0, kNameField = 1, kPassField = 2 };

bool HeldLeft() {
  return platform::In().MouseDown(1) && !PanelHasMouse();
}

int TableKey() {
  return App.GameMode + 100 * App.GameLevel + 1000 * App.GameFlags;
}

void Upload(const Scores& r) {
  Trace("Score upload, server's reply: " + ServerSend(UploadMessage(r)));
}

void LogIn() {
  auto& p = OnlinePanel;
  const std::string reply = ServerSend2(LoginMessage());
  p.wrongpass = 1;
  p.GetThis = 0;
  const LoginReply login = ReadLoginReply(reply);
  if (login.ok) {
    p.loggedin = 1;
    p.wrongpass = 0;
    p.GetThis = 1;
    Trace("Message of the day: " + login.motd);
    App.motds = 0;
    for (const std::string& line : login.lines) App.MOTD[++App.motds] = line;
  }
  Trace("Login, server's reply: " + reply);
}

void LoggedInView(int sideleft, int sidewide) {
  UseFont(1, 4);
  SetCol(255, 255, 255);
  if (Mousein(sideleft, 120, sidewide, 50)) {
    SetCol(0, 255, 255);
    if (HeldLeft() && OnlinePanel.GetThis == 0) OnlinePanel.GetThis = 1;
  }
  Text(sideleft + sidewide / 2, 120, "Refresh Scores", 1, 0);
  SetCol(180, 180, 180);
  UseFont(1, 2);
  for (int n = 1; n <= App.motds; ++n)
    if (!App.MOTD[n].empty()) Text(sideleft + 10, 150 + 20 * n, App.MOTD[n]);
}

void HelpText(int sideleft, int y0) {
  UseFont(1, 3);
  SetCol(255, 255, 255);
  Text(sideleft + 10, y0, "If you're new..");
  Text(sideleft + 30, y0 + 30, "Use a new name,");
  Text(sideleft + 30, y0 + 60, "and you'll be registered.");
  SetCol(255, 255, 180);
  Text(sideleft + 10, y0 + 120, "If you're returning..");
  Text(sideleft + 30, y0 + 150, "Simply log back in.");
  SetCol(180, 255, 255);
  Text(sideleft + 10, y0 + 210, "Use a password that's");
  Text(sideleft + 30, y0 + 240, "easy to remember!!");
}

// The caret blinks with the clock: "_" during the first `split` ms of every `period` when
// `shown_first`, else during the rest.
std::string Caret(int period, int split, bool shown_first) {
  return (MMillisecs() % period < split) == shown_first ? "_" : "";
}

// One text field of the form: label, hover, click to focus, the text and its editing.
void TextField(int sideleft, int label_y, const char* label, Focus focus, std::string& value,
               const std::string& shown, bool caret_first) {
  UseFont(1, 2);
  SetCol(0, 180, 255);
  Text(sideleft + 10, label_y, label);
  UseFont(1, 3);
  SetCol(255, 255, 0);
  OnlinePanel.subdot = Caret(750, 325, caret_first);
  if (App.intextedit == focus) {
    SetCol(100, 255, 100);
    OnlinePanel.subdot = Caret(500, 250, caret_first);
  }
  const int x = sideleft + 20, y = label_y + 30;
  const bool inside = Mousein(x, y, kFieldWidth, kFieldHeight) != 0;
  if (inside) {
    SetCol(100, 255, 255);
    if (HeldLeft()) {
      App.intextedit = focus;
      platform::In().FlushKeys();
    }
  }
  Text(x, y, shown + OnlinePanel.subdot);
  if (App.intextedit == focus) {
    value = Inputter(value);
    if (HeldLeft() && !inside) App.intextedit = kNoField;
  }
}

void MoveFocus() {
  auto& in = platform::In();
  if (App.intextedit != kNoField && in.KeyHit(vk::Return)) App.intextedit = kNoField;
  if (App.intextedit == kNameField && (in.KeyHit(vk::Down) || in.KeyHit(vk::Tab)))
    App.intextedit = kPassField;
  if (App.intextedit == kPassField && (in.KeyHit(vk::Up) || in.KeyHit(vk::Tab)))
    App.intextedit = kNameField;
}

void LoginForm(int sideleft) {
  auto& p = OnlinePanel;
  const int y0 = Display.JScrh - 542;
  HelpText(sideleft, y0);
  if (p.wrongpass == 1) {
    SetCol(255, 0, 0);
    p.error = "WRONG PASSWORD";
    if (App.RegPass.size() < kMinAccountLength) p.error = "PASSWORD TOO SHORT";
    if (App.RegName.size() < kMinAccountLength) p.error = "USERNAME TOO SHORT";
    Text(sideleft + 10, y0 + 300, p.error);
  }
  if (App.intextedit != p.wt) {
    p.wt = App.intextedit;
    PlaySFX(kSfxClick, 1, 1, 0);
  }
  TextField(sideleft, Display.JScrh - 150, "Username", kNameField, App.RegName, App.RegName, false);
  p.passshow = std::string(App.RegPass.size(), '*');
  TextField(sideleft, Display.JScrh - 90, "Password", kPassField, App.RegPass, p.passshow, true);

  UseFont(1, 2);
  SetCol(255, 180, 0);
  if (Mousein(sideleft + 50, Display.JScrh - 30, kFieldWidth, kFieldHeight)) {
    SetCol(0, 255, 255);
    if (HeldLeft()) LogIn();
  }
  Text(sideleft + 70, Display.JScrh - 30, "Login");
  MoveFocus();
}

// Refresh state 2: fetch the table, keep its records, upload the local best when it
// belongs there.
void FetchTable() {
  auto& p = OnlinePanel;
  auto& board = Scoreboard;
  PlaySFX(kSfxClick, 0.5f, 1, 0);
  const std::string reply = ServerGet(TableKey());
  if (TableMissing(reply)) {
    p.diduppybob += 1;
    if (board.ThisIsHigh) Upload(*board.ThisIsHigh);
  } else {
    const std::vector<Scores> table = ReadScoreTable(reply);
    for (const Scores& r : table) {
      board.AltScores.push_back(std::make_shared<Scores>(r));
      // The local best goes up when it is at least as high as a record of the table.
      if (p.diduppybob == 0 && board.ThisIsHigh && board.ThisIsHigh->Score >= r.Score) {
        p.diduppybob += 1;
        Upload(*board.ThisIsHigh);
      }
    }
    if (static_cast<int>(table.size()) < kTablePairs && p.diduppybob == 0 && board.ThisIsHigh) {
      p.diduppybob += 1;
      Upload(*board.ThisIsHigh);  // the table has room for it
    }
    SortScores(board.Highscores);
    SortScores(board.AltScores);
  }
  PlaySFX(kSfxClick, 1, 1, 0);
  p.GetThis = 3;
}

}  // namespace

void OnlineTab(int sideleft, int sidewide) {
  auto& p = OnlinePanel;
  if (p.loggedin == 1) LoggedInView(sideleft, sidewide);
  if (p.loggedin == 0) LoginForm(sideleft);
  if (p.GetThis == 2) FetchTable();
  if (p.GetThis == 3 && !platform::In().MouseDown(1)) {
    p.GetThis = 0;
    p.diduppybob = 0;
  }
}

void OnlineHousekeeping(int sideleft, int sidewide, int sidetab) {
  if (OnlinePanel.loggedin == 1)
    AltGraph(sideleft, sidewide, -(App.GameMode + 1), App.GameLevel, App.GameFlags, sidetab == 1);
  if (OnlinePanel.GetThis == 1) {
    const int mode = -(App.GameMode + 1);
    Scoreboard.AltScores.remove_if([&](const ScoreRef& r) {
      return r->GameMode == mode && r->Level == App.GameLevel && r->GameFlags == App.GameFlags;
    });
    OnlinePanel.GetThis = 2;
  }
}

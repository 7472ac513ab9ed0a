// The Online tab of the title screen. Every request blocks the frame it is made in; the
// network layer bounds each one to a few seconds.
#include "main/online_panel.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "functions/account.h"
#include "functions/assets.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "functions/input_map.h"
#include "functions/name_entry.h"
#include "functions/online_messages.h"
#include "functions/options_panel.h"
#include "functions/replay_files.h"
#include "functions/score_tables.h"
#include "functions/scores.h"
#include "functions/server_calls.h"
#include "functions/setup_file.h"
#include "functions/sound.h"
#include "functions/text.h"
#include "functions/timedate.h"
#include "game/difficulty.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "state/app.h"
#include "state/debug_log.h"

namespace {
OnlinePanelState Panel;
}  // namespace

const OnlinePanelState& OnlinePanel = Panel;

bool TextFieldHasKeyboard() {
  return Panel.intextedit != kNoField;
}

void FocusTextField(int field) {
  Panel.intextedit = field;
}

void ShowLoggedIn(const std::vector<std::string>& motd) {
  Panel.unreached.clear();
  Panel.loggedin = 1;
  Panel.wrongpass = 0;
  Panel.motds = 0;
  for (const std::string& line : motd) {
    if (Panel.motds + 1 >= static_cast<int>(std::size(Panel.MOTD))) break;
    Panel.MOTD[++Panel.motds] = line;
  }
}

void RequestRefresh() {
  if (Panel.GetThis == RefreshStep::kIdle) Panel.GetThis = RefreshStep::kRequested;
}

void ShowNotice(const std::string& text) {
  Panel.notice = text;
}

void ResetOnlinePanelState() {
  Panel = OnlinePanelState{};
}

namespace {

constexpr size_t kMinAccountLength = 4;
constexpr int kFieldWidth = 200, kFieldHeight = 30;
constexpr int kRefreshTop = 120;  // "Refresh Scores" where the window leaves room

bool HeldLeft() {
  return platform::In().MouseDown(platform::kMouseLeft) && !PanelHasMouse();
}

int TableKey() {
  return GameMode() + 100 * GameLevel + 1000 * GameFlags;
}

// What the player reads when the latest request got no whole answer (the debug log has
// the server and the reason).
std::string NoAnswer() {
  return LastServerCall().reached ? "no answer from the server" : "server not reached";
}

// The first line of a server's reply, at most 120 characters, each outside printable ASCII
// shown as "?": fit for one line of the panel or the log, whatever the server sent.
std::string OneLine(const std::string& reply) {
  std::string line;
  for (char c : reply.substr(0, reply.find('\n')).substr(0, 120))
    line += c >= ' ' && c <= '~' ? c : '?';
  return line;
}

// `line` cut with ".." to fit `width` in the current font.
std::string PanelLine(std::string line, int width) {
  auto& gfx = platform::Gfx();
  if (gfx.TextWidth(line) <= width) return line;
  while (!line.empty() && gfx.TextWidth(line + "..") > width) line.pop_back();
  return line + "..";
}

// `text` over at most two lines of `width`, broken between words; the second cut with "..".
std::vector<std::string> PanelLines(const std::string& text, int width) {
  auto& gfx = platform::Gfx();
  if (gfx.TextWidth(text) <= width) return {text};
  size_t cut = text.rfind(' ');
  while (cut != std::string::npos && cut > 0 && gfx.TextWidth(text.substr(0, cut)) > width)
    cut = text.rfind(' ', cut - 1);
  if (cut == std::string::npos || cut == 0) return {PanelLine(text, width)};
  return {text.substr(0, cut), PanelLine(text.substr(cut + 1), width)};
}

// Sends `r` with the replay of its game when it has one, for the server to verify; a server
// without the verified upload (an older one) gets the classic upload instead, and so does a
// record with no replay (one from before replays were kept).
std::string SendRecord(const Scores& r) {
  if (const std::optional<std::string> replay = ReplayOf(r)) {
    const std::string reply = ServerSendVerified(UploadMessage(r), *replay);
    if (!ServerLacksRequest()) return reply;
    Trace("The score server takes no verified upload: the classic upload instead");
  }
  return ServerSend(UploadMessage(r));
}

// Uploads `r`; true when the server acknowledged it. Otherwise the panel says why until the
// next refresh: the server's own reply when it refused the record.
bool Upload(const Scores& r) {
  const std::string reply = SendRecord(r);
  Trace("Score upload, server's reply: " + reply);
  if (ServerAcknowledged()) return true;
  if (!LastServerCall().failure.empty()) {
    ShowNotice("Upload failed: " + NoAnswer());
  } else {
    const std::string why =
        reply.empty() ? "HTTP " + std::to_string(LastServerCall().status) : OneLine(reply);
    ShowNotice("Upload refused: " + why);
    Debug("Score server " + ScoreServer() + " refused an upload: " + why);
  }
  return false;
}

void LogIn() {
  auto& p = Panel;
  const std::string reply = ServerSend2(LoginMessage());
  p.wrongpass = 1;
  p.GetThis = RefreshStep::kIdle;
  p.unreached = LastServerCall().failure.empty() ? "" : Upper(NoAnswer());
  const LoginReply login = ReadLoginReply(reply);
  if (login.ok) {
    ShowLoggedIn(login.lines);
    SetOnlineName(Account.RegName);
    RequestRefresh();
    Trace("Message of the day: " + login.motd);
  }
  Trace("Login, server's reply: " + reply);
}

// The heading, "Refresh Scores", a refused upload's notice and the message of the day, above
// the table's rows (`floor`). A small window loads the fonts large against the rows' room:
// there the heading and "Refresh Scores" shrink so the notice's line still fits, the notice
// takes a second line only where there is room, and the message keeps the lines that fit.
void LoggedInView(int sideleft, int sidewide, int top) {
  auto& g = platform::Gfx();
  const int centre = sideleft + sidewide / 2;
  const int floor = ScoreTables.rows_top > 0 ? ScoreTables.rows_top : Display.JScrh;
  UseFont(kFaceMain, kStep18);
  const int line = g.TextHeight("Ag");
  UseFont(kFaceMain, kStep32);
  const int refresh_h = g.TextHeight("Refresh Scores");
  UseFont(kFaceMain, kStep64);
  const int heading_h = g.TextHeight("Online");
  const float scale = heading_h + refresh_h <= 0
                          ? 1.0f
                          : std::clamp(static_cast<float>(floor - top - line) /
                                           static_cast<float>(heading_h + refresh_h),
                                       0.5f, 1.0f);
  SetCol(255, 255, 255);
  ScaledText(centre, top, "Online", scale, kAlignCentre, kAlignTop);
  const int below = top + ScaledHeight("Online", scale);
  // Where there is room, "Refresh Scores" keeps its place of the larger windows.
  const int refresh = scale < 1 ? below : std::max(kRefreshTop, below);
  UseFont(kFaceMain, kStep32);
  SetCol(255, 255, 255);
  const int click_h = std::max(ScaledHeight("Refresh Scores", scale), static_cast<int>(50 * scale));
  if (Mousein(sideleft, refresh, sidewide, click_h)) {
    SetCol(0, 255, 255);
    if (HeldLeft()) RequestRefresh();
  }
  ScaledText(centre, refresh, "Refresh Scores", scale, kAlignCentre, kAlignTop);
  const int first = refresh + ScaledHeight("Refresh Scores", scale);
  SetSize(1);
  UseFont(kFaceMain, kStep18);
  const auto fits = [&](int n) { return first + line * (n + 1) <= floor; };
  const int wide = sidewide - 20;
  int n = 0;
  SetCol(255, 110, 110);
  if (!Panel.notice.empty()) {
    const std::vector<std::string> lines =
        fits(1) ? PanelLines(Panel.notice, wide) : std::vector{PanelLine(Panel.notice, wide)};
    for (const std::string& part : lines) Text(sideleft + 10, first + line * n++, part);
  } else {
    ++n;  // the message of the day stays where it is when a notice comes and goes
  }
  SetCol(180, 180, 180);
  for (int m = 1; m <= Panel.motds && fits(n); ++m, ++n)
    if (!Panel.MOTD[m].empty())
      Text(sideleft + 10, first + line * n, PanelLine(Panel.MOTD[m], wide));
}

void HelpText(int sideleft, int y0) {
  UseFont(kFaceMain, kStep24);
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
// Returns the text as edited in this frame.
std::string TextField(int sideleft, int label_y, const char* label, TextFocus focus,
                      std::string value, const std::string& shown, bool caret_first) {
  UseFont(kFaceMain, kStep18);
  SetCol(0, 180, 255);
  Text(sideleft + 10, label_y, label);
  UseFont(kFaceMain, kStep24);
  SetCol(255, 255, 0);
  Panel.subdot = Caret(750, 325, caret_first);
  if (Panel.intextedit == focus) {
    SetCol(100, 255, 100);
    Panel.subdot = Caret(500, 250, caret_first);
  }
  const int x = sideleft + 20, y = label_y + 30;
  const bool inside = Mousein(x, y, kFieldWidth, kFieldHeight) != 0;
  if (inside) {
    SetCol(100, 255, 255);
    if (HeldLeft()) {
      FocusTextField(focus);
      platform::In().FlushKeys();
    }
  }
  Text(x, y, shown + Panel.subdot);
  if (Panel.intextedit == focus) {
    value = Inputter(value);
    if (HeldLeft() && !inside) FocusTextField(kNoField);
  }
  return value;
}

void MoveFocus() {
  auto& in = platform::In();
  int& focus = Panel.intextedit;
  if (focus != kNoField && in.KeyHit(vk::Return)) focus = kNoField;
  if (focus == kNameField && (in.KeyHit(vk::Down) || in.KeyHit(vk::Tab))) focus = kPassField;
  if (focus == kPassField && (in.KeyHit(vk::Up) || in.KeyHit(vk::Tab))) focus = kNameField;
}

void LoginForm(int sideleft) {
  auto& p = Panel;
  const int y0 = Display.JScrh - 542;
  HelpText(sideleft, y0);
  if (p.wrongpass == 1) {
    SetCol(255, 0, 0);
    p.error = p.unreached.empty() ? "WRONG PASSWORD" : p.unreached;
    if (Account.RegPass.size() < kMinAccountLength) p.error = "PASSWORD TOO SHORT";
    if (Account.RegName.size() < kMinAccountLength) p.error = "USERNAME TOO SHORT";
    Text(sideleft + 10, y0 + 300, p.error);
  }
  if (Panel.intextedit != p.wt) {
    p.wt = Panel.intextedit;
    PlaySFX(kSfxClick, 1, 1, 0);
  }
  SetRegName(TextField(sideleft, Display.JScrh - 150, "Username", kNameField, Account.RegName,
                       Account.RegName, false));
  p.passshow = std::string(Account.RegPass.size(), '*');
  SetRegPass(TextField(sideleft, Display.JScrh - 90, "Password", kPassField, Account.RegPass,
                       p.passshow, true));

  UseFont(kFaceMain, kStep18);
  SetCol(255, 180, 0);
  if (!platform::In().MouseDown(platform::kMouseLeft)) p.loginheld = 0;
  if (Mousein(sideleft + 50, Display.JScrh - 30, kFieldWidth, kFieldHeight)) {
    SetCol(0, 255, 255);
    if (HeldLeft() && p.loginheld == 0) {
      p.loginheld = 1;
      LogIn();
    }
  }
  Text(sideleft + 70, Display.JScrh - 30, "Login");
  MoveFocus();
}

// Whether the local best belongs in the fetched table: the table is missing, has room, or
// holds a record that the local best scores at least as much as.
bool BelongsOnline(const std::string& reply) {
  const ScoreRef& best = ScoreTables.ThisIsHigh;
  if (!best) return false;
  if (TableMissing(reply)) return true;
  const std::vector<Scores> table = ReadScoreTable(reply);
  if (static_cast<int>(table.size()) < kOnlineTableSize) return true;
  return std::any_of(table.begin(), table.end(),
                     [&](const Scores& r) { return best->Score >= r.Score; });
}

// A refresh's kFetch step: fetch the table, upload the local best when it belongs there, and
// keep the table's records. After an upload the server took, the table is fetched again, so
// the one shown holds it.
void FetchTable() {
  auto& p = Panel;
  PlaySFX(kSfxClick, 0.5f, 1, 0);
  p.notice.clear();
  std::string reply = ServerGet(TableKey());
  if (!LastServerCall().failure.empty()) {
    p.notice =
        "Refresh failed: " + NoAnswer();  // no upload either: it would only wait as long again
  } else if (BelongsOnline(reply)) {
    p.diduppybob += 1;
    if (Upload(*ScoreTables.ThisIsHigh)) {
      const std::string again = ServerGet(TableKey());
      if (LastServerCall().failure.empty()) reply = again;
    }
  }
  if (!TableMissing(reply)) AddOnlineRecords(ReadScoreTable(reply));
  PlaySFX(kSfxClick, 1, 1, 0);
  p.GetThis = RefreshStep::kWaitRelease;
}

}  // namespace

void OnlineTab(int sideleft, int sidewide, int top) {
  auto& p = Panel;
  if (p.loggedin == 1) LoggedInView(sideleft, sidewide, top);
  if (p.loggedin == 0) {
    UseFont(kFaceMain, kStep64);
    SetCol(255, 255, 255);
    Text(sideleft + sidewide / 2, top, "Online", kAlignCentre, kAlignTop);
    LoginForm(sideleft);
  }
  if (p.GetThis == RefreshStep::kFetch) FetchTable();
  if (p.GetThis == RefreshStep::kWaitRelease && !platform::In().MouseDown(platform::kMouseLeft)) {
    p.GetThis = RefreshStep::kIdle;
    p.diduppybob = 0;
  }
}

void OnlineHousekeeping(int sideleft, int sidewide, bool online_tab) {
  if (Panel.loggedin == 1)
    AltGraph(sideleft, sidewide, -(GameMode() + 1), GameLevel, GameFlags, online_tab);
  if (Panel.GetThis == RefreshStep::kRequested) {
    DropOnlineTable(-(GameMode() + 1), GameLevel, GameFlags);
    Panel.GetThis = RefreshStep::kFetch;
  }
}

// The Online tab of the title screen. Every request blocks the frame it is made in; the
// network layer bounds each one to a few seconds.
#include "main/online_panel.h"

#include <algorithm>
#include <iterator>
#include <optional>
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
#include "game/daily_date.h"
#include "game/daily_run.h"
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
  Panel.msgscroll = 0;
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
  Panel.msgscroll = 0;
}

void OnlineTabOpened() {
  if (Panel.loggedin == 0) FocusTextField(kNameField);
  // The digit that chose the tab was typed too: it is not the name's first character.
  platform::In().FlushKeys();
}

void OnlineTabClosed() {
  FocusTextField(kNoField);
  Panel.msgopen = 0;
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

// The online table the tab shows: the chosen difficulty's of the week, or today's of the
// daily run while Daily is chosen on the title.
struct OnlineTable {
  int day = 0;   // YYYYMMDD for the daily run's, 0 for a difficulty's
  int mode = 0;  // GameMode of its fetched records (negative)
  int level = 0;
};

OnlineTable ShownTable() {
  if (DailyChosen()) {
    const int day = DailyToday();
    return {day, kDailyOnlineMode, day};
  }
  return {0, -(GameMode() + 1), GameLevel};
}

int TableKey() {
  return GameMode() + 100 * GameLevel + 1000 * GameFlags;
}

// What the server's table request for `t` answers (its body), and whether it has no records
// to give: the week's table is missing when its page says so, the day's is a 404 when empty.
std::string FetchShown(const OnlineTable& t) {
  return t.day != 0 ? ServerGetDaily(t.day) : ServerGet(TableKey());
}

bool NoTable(const OnlineTable& t, const std::string& reply) {
  if (t.day != 0) return LastServerCall().status == 404;
  return TableMissing(reply);
}

// The records of a fetched table, each as the tab's table of `t` holds them: a day's table
// is the day's whatever its lines say.
std::vector<Scores> TableRecords(const OnlineTable& t, const std::string& reply) {
  std::vector<Scores> table = ReadScoreTable(reply);
  if (t.day != 0) {
    for (Scores& r : table) {
      r.GameMode = kDailyOnlineMode;
      r.Level = t.day;
    }
  }
  return table;
}

// The local record that a refresh of `t` uploads when it belongs there: the difficulty's
// best, or the best of the day's daily games.
ScoreRef LocalBest(const OnlineTable& t) {
  if (t.day != 0) return BestRecordOf(Scoreboard.Highscores, kDailyTableMode, t.day);
  return ScoreTables.ThisIsHigh;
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

// Says why an upload fell short until the next refresh: no whole answer, or the server's own
// reply when it refused the record.
void UploadFellShort(const std::string& reply) {
  if (!LastServerCall().failure.empty()) {
    ShowNotice("Upload failed: " + NoAnswer());
    return;
  }
  const std::string why =
      reply.empty() ? "HTTP " + std::to_string(LastServerCall().status) : OneLine(reply);
  ShowNotice("Upload refused: " + why);
  Debug("Score server " + ScoreServer() + " refused an upload: " + why);
}

// Uploads `r`; true when the server acknowledged it. Otherwise the panel says why.
bool Upload(const Scores& r) {
  const std::string reply = SendRecord(r);
  Trace("Score upload, server's reply: " + reply);
  if (ServerAcknowledged()) return true;
  UploadFellShort(reply);
  return false;
}

// Uploads the daily record `r` of `day` with its replay: the server plays every daily record
// before it ranks it, so one without a replay is not sent. True when the server acknowledged
// it; otherwise the panel says why.
bool UploadDaily(const Scores& r, int day) {
  const std::optional<std::string> replay = ReplayOf(r);
  if (!replay) {
    ShowNotice("Daily score not uploaded: its replay is missing");
    Debug("Daily score " + std::to_string(r.Score) + " of " + std::to_string(day) +
          " not uploaded: its replay is missing");
    return false;
  }
  const std::string reply = ServerSendDaily(day, UploadMessage(r), *replay);
  Trace("Daily score upload, server's reply: " + reply);
  if (ServerAcknowledged()) return true;
  if (ServerLacksRequest()) {
    ShowNotice(kNoDailyTables);
    Debug("Score server " + ScoreServer() + " keeps no daily tables (HTTP " +
          std::to_string(LastServerCall().status) + ")");
    return false;
  }
  UploadFellShort(reply);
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

// A line of the messages under "Refresh Scores", in its colour.
struct MessageLine {
  std::string text;
  int r, g, b;
};

// Who is logged in, a refused upload's notice and the message of the day, each wrapped to
// `wide` in the current font: every word of them is there to be read.
std::vector<MessageLine> MessageLines(int wide) {
  const auto measure = [](const std::string& t) { return platform::Gfx().TextWidth(t); };
  std::vector<MessageLine> out;
  const auto add = [&](const std::string& text, int r, int g, int b) {
    for (std::string& part : WrapText(text, wide, measure)) out.push_back({std::move(part), r, g, b});
  };
  const std::string& name = Account.OnlineName.empty() ? Account.RegName : Account.OnlineName;
  if (!name.empty()) add("Logged in as " + name, 100, 255, 100);
  if (!Panel.notice.empty()) add(Panel.notice, 255, 110, 110);
  for (int m = 1; m <= Panel.motds; ++m)
    if (!Panel.MOTD[m].empty()) add(Panel.MOTD[m], 180, 180, 180);
  return out;
}

// Where the heading's and "Refresh Scores"' texts go, shrunk where a small window loads the
// fonts large against the rows' room (`floor`), so that a line of messages still fits.
struct ViewTop {
  float scale;
  int refresh, first;  // the tops of "Refresh Scores" and of the first message line
};

ViewTop LayOutViewTop(int top, int floor) {
  auto& g = platform::Gfx();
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
  const int below = top + ScaledHeight("Online", scale);
  // Where there is room, "Refresh Scores" keeps its place of the larger windows.
  const int refresh = scale < 1 ? below : std::max(kRefreshTop, below);
  UseFont(kFaceMain, kStep32);
  return {scale, refresh, refresh + ScaledHeight("Refresh Scores", scale)};
}

constexpr int kPanelFoot = 15;  // the panel's texts end this far above the window's bottom

// The messages from `first`: all of them where they fit above `floor`; else the lines that
// fit and a last line that opens them in place of the table ("[M]" or a click), where Page
// Down and Page Up turn their pages.
void DrawMessages(int sideleft, int sidewide, int first, int floor) {
  auto& in = platform::In();
  UseFont(kFaceMain, kStep18);
  const int line = std::max(1, platform::Gfx().TextHeight("Ag"));
  const int wide = sidewide - 20;
  const std::vector<MessageLine> lines = MessageLines(wide);
  const int total = static_cast<int>(lines.size());
  const int room = std::max(1, (floor - first) / line);
  const bool fits = total <= room;
  if (fits && !Panel.msgopen) Panel.msgscroll = 0;
  const int shown = fits && !Panel.msgopen ? total : std::max(0, room - 1);
  const int last_page = std::max(0, total - shown);
  if (Panel.msgopen && shown > 0) {
    if (in.KeyHit(vk::PageDown) > 0) Panel.msgscroll += shown;
    if (in.KeyHit(vk::PageUp) > 0) Panel.msgscroll -= shown;
  }
  Panel.msgscroll = std::clamp(Panel.msgscroll, 0, last_page);
  for (int n = 0; n < shown && Panel.msgscroll + n < total; ++n) {
    const MessageLine& m = lines[static_cast<size_t>(Panel.msgscroll + n)];
    SetCol(m.r, m.g, m.b);
    Text(sideleft + 10, first + line * n, m.text);
  }
  if (fits && !Panel.msgopen) return;
  std::string hint;
  if (!Panel.msgopen) {
    hint = "[M] Read all " + std::to_string(total) + " lines";
  } else {
    hint = "[M] Back to the table";
    if (last_page > 0)
      hint += ", PgDn/PgUp: " + std::to_string(Panel.msgscroll + 1) + "-" +
              std::to_string(std::min(total, Panel.msgscroll + shown)) + " of " +
              std::to_string(total);
  }
  const int y = first + line * shown;
  const float scale = FitWidth(hint, wide);
  SetCol(255, 220, 120);
  const bool over = Mousein(sideleft + 10, y, wide, line) != 0;
  if (over) SetCol(0, 255, 255);
  ScaledText(sideleft + 10, y, hint, scale);
  SetSize(1);
  const bool click = over && HeldLeft() && Panel.msgheld == 0;
  if (!platform::In().MouseDown(platform::kMouseLeft)) Panel.msgheld = 0;
  if (click) Panel.msgheld = 1;
  if (in.KeyHit(vk::M) > 0 || click) {
    Panel.msgopen = !Panel.msgopen;
    Panel.msgscroll = 0;
    PlaySFX(kSfxClick, 1, 1, 0);
  }
}

// The heading, "Refresh Scores" and the messages, above the table's rows (`floor`), or
// with the messages opened, down to the panel's foot in place of the rows.
void LoggedInView(int sideleft, int sidewide, int top) {
  const int centre = sideleft + sidewide / 2;
  const int rows = ScoreTables.rows_top > 0 ? ScoreTables.rows_top : Display.JScrh;
  const int floor = Panel.msgopen ? Display.JScrh - kPanelFoot : rows;
  const ViewTop v = LayOutViewTop(top, rows);
  UseFont(kFaceMain, kStep64);
  SetCol(255, 255, 255);
  const OnlineTable t = ShownTable();
  const std::string heading = t.day != 0 ? "Daily " + DailyDateText(t.day) : "Online";
  ScaledText(centre, top, heading, FitWidth(heading, sidewide - 20, v.scale), kAlignCentre,
             kAlignTop);
  UseFont(kFaceMain, kStep32);
  SetCol(255, 255, 255);
  const int click_h =
      std::max(ScaledHeight("Refresh Scores", v.scale), static_cast<int>(50 * v.scale));
  if (Mousein(sideleft, v.refresh, sidewide, click_h)) {
    SetCol(0, 255, 255);
    if (HeldLeft()) RequestRefresh();
  }
  ScaledText(centre, v.refresh, "Refresh Scores", v.scale, kAlignCentre, kAlignTop);
  SetSize(1);
  DrawMessages(sideleft, sidewide, v.first, floor);
}

constexpr int kBoxPad = 4;   // between a box's edge and its text
constexpr int kFormGap = 8;  // between the form's boxes and the labels above them

// A box of the form: a dark inside and an edge in the current colour.
void DrawBox(const FormBox& b) {
  auto& g = platform::Gfx();
  int r = 0, gr = 0, bl = 0;
  g.GetColor(r, gr, bl);
  SetCol(0, 0, 0, 0.6f);
  const float x = static_cast<float>(b.x), y = static_cast<float>(b.y);
  const float w = static_cast<float>(b.w), h = static_cast<float>(b.h);
  g.DrawRect(x, y, w, h);
  SetCol(static_cast<float>(r), static_cast<float>(gr), static_cast<float>(bl), 1);
  g.DrawLine(x, y, x + w, y);
  g.DrawLine(x + w, y, x + w, y + h);
  g.DrawLine(x + w, y + h, x, y + h);
  g.DrawLine(x, y + h, x, y);
}

bool InBox(const FormBox& b) {
  return Mousein(b.x, b.y, b.w, b.h) != 0;
}

// The help lines end just above `bottom` and begin no higher than `roof`: in a small
// window, whose fonts are loaded large, they are drawn smaller to fit.
void HelpText(int sideleft, int roof, int bottom) {
  UseFont(kFaceMain, kStep24);
  const int h = std::max(1, platform::Gfx().TextHeight("Ag"));
  const int pitch = std::max(30, h);
  constexpr int kLastRow = 8;  // the rows 0 to 8, with a blank row between the groups
  const int tall = kLastRow * pitch + h;
  const float scale =
      std::clamp(static_cast<float>(bottom - roof) / static_cast<float>(tall), 0.1f, 1.0f);
  const float step = static_cast<float>(pitch) * scale;
  const int y0 = bottom - static_cast<int>(static_cast<float>(tall) * scale);
  struct Help {
    int row, indent, r, g, b;
    const char* text;
  };
  static const Help lines[] = {
      {0, 10, 255, 255, 255, "If you're new.."},       {1, 30, 255, 255, 255, "Use a new name,"},
      {2, 30, 255, 255, 255, "and you'll be registered."},
      {4, 10, 255, 255, 180, "If you're returning.."}, {5, 30, 255, 255, 180, "Simply log back in."},
      {7, 10, 180, 255, 255, "Use a password that's"}, {8, 30, 180, 255, 255, "easy to remember!!"},
  };
  for (const Help& l : lines) {
    SetCol(l.r, l.g, l.b);
    ScaledText(sideleft + l.indent, y0 + static_cast<int>(step * static_cast<float>(l.row)), l.text,
               scale);
  }
  SetSize(1);
}

// The caret blinks with the clock: "_" during the first `split` ms of every `period` when
// `shown_first`, else during the rest.
std::string Caret(int period, int split, bool shown_first) {
  return (MMillisecs() % period < split) == shown_first ? "_" : "";
}

// The end of `shown` that fits `wide` with the caret after it.
std::string FieldTail(const std::string& shown, int wide) {
  auto& g = platform::Gfx();
  size_t from = 0;
  while (from < shown.size() && g.TextWidth(shown.substr(from) + "_") > wide) ++from;
  return shown.substr(from);
}

// One text field of the form: label, box, hover, click to focus, the text with its caret
// inside the box, and its editing. Returns the text as edited in this frame.
std::string TextField(int sideleft, int label_y, const FormBox& box, const char* label,
                      TextFocus focus, std::string value, const std::string& shown,
                      bool caret_first) {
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
  const bool inside = InBox(box);
  if (inside) {
    SetCol(100, 255, 255);
    if (HeldLeft()) {
      FocusTextField(focus);
      platform::In().FlushKeys();
    }
  }
  DrawBox(box);
  Text(box.x + kBoxPad, box.y + box.h / 2, FieldTail(shown, box.w - 2 * kBoxPad) + Panel.subdot,
       kAlignLeft, kAlignMiddle);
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

// The form from the panel's foot up, each part by the measured height of its font: the
// Login button, the password and the user name with their labels, the error line, and the
// help lines in what is left below `roof`.
void LoginForm(int sideleft, int sidewide, int roof) {
  auto& p = Panel;
  auto& g = platform::Gfx();
  UseFont(kFaceMain, kStep18);
  const int label_h = g.TextHeight("Username");
  UseFont(kFaceMain, kStep24);
  const int text_h = g.TextHeight("Ag");
  const int field_h = std::max(kFieldHeight, text_h + 2 * kBoxPad);
  const int field_w = sidewide - 40;
  const int login_h = std::max(kFieldHeight, label_h + 2 * kBoxPad);
  p.login_box = {sideleft + 50, Display.JScrh - kPanelFoot - login_h, kFieldWidth, login_h};
  p.pass_box = {sideleft + 20, p.login_box.y - kFormGap - field_h, field_w, field_h};
  const int pass_label = p.pass_box.y - label_h - 2;
  p.name_box = {sideleft + 20, pass_label - kFormGap - field_h, field_w, field_h};
  const int name_label = p.name_box.y - label_h - 2;
  const int error_y = name_label - kFormGap - text_h;

  HelpText(sideleft, roof, error_y - kFormGap);
  UseFont(kFaceMain, kStep24);
  if (p.wrongpass == 1) {
    SetCol(255, 0, 0);
    p.error = p.unreached.empty() ? "WRONG PASSWORD" : p.unreached;
    if (Account.RegPass.size() < kMinAccountLength) p.error = "PASSWORD TOO SHORT";
    if (Account.RegName.size() < kMinAccountLength) p.error = "USERNAME TOO SHORT";
    ScaledText(sideleft + 10, error_y, p.error, FitWidth(p.error, sidewide - 20));
    SetSize(1);
  }
  if (Panel.intextedit != p.wt) {
    p.wt = Panel.intextedit;
    PlaySFX(kSfxClick, 1, 1, 0);
  }
  SetRegName(TextField(sideleft, name_label, p.name_box, "Username", kNameField, Account.RegName,
                       Account.RegName, false));
  p.passshow = std::string(Account.RegPass.size(), '*');
  SetRegPass(TextField(sideleft, pass_label, p.pass_box, "Password", kPassField, Account.RegPass,
                       p.passshow, true));

  UseFont(kFaceMain, kStep18);
  SetCol(255, 180, 0);
  if (!platform::In().MouseDown(platform::kMouseLeft)) p.loginheld = 0;
  if (InBox(p.login_box)) {
    SetCol(0, 255, 255);
    if (HeldLeft() && p.loginheld == 0) {
      p.loginheld = 1;
      LogIn();
    }
  }
  DrawBox(p.login_box);
  Text(p.login_box.x + p.login_box.w / 2, p.login_box.y + p.login_box.h / 2, "Login",
       kAlignCentre, kAlignMiddle);
  MoveFocus();
}

// Whether `best` belongs in the fetched table `table`: the table is missing (`missing`), has
// room, or holds a record that `best` scores at least as much as.
bool BelongsOnline(const ScoreRef& best, bool missing, const std::vector<Scores>& table) {
  if (!best) return false;
  if (missing) return true;
  if (static_cast<int>(table.size()) < kOnlineTableSize) return true;
  return std::any_of(table.begin(), table.end(),
                     [&](const Scores& r) { return best->Score >= r.Score; });
}

// A refresh's kFetch step: fetch the shown table, upload the local best when it belongs
// there, and keep the table's records. After an upload the server took, the table is
// fetched again, so the one shown holds it.
void FetchTable() {
  auto& p = Panel;
  PlaySFX(kSfxClick, 0.5f, 1, 0);
  p.notice.clear();
  const OnlineTable t = ShownTable();
  std::string reply = FetchShown(t);
  bool missing = NoTable(t, reply);
  if (!LastServerCall().failure.empty()) {
    p.notice =
        "Refresh failed: " + NoAnswer();  // no upload either: it would only wait as long again
  } else if (const ScoreRef best = LocalBest(t);
             BelongsOnline(best, missing, TableRecords(t, reply))) {
    p.diduppybob += 1;
    if (t.day != 0 ? UploadDaily(*best, t.day) : Upload(*best)) {
      const std::string again = FetchShown(t);
      if (LastServerCall().failure.empty()) {
        reply = again;
        missing = NoTable(t, reply);
      }
    }
  }
  if (!missing) AddOnlineRecords(TableRecords(t, reply));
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
    LoginForm(sideleft, sidewide, top + platform::Gfx().TextHeight("Online") + kFormGap);
  }
  if (p.GetThis == RefreshStep::kFetch) FetchTable();
  if (p.GetThis == RefreshStep::kWaitRelease && !platform::In().MouseDown(platform::kMouseLeft)) {
    p.GetThis = RefreshStep::kIdle;
    p.diduppybob = 0;
  }
}

void OnlineHousekeeping(int sideleft, int sidewide, bool online_tab) {
  const OnlineTable t = ShownTable();
  if (Panel.loggedin == 1)
    AltGraph(sideleft, sidewide, t.mode, t.level, GameFlags, online_tab && !Panel.msgopen);
  if (Panel.GetThis == RefreshStep::kRequested) {
    DropOnlineTable(t.mode, t.level, GameFlags);
    Panel.GetThis = RefreshStep::kFetch;
  }
}

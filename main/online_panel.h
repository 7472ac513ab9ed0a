// The title screen's Online tab: the login form, the message of the day, the refresh of the
// server's score table and the upload of the local best. While Daily is chosen on the title
// the table is today's of the daily run, and the upload the day's best daily game.
#pragma once
#include <string>
#include <vector>

// What the tab says when the server answers the daily upload with 404 or 405: a server older
// than the daily run's tables.
inline constexpr char kNoDailyTables[] = "This server keeps no daily tables";

// Where a refresh of the online table is: none under way, requested (the table's stale
// records are dropped next), to be fetched, and fetched, waiting for the button to go up.
enum class RefreshStep { kIdle, kRequested, kFetch, kWaitRelease };

// A box of the login form in virtual units; all 0 before the form was first drawn.
struct FormBox {
  int x = 0, y = 0, w = 0, h = 0;
};

struct OnlinePanelState {
  int loggedin = 0;       // 1 after a successful login, for the rest of the run
  int wrongpass = 0;      // the last login attempt failed: the error line shows
  RefreshStep GetThis = RefreshStep::kIdle;
  int diduppybob = 0;     // uploads made during the current refresh
  int wt = 0;             // the focus of the previous frame, for the focus click
  int loginheld = 0;      // 1 from a login until the button goes up: one click, one login
  std::string unreached;  // why the last login failed when the server did not answer it
  std::string notice;     // a refused upload or a failed fetch, shown until the next refresh
  std::string error;
  std::string subdot;    // the caret after a field's text
  std::string passshow;  // the password as stars
  int intextedit = 0;    // the text field with the keyboard (TextFocus)
  std::string MOTD[20];  // the message of the day, lines 1 to motds, from the last login
  int motds = 0;
  int msgscroll = 0;     // the first message line shown when they do not all fit
  int msgopen = 0;       // 1: the messages are read in place of the table
  int msgheld = 0;       // 1 from a click on the messages' last line until the button is up
  // Where the form's fields and its Login button were drawn last.
  FormBox name_box, pass_box, login_box;
};

// Read-only: the calls below are the only way to change it.
extern const OnlinePanelState& OnlinePanel;

// The text fields of the login form.
enum TextFocus : int { kNoField = 0, kNameField = 1, kPassField = 2 };

// A text field of the login form has the keyboard: the title's keys are the field's.
bool TextFieldHasKeyboard();
// Gives the keyboard to `field` (TextFocus; kNoField takes it away), as a click on it does.
void FocusTextField(int field);
// The Online tab was chosen: a logged-out player's typing goes into the user name field.
void OnlineTabOpened();
// Another tab was chosen: the form's fields give the keyboard back, and opened messages
// give the table its place again.
void OnlineTabClosed();
// The tab as after a successful login: the table's view in place of the form, with `motd`
// as the message of the day (at most 19 lines taken).
void ShowLoggedIn(const std::vector<std::string>& motd);
// "Refresh Scores" clicked: the table is fetched in the coming frames, unless a refresh is
// under way.
void RequestRefresh();
// `text` under "Refresh Scores" with the message of the day, until the next refresh.
void ShowNotice(const std::string& text);
// Logged out, nothing typed or fetched, as in a fresh process.
void ResetOnlinePanelState();

// The Online tab, once per frame while it is shown, its heading's top at `top`.
void OnlineTab(int sideleft, int sidewide, int top);

// What runs every frame whatever the tab, after the tab content: the online table while
// logged in (drawn when `online_tab`: the Online tab shows), and a requested refresh
// dropping the stale records of the table about to be fetched.
void OnlineHousekeeping(int sideleft, int sidewide, bool online_tab);

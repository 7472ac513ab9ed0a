// The title screen's Online tab: the login form, the message of the day, the refresh of the
// server's score table and the upload of the local best.
#pragma once
#include <string>

// Written only by main/online_panel.cpp (reset by main/reset.cpp).
struct OnlinePanelState {
  int loggedin = 0;       // 1 after a successful login, for the rest of the run
  int wrongpass = 0;      // the last login attempt failed: the error line shows
  int GetThis = 0;        // refresh: 0 idle, 1 requested, 2 fetch, 3 wait for the button to go up
  int diduppybob = 0;     // uploads made during the current refresh
  int wt = 0;             // the focus of the previous frame, for the focus click
  int loginheld = 0;      // 1 from a login until the button goes up: one click, one login
  std::string unreached;  // why the last login failed when the server did not answer it
  std::string notice;     // a refused upload or a failed fetch, shown until the next refresh
  std::string error;
  std::string subdot;    // the caret after a field's text
  std::string passshow;  // the password as stars
  int intextedit = 0;    // the text field with the keyboard: 0 none, 1 name, 2 password
  std::string MOTD[20];  // the message of the day, lines 1 to motds, from the last login
  int motds = 0;
};

extern OnlinePanelState OnlinePanel;

// A text field of the login form has the keyboard: the title's keys are the field's.
bool TextFieldHasKeyboard();

// The Online tab, once per frame while it is shown, its heading's top at `top`.
void OnlineTab(int sideleft, int sidewide, int top);

// What runs every frame whatever the tab, after the tab content: the online table while
// logged in (drawn when `shown`, the Online tab being the one shown), and a requested
// refresh dropping the stale records of the table about to be fetched.
void OnlineHousekeeping(int sideleft, int sidewide, bool shown);

// Name entry: the "Enter Your Name" screen after a game, and the one-frame editing step of
// a single-line text field.
//
// Characters the score file can't hold are refused as they are typed: "|", anything above
// code 255, and a character that would complete the best-list marker. Control characters
// are ignored.
#pragma once
#include <string>
#include <vector>

// The longest name: as many of the font's widest letters as the ranked rows show in full
// at 640x480 beside a seven-digit score, and within the score server's 20 characters.
inline constexpr int kMaxNameLength = 18;

// Whether `code` may be appended to `text` by typing.
bool CanType(const std::string& text, int code);

// Takes at most one typed character and one Backspace; returns the edited text. Call once
// per frame while the field has the keyboard.
std::string Inputter(const std::string& ftxt);

// Lets the player edit MyName until Enter, Escape or the left mouse button (none of them
// cancels), with the lines of `about` (the game's score and its place) under it. The name
// starts selected: the first letter typed, or Backspace, replaces it, and Enter at once keeps
// it. A logged-in player's MyName that is still the default starts as the account's name.
// Names are kept to kMaxNameLength characters. Returns 0.
int GetPlayerName(const std::vector<std::string>& about = {});

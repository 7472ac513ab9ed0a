// The About text of the title screen: the instructions, with a drawn picture of the tiles,
// then the credits; and the guided first level, offered on a first start and from About.
#pragma once
#include <string>

// Stores the About lines as Credit(1) to Credit(credits() - 1); credits() is an empty line.
void StoreCredits();
// The About line n (1 to credits()); empty before StoreCredits.
const std::string& Credit(int n);
int credits();
// No About text, as before StoreCredits.
void ResetCredits();

// The About lines and the picture from `top`, within `wide` of `left` and above `bottom`;
// where the window's font is too large for that they are drawn smaller (empty lines take
// half a line), and each line no wider than the room.
void DrawAbout(int left, int wide, int top, int bottom);

// At start-up, after the setup file is read: a start that never offered the guided level
// offers it on this run's title, and the setup file then says so.
void OfferGuideOnFirstStart();
// True while this run's title offers the guided level.
bool GuideOnOffer();
// A game started from the title: the offer has been turned down.
void WithdrawGuideOffer();
// The offer, under the title's difficulty choice; nothing once it is no longer on offer.
void DrawGuideOffer(int sidewide, int slide);
// The title's rows of choices (the three difficulties, then the daily run): the first one's
// top below the window's middle and their spacing. The guide offer stands below the last.
inline constexpr int kTitleRowsTop = 160;
inline constexpr int kTitleRowGap = 50;
inline constexpr int kTitleRows = 4;
// G on the title plays the guided level; true when it was played. On the title's first frame
// after start-up or a game (`fresh`), G presses counted elsewhere are dropped.
bool GuideFromTitle(bool fresh);

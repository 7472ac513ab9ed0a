// The title screen: backdrop (main/backdrop.cpp), side panel with tabs, hints, start prompt,
// difficulty choice and logo. A start control plays a game; Escape closes the program.
#include "main/frontend.h"

#include <algorithm>
#include <string>

#include "functions/assets.h"
#include "functions/comments.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "functions/frame.h"
#include "functions/input_map.h"
#include "functions/options_panel.h"
#include "functions/pad_menu.h"
#include "functions/replay_files.h"
#include "functions/score_tables.h"
#include "functions/scores.h"
#include "functions/server_calls.h"
#include "functions/setup_file.h"
#include "functions/sound.h"
#include "functions/timedate.h"
#include "game/daily_date.h"
#include "game/daily_run.h"
#include "game/difficulty.h"
#include "game/play.h"
#include "game/replay.h"
#include "game/songs.h"
#include "main/about.h"
#include "main/backdrop.h"
#include "main/online_panel.h"
#include "main/shell.h"
#include "music/sequencer.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "state/app.h"
#include "state/settings.h"

namespace {

// The side panel's tabs, left to right.
enum class TitleTab { kHiscore, kOnline, kAbout };
constexpr int kTitleTabs = 3;

// Loop state of the title screen.
struct TitleState {
  TitleTab sidetab = TitleTab::kHiscore;
  int menuin = 0;   // slide-in counter, 0 to 32
  int mudown = 0;   // a tab or difficulty was chosen and is still held
  int inny = 0;     // a start control was held at the end of the previous frame
  int outty = 0;    // wait until no start control is held
  int k1down = 0;   // ignore Escape until it has been up once
  int endofall = 0;
};

bool AnyStartControl() {
  static const int slots[] = {kSlotAction, kSlotButton2, kSlotButton3, kSlotButton4,
                              kSlotUp,     kSlotDown,    kSlotLeft,    kSlotRight};
  for (int p = 1; p <= AvailablePlayers; ++p)
    for (int slot : slots)
      if (PlayKey(slot, p)) return true;
  return false;
}

void DrawTabs(const TitleState& t, int sideleft, int sidewide) {
  UseFont(kFaceMain, kStep18);
  auto label = [&](TitleTab tab, float at, const char* text) {
    if (t.sidetab == tab)
      SetCol(255, 255, 255, 1);
    else
      SetCol(0, 0, 0, 1);
    Text(static_cast<int>(sideleft + sidewide * at), 23, text, kAlignCentre, kAlignMiddle);
  };
  label(TitleTab::kHiscore, 0.2f, "1.Hiscore");
  if (CanOnline()) label(TitleTab::kOnline, 0.5f, "2.Online");
  label(TitleTab::kAbout, 0.8f, "3.About");
}

// Shows `tab`; the Online tab's form takes the keyboard while it is shown.
void ShowTab(TitleState& t, TitleTab tab) {
  if (tab != TitleTab::kOnline) OnlineTabClosed();
  if (tab == TitleTab::kOnline && t.sidetab != TitleTab::kOnline) OnlineTabOpened();
  t.sidetab = tab;
}

// The digits are typed into a focused field of the login form; F1 to F3 and the clicks
// choose a tab all the same.
void ChooseTab(TitleState& t, int sideleft, int sidewide) {
  if (t.mudown != 0) return;
  auto& in = platform::In();
  const bool digits = !TextFieldHasKeyboard();
  const bool click = in.MouseDown(platform::kMouseLeft) && !PanelHasMouse();
  const int w = static_cast<int>(sidewide * 0.3f);
  auto choose = [&](TitleTab tab) {
    ShowTab(t, tab);
    PlaySFX(kSfxChime, 2, 1, 0);
    t.mudown = 1;
  };
  if ((digits && in.KeyDown(vk::Digit1)) || in.KeyDown(vk::F1) ||
      (click && Mousein(sideleft, 5, w, 50)))
    choose(TitleTab::kHiscore);
  if (CanOnline() &&
      ((digits && in.KeyDown(vk::Digit2)) || in.KeyDown(vk::F2) ||
       (click && Mousein(static_cast<int>(sideleft + sidewide * 0.33f), 5, w, 50))))
    choose(TitleTab::kOnline);
  if ((digits && in.KeyDown(vk::Digit3)) || in.KeyDown(vk::F3) ||
      (click && Mousein(static_cast<int>(sideleft + sidewide * 0.66f), 5, w, 50)))
    choose(TitleTab::kAbout);
}

// The panel's texts keep this far from its edges.
constexpr int kPanelPad = 10;
constexpr int kHeadingTop = 50;

// The title's choices: the three difficulties, then the daily run.
constexpr int kDailyEntry = kDifficulties;
constexpr int kTitleEntries = kTitleRows;
static_assert(kTitleEntries == kDifficulties + 1);

int TitleEntry() { return DailyChosen() ? kDailyEntry : GameMode(); }

void SetTitleEntry(int entry) {
  SetDailyChosen(entry == kDailyEntry);
  if (entry != kDailyEntry) SetGameMode(entry);
}

// What the Hiscore tab's table is: the chosen difficulty's, or today's daily run's.
std::string TableName() {
  return DailyChosen() ? "Daily " + DailyDateText(DailyToday()) : ModeName(GameMode());
}

// The tab's heading; returns its bottom.
int Heading(int centre, const char* text) {
  SetCol(255, 255, 255);
  UseFont(kFaceMain, kStep64);
  Text(centre, kHeadingTop, text, kAlignCentre, kAlignTop);
  return kHeadingTop + platform::Gfx().TextHeight(text);
}

// Where the Hiscore tab's table may begin: below the heading and the line naming the table.
int HiscoreRoof() {
  auto& g = platform::Gfx();
  UseFont(kFaceMain, kStep64);
  const int heading = g.TextHeight("Hiscores");
  UseFont(kFaceMain, kStep18);
  return kHeadingTop + heading + g.TextHeight("Easy") + kPanelPad;
}

void DrawHiscoreTab(int sideleft, int sidewide) {
  const int centre = sideleft + sidewide / 2;
  const int wide = sidewide - 2 * kPanelPad;
  const int below = Heading(centre, "Hiscores");
  UseFont(kFaceMain, kStep18);
  SetCol(255, 220, 160);
  const std::string which = TableName() + " table";
  ScaledText(centre, below, which, FitWidth(which, wide), kAlignCentre, kAlignTop);
  if (ScoreTables.HighTable[1]) return;
  // An empty table says so, in the middle of the room its rows would take.
  SetCol(255, 255, 255);
  const std::string none = "No scores yet on " + TableName();
  const int middle = (HiscoreRoof() + Display.JScrh - 160) / 2;
  UseFont(kFaceMain, kStep18);
  ScaledText(centre, middle, none, FitWidth(none, wide), kAlignCentre, kAlignMiddle);
  const std::string play = "Finish a game to enter the table";
  ScaledText(centre, middle + platform::Gfx().TextHeight(none), play, FitWidth(play, wide),
             kAlignCentre, kAlignMiddle);
  SetSize(1);
}

void DrawTabContent(const TitleState& t, int sideleft, int sidewide) {
  const int centre = sideleft + sidewide / 2;
  if (t.sidetab == TitleTab::kHiscore) {
    SetAim(1, 0, 0.2f);
    DrawHiscoreTab(sideleft, sidewide);
  } else if (t.sidetab == TitleTab::kOnline) {
    SetAim(0, 1, 0.2f);
    OnlineTab(sideleft, sidewide, kHeadingTop);
  }
  OnlineHousekeeping(sideleft, sidewide, t.sidetab == TitleTab::kOnline);
  if (t.sidetab == TitleTab::kAbout) {
    const int below = Heading(centre, "About");
    SetAim(0, 0.2f, 1);
    SetCol(255, 255, 255);
    DrawAbout(sideleft + kPanelPad, sidewide - 2 * kPanelPad, std::max(115, below),
              Display.JScrh - 5 - kPanelPad);
  }
}

// Each line below the one before, by the measured height of the window's font.
void DrawHints() {
  ResetDraw();
  auto& g = platform::Gfx();
  const bool small = Display.MyScrw < 900;
  SetCol(255, 255, 255);
  UseFont(kFaceSub, small ? kStep32 : kStep24);
  // The hint blinks while the requested width is still the default.
  if (Settings.Options[kOptWidth] == 800 && MMillisecs() % 800 < 400) SetCol(255, 255, 0);
  const std::string hint = "Hit [Tab] for settings";
  Text(4, 4, hint);
  int y = std::max(35, 4 + g.TextHeight(hint));
  SetCol(180, 255, 180);
  UseFont(kFaceSub, small ? kStep24 : kStep18);
  for (const char* text : {"Redefine Controls", "Audio Options", "and Hi-Def gaming!"}) {
    Text(4, y, text);
    y += std::max(20, g.TextHeight(text));
  }
}

void StartGame(TitleState& t, bool move_pointer) {
  WithdrawGuideOffer();
  PlaySFX(kSfxChime, 1.5f, 1, 0);
  StopMusicVoice(1);  // the other voices play on
  if (move_pointer)
    platform::In().MoveMouse(static_cast<float>(Display.JScrw), static_cast<float>(Display.JScrh));
  EnterGame(MMillisecs());
  PlayGame();
  LeaveGame();
  t.k1down = 1;
  t.outty = 1;
  t.menuin = 0;
  ResetTableScroll();
}

// Plays a record's replay through the play loop; Escape in it comes back here (and must be
// let go before it can close the program).
void Watch(TitleState& t, const Scores& record) {
  const auto bytes = ReplayOf(record);
  const ReadReplay read = bytes ? DecodeReplay(*bytes) : ReadReplay{{}, "its file cannot be read"};
  if (!read.ok()) {
    AddComment("This replay cannot be watched: " + read.error, 1);
    return;
  }
  PlaySFX(kSfxChime, 1.5f, 1, 0);
  StopMusicVoice(1);
  WatchReplay(read.replay);
  t.k1down = 1;
  t.outty = 1;
  t.mudown = 1;
  t.menuin = 0;
}

// On the Hiscore tab: Page Up and Page Down hold a row (as a click does), and W or a click on
// the "Watch Replay" line of the held or hovered record's box plays its replay.
void ChooseReplay(TitleState& t) {
  auto& in = platform::In();
  const bool w = in.KeyHit(vk::W) > 0;
  const int step = (in.KeyHit(vk::PageDown) > 0 ? 1 : 0) - (in.KeyHit(vk::PageUp) > 0 ? 1 : 0);
  if (t.sidetab != TitleTab::kHiscore || PanelInSight() || TextFieldHasKeyboard()) return;
  if (step != 0) StepHeldRow(step);
  const ScoreRef record = ScoreTables.watchable;
  if (!record) return;
  const ScoreTableState& s = ScoreTables;
  const bool click = t.mudown == 0 && in.MouseDown(platform::kMouseLeft) && !PanelHasMouse() &&
                     Mousein(s.watch_x, s.watch_y, s.watch_w, s.watch_h);
  if (w || click) Watch(t, *record);
}

bool MayStart(const TitleState& t) {
  return t.inny == 1 && t.outty == 0 && !PanelInSight() && !TextFieldHasKeyboard();
}

void StartPrompt(TitleState& t, int sidewide, int slide) {
  const int x = (Display.JScrw - sidewide) / 2;
  const int y = Display.JScrh / 2 + slide;
  auto& g = platform::Gfx();
  if (MouseInput == 0) {
    SetCol(255, 255, 255);
    g.SetImageFont(Assets.Font[kFontSub32]);
    Text(x, y, "Press Start (" + KeyName(Settings.KeyV[kSlotAction]) + ") To Begin", kAlignCentre,
         kAlignMiddle);
    if (MayStart(t)) StartGame(t, true);
    t.inny = AnyStartControl() ? 1 : 0;
    // A start control pressed on the panel (a new binding, say) starts nothing when the
    // panel goes: it has to be let go first.
    if (PanelInSight() && t.inny == 1) t.outty = 1;
  } else {
    SetCol(255, 150, 150);
    if (Mousein(x - 200, y - 40, 400, 80)) {
      SetCol(255, 255, 255);
      if (MayStart(t)) StartGame(t, false);
    }
    g.SetImageFont(Assets.Font[kFontSub32]);
    Text(x, y, "Click Here to Start", kAlignCentre, kAlignMiddle);
    t.inny = platform::In().MouseDown(platform::kMouseLeft) ? 1 : 0;
  }
  if (t.inny == 0) t.outty = 0;
}

// The daily entry's name and, after it, the day it plays (UTC).
void DailyEntryText(int x, int y, bool small) {
  Text(x, y, "Daily");
  const int right = x + platform::Gfx().TextWidth("Daily ");
  UseFont(kFaceSub, small ? kStep24 : kStep18);
  Text(right, y + (small ? 12 : 18), DailyDateText(DailyToday()));
}

void ChooseDifficulty(TitleState& t, int sidewide, int slide) {
  // A step smaller in small windows, whose fonts are loaded larger: the rows are kTitleRowGap
  // apart.
  const bool small = Display.MyScrw < 900;
  for (int entry = 0; entry < kTitleEntries; ++entry) {
    UseFont(kFaceSub, small ? kStep40 : kStep52);
    SetCol(255, 255, 255, TitleEntry() == entry ? 1.0f : 0.5f);
    const int x = (Display.JScrw - sidewide) / 2 - 100;
    const int y = Display.JScrh / 2 + kTitleRowsTop + kTitleRowGap * entry - slide;
    if (entry == kDailyEntry)
      DailyEntryText(x, y, small);
    else
      Text(x, y, ModeName(entry));
    if (Mousein(x, y, 200, 40) && platform::In().MouseDown(platform::kMouseLeft) &&
        !PanelHasMouse() && t.mudown == 0) {
      SetTitleEntry(entry);
      PlaySFX(kSfxChime, 1, 1, 0);
      t.mudown = 1;
    }
  }
  // The arrows also step the panel's resolution list.
  if (t.outty != 0 || TextFieldHasKeyboard() || PanelInSight()) return;
  if (PlayKey(kSlotUp, 1) || PlayKey(kSlotUp, 2)) {
    t.outty = 1;
    PlaySFX(kSfxChime, 0.95f, 1, 0);
    SetTitleEntry((TitleEntry() + kTitleEntries - 1) % kTitleEntries);
  }
  if (PlayKey(kSlotDown, 1) || PlayKey(kSlotDown, 2)) {
    t.outty = 1;
    PlaySFX(kSfxChime, 1.05f, 1, 0);
    SetTitleEntry((TitleEntry() + 1) % kTitleEntries);
  }
}

// A pad alone: up and down step the difficulty, left and right the tabs, the south button
// or Start begins a game and the east button leaves, as Escape does.
void PadOnTitle(TitleState& t) {
  if (PanelInSight()) return;
  // Left and right leave the login form's fields too, which a pad cannot type into.
  const int turn = (PadPressed(PadMenu::kRight) ? 1 : 0) - (PadPressed(PadMenu::kLeft) ? 1 : 0);
  if (turn != 0) {
    int tab = static_cast<int>(t.sidetab);
    do {
      tab = (tab + turn + kTitleTabs) % kTitleTabs;
    } while (tab == static_cast<int>(TitleTab::kOnline) && !CanOnline());
    ShowTab(t, static_cast<TitleTab>(tab));
    PlaySFX(kSfxChime, 2, 1, 0);
  }
  if (TextFieldHasKeyboard()) return;
  const int step = (PadPressed(PadMenu::kDown) ? 1 : 0) - (PadPressed(PadMenu::kUp) ? 1 : 0);
  if (step != 0 && t.outty == 0) {
    SetTitleEntry((TitleEntry() + step + kTitleEntries) % kTitleEntries);
    PlaySFX(kSfxChime, step < 0 ? 0.95f : 1.05f, 1, 0);
  }
  if (PadPressed(PadMenu::kBack)) t.endofall = 1;
  if (PadPressed(PadMenu::kPick) || PadPressed(PadMenu::kStart)) StartGame(t, true);
}

bool TabKeysUp() {
  auto& in = platform::In();
  for (int code : {vk::Digit1, vk::Digit2, vk::Digit3, vk::F1, vk::F2, vk::F3})
    if (in.KeyDown(code)) return false;
  return !in.MouseDown(platform::kMouseLeft);
}

}  // namespace

void FrontEnd() {
  TitleState t;
  auto& g = platform::Gfx();
  while (t.endofall == 0) {
    CLS3d(1);
    CleanAccount();

    // The title slides in at start-up and after each game, and its song starts with it.
    if (t.menuin == 0) PlayTitleSong();
    if (t.menuin < 32) ++t.menuin;
    const int slide = 800 - 25 * t.menuin;
    const int sidewide = Display.MyScrw < 900 ? 415 : 335;
    const int sideleft = Display.JScrw - (sidewide + 5) + slide;

    // Once the panel stands still its boxes are part of the backdrop picture.
    const PanelBox still = slide == 0 ? PanelBox{sideleft, sidewide} : PanelBox{};
    DrawBackdrop(still);
    if (still.wide == 0) {
      SetCol(0, 0, 0, 0.5f);
      g.DrawRect(static_cast<float>(sideleft), 5, static_cast<float>(sidewide),
                 static_cast<float>(Display.JScrh - 10));
      SetCol(255, 255, 255, 0.3f);
      g.DrawRect(static_cast<float>(sideleft), 5, static_cast<float>(sidewide), 35);
    }

    DrawTabs(t, sideleft, sidewide);
    ChooseTab(t, sideleft, sidewide);

    SetCol(255, 255, 255);
    SetTableRoof(HiscoreRoof());
    const bool hiscore = t.sidetab == TitleTab::kHiscore;
    if (DailyChosen())
      Graph(sideleft, sidewide, kDailyTableMode, DailyToday(), GameFlags, hiscore);
    else
      Graph(sideleft, sidewide, GameMode(), GameLevel, GameFlags, hiscore);

    DrawTabContent(t, sideleft, sidewide);
    ChooseReplay(t);
    DrawHints();
    StartPrompt(t, sidewide, slide);
    ChooseDifficulty(t, sidewide, slide);
    DrawGuideOffer(sidewide, slide);
    PadOnTitle(t);
    if (GuideFromTitle(t.menuin == 1)) {
      // As after a game: the keys still held from it start nothing here.
      t.k1down = 1;
      t.outty = 1;
      t.mudown = 1;
      t.menuin = 0;
    }
    if (TabKeysUp()) t.mudown = 0;

    SetCol(255, 255, 255);
    g.DrawImage(Assets.gamelogo, static_cast<float>((Display.JScrw - sidewide) / 2),
                static_cast<float>(Display.JScrh / 2 - g.ImageHeight(Assets.gamelogo) / 2 + slide),
                0);

    fps(Pointer::kShown);

    const bool escape = platform::In().KeyDown(vk::Escape);
    // Escape in a field of the login form leaves the field, not the program.
    if (escape && TextFieldHasKeyboard()) {
      FocusTextField(kNoField);
      t.k1down = 1;
    }
    if (!escape) t.k1down = 0;
    if (t.k1down == 0 && escape) t.endofall = 1;
  }
  Finish();
}

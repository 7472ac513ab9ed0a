// Name entry: editing MyName on its own screen, and the text-field step the online form uses.
#include "functions/name_entry.h"

#include <string_view>

#include "functions/account.h"
#include "functions/assets.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "functions/frame.h"
#include "functions/hooks.h"
#include "functions/options_panel.h"
#include "functions/pad_menu.h"
#include "functions/score_keys.h"
#include "functions/timedate.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "state/random.h"

namespace {

// Waits until Escape, Enter and the left button are all up, so the key that ended one
// screen doesn't act on the next. A close request ends the wait: the frame hook acts on it.
void WaitForRelease() {
  auto& in = platform::In();
  while ((in.KeyDown(vk::Escape) || in.KeyDown(vk::Return) || in.MouseDown(platform::kMouseLeft)) &&
         !in.AppTerminate()) {
    platform::Sys().Delay(1);
  }
}

// The letters a pad steps through at the end of the name.
constexpr std::string_view kPadLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ";

// A name made with a pad: up and down step the last letter through kPadLetters, right adds
// a letter, left and the east button take the last one away.
std::string PadSpell(std::string name) {
  if (PadPressed(PadMenu::kRight) && CanType(name, kPadLetters[0])) name += kPadLetters[0];
  if ((PadPressed(PadMenu::kLeft) || PadPressed(PadMenu::kBack)) && !name.empty()) name.pop_back();
  const int step = (PadPressed(PadMenu::kUp) ? 1 : 0) - (PadPressed(PadMenu::kDown) ? 1 : 0);
  if (step == 0) return name;
  if (name.empty()) name += kPadLetters.back();
  const int count = static_cast<int>(kPadLetters.size());
  const size_t at = kPadLetters.find(name.back());
  // A typed letter outside the list starts the list afresh.
  const int from = at == std::string_view::npos ? (step > 0 ? count - 1 : 0) : static_cast<int>(at);
  const std::string before = name;
  name.back() = kPadLetters[(from + step + count) % count];
  return CanType(before.substr(0, before.size() - 1), name.back()) ? name : before;
}

// The pad's edits of a name: any of them is a first key, as a typed letter is.
bool PadEdits() {
  for (PadMenu p : {PadMenu::kUp, PadMenu::kDown, PadMenu::kLeft, PadMenu::kRight, PadMenu::kBack})
    if (PadPressed(p)) return true;
  return false;
}

std::string EditText(std::string text, int typed, bool erase) {
  if (CanType(text, typed)) text += static_cast<char>(typed);
  if (erase && !text.empty()) text.pop_back();
  return text;
}

// One frame's typing on the name. While `fresh`, the name is still the one offered, and the
// first key that edits it starts it afresh: a letter replaces it, Backspace empties it.
std::string EditName(const std::string& name, bool& fresh) {
  auto& in = platform::In();
  const int typed = in.GetChar();
  bool erase = in.KeyHit(vk::Backspace) > 0;
  std::string text = name;
  if (fresh && (CanType("", typed) || erase || PadEdits())) {
    fresh = false;
    text.clear();
    erase = false;
  }
  text = PadSpell(EditText(text, typed, erase));
  return static_cast<int>(text.size()) > kMaxNameLength ? name : text;
}

constexpr int kSelectPad = 8;      // the selection reaches this far beyond the name
constexpr int kAboutTop = 130;     // the first line under the name, from the screen's middle
constexpr int kScreenMargin = 20;  // the name keeps this far from the screen's sides

// The name centred on the screen with the caret at its right, on a selection while the
// first key typed will replace it; shrunk where it would pass the screen's sides.
void DrawName(const std::string& name, bool selected) {
  auto& gfx = platform::Gfx();
  gfx.SetImageFont(Assets.Font[kFontSub96]);
  const float scale = FitWidth(name + "_", Display.JScrw - 2 * kScreenMargin);
  const int w = ScaledWidth(name, scale), h = ScaledHeight(name, scale);
  const int left = Display.JScrw / 2 - w / 2, middle = Display.JScrh / 2;
  if (selected && !name.empty()) {
    SetCol(40, 110, 40, 0.9f);
    gfx.DrawRect(left - kSelectPad, middle - h / 2, w + 2 * kSelectPad, h);
  }
  SetCol(0, 255, 0);
  const char* caret = MMillisecs() % 600 < 300 ? "_" : " ";
  ScaledText(left, middle, name + caret, scale, kAlignLeft, kAlignMiddle);
  SetSize(1);
}

void DrawAbout(const std::vector<std::string>& about) {
  auto& gfx = platform::Gfx();
  gfx.SetImageFont(Assets.Font[kFontMain32]);
  SetCol(255, 255, 160);
  int y = Display.JScrh / 2 + kAboutTop;
  for (const std::string& line : about) {
    Text(Display.JScrw / 2, y, line, kAlignCentre, kAlignMiddle);
    y += gfx.TextHeight(line) * 5 / 4;
  }
}

}  // namespace

bool CanType(const std::string& text, int code) {
  if (code <= 31 || code > 255 || code == '|') return false;
  return (text + static_cast<char>(code)).find(BestMarker) == std::string::npos;
}

std::string Inputter(const std::string& ftxt) {
  const int a = platform::In().GetChar();
  return EditText(ftxt, a, platform::In().KeyHit(vk::Backspace) > 0);
}

int GetPlayerName(const std::vector<std::string>& about) {
  auto& in = platform::In();
  auto& gfx = platform::Gfx();
  in.FlushKeys();
  WaitForRelease();
  ForgetPadPresses();
  // A logged-in player who never changed the default name is offered the account's, the
  // name the online table shows their scores under; a name they typed stays.
  if (Account.MyName == kDefaultName && !Account.OnlineName.empty()) SetMyName(Account.OnlineName);
  // A name kept from an older record or an account may be longer than names now are.
  SetMyName(Account.MyName.substr(0, kMaxNameLength));
  bool fresh = true, done = false;
  while (!done) {
    CLS3d(1);
    DrawBackground();
    SetMyName(EditName(Account.MyName, fresh));
    SetCol(0, 255, 0);
    gfx.SetImageFont(Assets.Font[kFontSub72]);
    Text(Display.JScrw / 2, Display.JScrh / 2 - 100, "Enter Your Name", kAlignCentre, kAlignMiddle);
    DrawName(Account.MyName, fresh);
    DrawAbout(about);
    done = in.KeyHit(vk::Return) > 0 ||
           (in.MouseDown(platform::kMouseLeft) && !PanelHasMouse()) || in.KeyDown(vk::Escape) ||
           PadPressed(PadMenu::kPick) || PadPressed(PadMenu::kStart);
    fps(Pointer::kShown);
  }
  SeedRnd(MMillisecs());
  WaitForRelease();
  return 0;
}

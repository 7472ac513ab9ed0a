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

}  // namespace

bool CanType(const std::string& text, int code) {
  if (code <= 31 || code > 255 || code == '|') return false;
  return (text + static_cast<char>(code)).find(BestMarker) == std::string::npos;
}

std::string Inputter(const std::string& ftxt) {
  std::string out = ftxt;
  int a = platform::In().GetChar();
  if (CanType(out, a)) out += static_cast<char>(a);
  if (platform::In().KeyHit(vk::Backspace) > 0 && !out.empty()) out.pop_back();
  return out;
}

int GetPlayerName() {
  auto& in = platform::In();
  auto& gfx = platform::Gfx();
  in.FlushKeys();
  WaitForRelease();
  ForgetPadPresses();
  // A logged-in player who never changed the default name is offered the account's, the
  // name the online table shows their scores under; a name they typed stays.
  if (Account.MyName == kDefaultName && !Account.OnlineName.empty()) SetMyName(Account.OnlineName);
  bool done = false;
  while (!done) {
    CLS3d(1);
    DrawBackground();
    SetMyName(PadSpell(Inputter(Account.MyName)));
    SetCol(0, 255, 0);
    gfx.SetImageFont(Assets.Font[kFontSub72]);
    Text(Display.JScrw / 2, Display.JScrh / 2 - 100, "Enter Your Name", kAlignCentre, kAlignMiddle);
    gfx.SetImageFont(Assets.Font[kFontSub96]);
    const char* caret = MMillisecs() % 600 < 300 ? "_" : " ";
    Text(Display.JScrw / 2 - gfx.TextWidth(Account.MyName) / 2, Display.JScrh / 2,
         Account.MyName + caret, kAlignLeft, kAlignMiddle);
    done = in.KeyHit(vk::Return) > 0 ||
           (in.MouseDown(platform::kMouseLeft) && !PanelHasMouse()) || in.KeyDown(vk::Escape) ||
           PadPressed(PadMenu::kPick) || PadPressed(PadMenu::kStart);
    fps(Pointer::kShown);
  }
  SeedRnd(MMillisecs());
  WaitForRelease();
  return 0;
}

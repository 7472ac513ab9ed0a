// Name entry: editing MyName on its own screen, and the text-field step the online form uses.
#include "functions/name_entry.h"

#include "functions/account.h"
#include "functions/assets.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "functions/frame.h"
#include "functions/hooks.h"
#include "functions/options_panel.h"
#include "functions/score_keys.h"
#include "functions/timedate.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "state/app.h"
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
  // A logged-in player who never changed the default name is offered the account's, the
  // name the online table shows their scores under; a name they typed stays.
  if (Account.MyName == kDefaultName && !Account.OnlineName.empty()) SetMyName(Account.OnlineName);
  bool done = false;
  while (!done) {
    CLS3d(1);
    DrawBackground();
    SetMyName(Inputter(Account.MyName));
    SetCol(0, 255, 0);
    gfx.SetImageFont(Assets.Font[kFontSub72]);
    Text(Display.JScrw / 2, Display.JScrh / 2 - 100, "Enter Your Name", 1, 1);
    gfx.SetImageFont(Assets.Font[kFontSub96]);
    const char* caret = MMillisecs() % 600 < 300 ? "_" : " ";
    Text(Display.JScrw / 2 - gfx.TextWidth(Account.MyName) / 2, Display.JScrh / 2,
         Account.MyName + caret, 0, 1);
    done = in.KeyHit(vk::Return) > 0 || (in.MouseDown(platform::kMouseLeft) && !PanelHasMouse()) ||
           in.KeyDown(vk::Escape);
    fps(App.UseFPS, 0, 1);
  }
  SeedRnd(MMillisecs());
  WaitForRelease();
  return 0;
}

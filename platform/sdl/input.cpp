// Polled input over SDL events. Key and button presses are latched until a read has seen
// them, so a tap shorter than a frame is still seen; presses are counted for KeyHit and
// MouseHit; typed text is queued as Latin-1 characters.
#include "platform/sdl/input.h"

#include <algorithm>
#include <utility>

#include "platform/keys.h"
#include "platform/sdl/keymap.h"

namespace platform::sdl {
namespace {

constexpr size_t kMaxQueuedChars = 256;
// While a release may have been lost, the real state is asked at most this often: asking
// the pointer is a round trip to the display, and the pacing wait polls every millisecond.
constexpr Uint64 kCheckHoldsMs = 10;

// SDL numbers the mouse buttons left, middle, right; the game left, right, middle.
int GameButton(Uint8 sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return kMouseLeft;
    case SDL_BUTTON_RIGHT:
      return kMouseRight;
    case SDL_BUTTON_MIDDLE:
      return kMouseMiddle;
  }
  return 0;
}

// Code points of UTF-8 text; malformed bytes are skipped.
std::vector<int> DecodeUtf8(const char* text) {
  std::vector<int> out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    int cp = *p, extra = 0;
    if (cp >= 0xF0 && cp < 0xF8) {
      cp &= 0x07, extra = 3;
    } else if (cp >= 0xE0) {
      cp &= 0x0F, extra = 2;
    } else if (cp >= 0xC0) {
      cp &= 0x1F, extra = 1;
    } else if (cp >= 0x80) {
      ++p;  // a stray continuation byte
      continue;
    }
    ++p;
    bool ok = true;
    for (int i = 0; i < extra; ++i, ++p) {
      if ((*p & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (*p & 0x3F);
    }
    if (ok) out.push_back(cp);
  }
  return out;
}

}  // namespace

SdlInput::SdlInput(SdlGraphics& graphics) : graphics_(graphics) {}

void SdlInput::Press(Switch& s) {
  s.down = true;
  s.latched = true;
  s.seen = false;
  s.frames = 0;
  ++s.hits;
}

bool SdlInput::Held(Switch& s) {
  if (s.latched) s.seen = true;
  return s.down || s.latched;
}

void SdlInput::EndSeenPress(Switch& s) {
  if (s.seen) s.latched = false;
}

void SdlInput::FrameShown() {
  // A press still unread once the frame after it is shown is old news: a later screen
  // must not act on it. Counting to 2 covers a press that came in at this flip's poll.
  auto age = [](Switch& s) {
    if (s.latched && ++s.frames >= 2) s.latched = false;
  };
  for (Switch& s : keys_) age(s);
  for (Switch& s : buttons_) age(s);
}

void SdlInput::PushChar(int c) {
  if (chars_.size() < kMaxQueuedChars) chars_.push_back(c);
}

void SdlInput::PollSystem() {
  for (Switch& s : keys_) EndSeenPress(s);
  for (Switch& s : buttons_) EndSeenPress(s);
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
  if (check_holds_) CheckHolds();
}

void SdlInput::WindowChanged() {
  check_holds_ = true;
  last_check_ms_ = 0;
}

void SdlInput::CheckHolds() {
  const Uint64 now = SDL_GetTicks64();
  if (last_check_ms_ != 0 && now - last_check_ms_ < kCheckHoldsMs) return;
  last_check_ms_ = now;
  // SDL's keyboard state follows every key event it received, and SDL lets go of all keys
  // when a window loses the focus. The pointer's buttons as its windows saw them would
  // keep a lost release, so the screen's are asked (the X server's own, on X11).
  bool held = false;
  int count = 0;
  const Uint8* pressed = SDL_GetKeyboardState(&count);
  std::array<bool, vk::Last + 1> key_held{};
  for (int sc = 0; sc < count; ++sc) {
    if (pressed[sc]) key_held[KeyCodeFor(static_cast<SDL_Scancode>(sc))] = true;
  }
  for (int code = 1; code <= vk::Last; ++code) {
    if (!key_held[code]) keys_[code].down = false;
    held = held || keys_[code].down;
  }
  const Uint32 mask = SDL_GetGlobalMouseState(nullptr, nullptr);
  const Uint8 sdl_buttons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
  for (Uint8 b : sdl_buttons) {
    Switch& s = buttons_[GameButton(b)];
    if ((mask & SDL_BUTTON(b)) == 0) s.down = false;
    held = held || s.down;
  }
  // A press or release only clears `down`: a tap latched for the next read stays.
  if (!held) check_holds_ = false;
}

void SdlInput::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int code = KeyCodeFor(event.key.keysym.scancode);
      bool down = event.type == SDL_KEYDOWN;
      // Backspace and Return type characters too, repeating while held.
      if (down && (code == vk::Backspace || code == vk::Return)) PushChar(code);
      if (code == 0) break;
      if (!down) {
        keys_[code].down = false;
      } else if (!event.key.repeat) {
        Press(keys_[code]);
      }
      break;
    }
    case SDL_TEXTINPUT:
      for (int cp : DecodeUtf8(event.text.text)) {
        if (cp >= 32 && cp <= 255) PushChar(cp);
      }
      break;
    case SDL_MOUSEMOTION:
      mouse_x_ = event.motion.x;
      mouse_y_ = event.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int b = GameButton(event.button.button);
      if (b == 0) break;
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        Press(buttons_[b]);
      } else {
        buttons_[b].down = false;
      }
      mouse_x_ = event.button.x;
      mouse_y_ = event.button.y;
      break;
    }
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
      pads_.HandleEvent(event);
      break;
    case SDL_QUIT:
      terminate_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) terminate_ = true;
      // What the system may have painted over, scaled or thrown away is drawn again.
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SHOWN ||
          event.window.event == SDL_WINDOWEVENT_RESTORED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        graphics_.PictureLost();
      // Releases made elsewhere are not ours to see.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
          event.window.event == SDL_WINDOWEVENT_LEAVE)
        WindowChanged();
      break;
  }
}

bool SdlInput::KeyDown(int code) { return code >= 0 && code <= vk::Last && Held(keys_[code]); }

int SdlInput::KeyHit(int code) {
  if (code < 0 || code > vk::Last) return 0;
  return std::exchange(keys_[code].hits, 0);
}

int SdlInput::GetChar() {
  if (chars_.empty()) return 0;
  int c = chars_.front();
  chars_.pop_front();
  return c;
}

void SdlInput::FlushKeys() {
  chars_.clear();
  for (Switch& s : keys_) {
    s.hits = 0;
    s.latched = false;
  }
}

bool SdlInput::MouseDown(int button) {
  return button >= kMouseLeft && button <= kMouseLast && Held(buttons_[button]);
}

int SdlInput::MouseHit(int button) {
  if (button < kMouseLeft || button > kMouseLast) return 0;
  return std::exchange(buttons_[button].hits, 0);
}

float SdlInput::VirtualMouseX() {
  int w = graphics_.DisplayWidth();
  return w > 0 ? mouse_x_ * graphics_.VirtualWidth() / w : static_cast<float>(mouse_x_);
}

float SdlInput::VirtualMouseY() {
  int h = graphics_.DisplayHeight();
  return h > 0 ? mouse_y_ * graphics_.VirtualHeight() / h : static_cast<float>(mouse_y_);
}

void SdlInput::MoveMouse(float virtual_x, float virtual_y) {
  int w = graphics_.DisplayWidth(), h = graphics_.DisplayHeight();
  if (w <= 0 || h <= 0) return;
  mouse_x_ = static_cast<int>(virtual_x * w / graphics_.VirtualWidth());
  mouse_y_ = static_cast<int>(virtual_y * h / graphics_.VirtualHeight());
  if (graphics_.Window()) SDL_WarpMouseInWindow(graphics_.Window(), mouse_x_, mouse_y_);
}

void SdlInput::HideMouse() { SDL_ShowCursor(SDL_DISABLE); }
void SdlInput::ShowMouse() { SDL_ShowCursor(SDL_ENABLE); }

}  // namespace platform::sdl

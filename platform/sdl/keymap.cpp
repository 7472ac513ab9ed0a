// The table from SDL scancodes to the game's key codes.
#include "platform/sdl/keymap.h"

#include <array>

#include "platform/keys.h"

namespace platform::sdl {
namespace {

// Turns an SDL scancode into a key code with one array lookup. Two hand-written lists, one of
// single pairs and one of consecutive ranges, are merged by BuildTable into kTable, which is
// constexpr and so is filled at compile time. KeyCodeFor then only checks the range and reads the
// entry, so no set-up call has to come first.
struct Pair {
  SDL_Scancode scancode;
  int code;
};

// Several scancodes may share a code, as Return and keypad Enter do, so a code can't always be
// traced back to one key.
constexpr Pair kSingles[] = {
    {SDL_SCANCODE_BACKSPACE, vk::Backspace},
    {SDL_SCANCODE_TAB, vk::Tab},
    {SDL_SCANCODE_CLEAR, vk::Clear},
    {SDL_SCANCODE_RETURN, vk::Return},
    {SDL_SCANCODE_KP_ENTER, vk::Return},
    {SDL_SCANCODE_PAUSE, vk::Pause},
    {SDL_SCANCODE_CAPSLOCK, vk::CapsLock},
    {SDL_SCANCODE_ESCAPE, vk::Escape},
    {SDL_SCANCODE_SPACE, vk::Space},
    {SDL_SCANCODE_PAGEUP, vk::PageUp},
    {SDL_SCANCODE_PAGEDOWN, vk::PageDown},
    {SDL_SCANCODE_END, vk::End},
    {SDL_SCANCODE_HOME, vk::Home},
    {SDL_SCANCODE_LEFT, vk::Left},
    {SDL_SCANCODE_UP, vk::Up},
    {SDL_SCANCODE_RIGHT, vk::Right},
    {SDL_SCANCODE_DOWN, vk::Down},
    {SDL_SCANCODE_SELECT, vk::Select},
    {SDL_SCANCODE_EXECUTE, vk::Execute},
    {SDL_SCANCODE_PRINTSCREEN, vk::PrintScreen},
    {SDL_SCANCODE_INSERT, vk::Insert},
    {SDL_SCANCODE_DELETE, vk::Delete},
    {SDL_SCANCODE_LGUI, vk::LeftWin},
    {SDL_SCANCODE_RGUI, vk::RightWin},
    {SDL_SCANCODE_APPLICATION, vk::Apps},
    {SDL_SCANCODE_KP_0, vk::Numpad0},
    {SDL_SCANCODE_KP_MULTIPLY, vk::Multiply},
    {SDL_SCANCODE_KP_PLUS, vk::Add},
    {SDL_SCANCODE_KP_MINUS, vk::Subtract},
    {SDL_SCANCODE_KP_PERIOD, vk::Decimal},
    {SDL_SCANCODE_KP_DIVIDE, vk::Divide},
    {SDL_SCANCODE_NUMLOCKCLEAR, vk::NumLock},
    {SDL_SCANCODE_SCROLLLOCK, vk::ScrollLock},
    {SDL_SCANCODE_LSHIFT, vk::LeftShift},
    {SDL_SCANCODE_RSHIFT, vk::RightShift},
    {SDL_SCANCODE_LCTRL, vk::LeftControl},
    {SDL_SCANCODE_RCTRL, vk::RightControl},
    {SDL_SCANCODE_LALT, vk::LeftAlt},
    {SDL_SCANCODE_RALT, vk::RightAlt},
    {SDL_SCANCODE_MUTE, vk::Mute},
    {SDL_SCANCODE_VOLUMEDOWN, vk::VolumeDown},
    {SDL_SCANCODE_VOLUMEUP, vk::VolumeUp},
    {SDL_SCANCODE_SEMICOLON, vk::Semicolon},
    {SDL_SCANCODE_EQUALS, vk::Equals},
    {SDL_SCANCODE_COMMA, vk::Comma},
    {SDL_SCANCODE_MINUS, vk::Minus},
    {SDL_SCANCODE_PERIOD, vk::Period},
    {SDL_SCANCODE_SLASH, vk::Slash},
    {SDL_SCANCODE_APOSTROPHE, vk::Apostrophe},
    {SDL_SCANCODE_LEFTBRACKET, vk::LeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, vk::RightBracket},
    {SDL_SCANCODE_BACKSLASH, vk::Hash},
    {SDL_SCANCODE_NONUSHASH, vk::Hash},
    {SDL_SCANCODE_GRAVE, vk::Grave},
    {SDL_SCANCODE_NONUSBACKSLASH, vk::IntlBackslash},
};

// Runs of consecutive scancodes that map onto consecutive codes.
struct Run {
  SDL_Scancode first, last;
  int code;
};

// Digit 0 needs its own run because SDL numbers it after 9, while the virtual-key codes put it
// before 1. F13 starts a new run because its scancode doesn't follow F12's.
constexpr Run kRuns[] = {
    {SDL_SCANCODE_A, SDL_SCANCODE_Z, vk::A},
    {SDL_SCANCODE_1, SDL_SCANCODE_9, vk::Digit1},
    {SDL_SCANCODE_0, SDL_SCANCODE_0, vk::Digit0},
    {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_9, vk::Numpad1},
    {SDL_SCANCODE_F1, SDL_SCANCODE_F12, vk::F1},
    {SDL_SCANCODE_F13, SDL_SCANCODE_F24, vk::F13},
};

constexpr std::array<int, SDL_NUM_SCANCODES> BuildTable() {
  // The empty braces zero the whole array, so a scancode in neither list yields 0.
  std::array<int, SDL_NUM_SCANCODES> table{};
  for (const Pair& p : kSingles) table[p.scancode] = p.code;
  for (const Run& r : kRuns) {
    // The last scancode is included. C lies 2 past A, so it gets vk::A + 2. Runs are written after
    // the singles, so a scancode in both lists would end with the run's code.
    for (int s = r.first; s <= r.last; ++s) table[s] = r.code + (s - r.first);
  }
  return table;
}

constexpr std::array<int, SDL_NUM_SCANCODES> kTable = BuildTable();

}  // namespace

int KeyCodeFor(SDL_Scancode scancode) {
  // SDL_NUM_SCANCODES is the array's size, so the highest valid index is one less.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return kTable[scancode];
}

}  // namespace platform::sdl

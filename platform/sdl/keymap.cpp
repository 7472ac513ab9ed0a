// The table from SDL scancodes to the game's key codes.
#include "platform/sdl/keymap.h"

#include <array>

namespace platform::sdl {
namespace {

struct Pair {
  SDL_Scancode scancode;
  int code;
};

constexpr Pair kSingles[] = {
    {SDL_SCANCODE_BACKSPACE, 8},      {SDL_SCANCODE_TAB, 9},
    {SDL_SCANCODE_CLEAR, 12},         {SDL_SCANCODE_RETURN, 13},
    {SDL_SCANCODE_KP_ENTER, 13},      {SDL_SCANCODE_PAUSE, 19},
    {SDL_SCANCODE_CAPSLOCK, 20},      {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_SPACE, 32},         {SDL_SCANCODE_PAGEUP, 33},
    {SDL_SCANCODE_PAGEDOWN, 34},      {SDL_SCANCODE_END, 35},
    {SDL_SCANCODE_HOME, 36},          {SDL_SCANCODE_LEFT, 37},
    {SDL_SCANCODE_UP, 38},            {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_DOWN, 40},          {SDL_SCANCODE_SELECT, 41},
    {SDL_SCANCODE_EXECUTE, 43},       {SDL_SCANCODE_PRINTSCREEN, 44},
    {SDL_SCANCODE_INSERT, 45},        {SDL_SCANCODE_DELETE, 46},
    {SDL_SCANCODE_LGUI, 91},          {SDL_SCANCODE_RGUI, 92},
    {SDL_SCANCODE_APPLICATION, 93},   {SDL_SCANCODE_KP_0, 96},
    {SDL_SCANCODE_KP_MULTIPLY, 106},  {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_MINUS, 109},     {SDL_SCANCODE_KP_PERIOD, 110},
    {SDL_SCANCODE_KP_DIVIDE, 111},    {SDL_SCANCODE_NUMLOCKCLEAR, 144},
    {SDL_SCANCODE_SCROLLLOCK, 145},   {SDL_SCANCODE_LSHIFT, 160},
    {SDL_SCANCODE_RSHIFT, 161},       {SDL_SCANCODE_LCTRL, 162},
    {SDL_SCANCODE_RCTRL, 163},        {SDL_SCANCODE_LALT, 164},
    {SDL_SCANCODE_RALT, 165},         {SDL_SCANCODE_MUTE, 173},
    {SDL_SCANCODE_VOLUMEDOWN, 174},   {SDL_SCANCODE_VOLUMEUP, 175},
    {SDL_SCANCODE_SEMICOLON, 186},    {SDL_SCANCODE_EQUALS, 187},
    {SDL_SCANCODE_COMMA, 188},        {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_PERIOD, 190},       {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_APOSTROPHE, 192},   {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_RIGHTBRACKET, 221}, {SDL_SCANCODE_BACKSLASH, 222},
    {SDL_SCANCODE_NONUSHASH, 222},    {SDL_SCANCODE_GRAVE, 223},
    {SDL_SCANCODE_NONUSBACKSLASH, 226},
};

// Runs of consecutive scancodes that map onto consecutive codes.
struct Run {
  SDL_Scancode first, last;
  int code;
};

constexpr Run kRuns[] = {
    {SDL_SCANCODE_A, SDL_SCANCODE_Z, 65},       {SDL_SCANCODE_1, SDL_SCANCODE_9, 49},
    {SDL_SCANCODE_0, SDL_SCANCODE_0, 48},       {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_9, 97},
    {SDL_SCANCODE_F1, SDL_SCANCODE_F12, 112},   {SDL_SCANCODE_F13, SDL_SCANCODE_F24, 124},
};

constexpr std::array<int, SDL_NUM_SCANCODES> BuildTable() {
  std::array<int, SDL_NUM_SCANCODES> table{};
  for (const Pair& p : kSingles) table[p.scancode] = p.code;
  for (const Run& r : kRuns) {
    for (int s = r.first; s <= r.last; ++s) table[s] = r.code + (s - r.first);
  }
  return table;
}

constexpr std::array<int, SDL_NUM_SCANCODES> kTable = BuildTable();

}  // namespace

int KeyCodeFor(SDL_Scancode scancode) {
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return kTable[scancode];
}

}  // namespace platform::sdl

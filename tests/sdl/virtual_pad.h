// A pad made by SDL itself (a virtual joystick): no device file, attached and detached at
// will, its buttons, hat and axes set by the test.
#pragma once
#include <SDL.h>

#include <string>

namespace sdl_test {

class VirtualPad {
 public:
  // A raw pad of twelve buttons, four axes and a hat; the name and product number make its
  // GUID, so a pad made again with the same ones is the same make.
  VirtualPad(const char* name, Uint16 product) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = 4;
    desc.nbuttons = 12;
    desc.nhats = 1;
    desc.vendor_id = 0x7e57;
    desc.product_id = product;
    desc.name = name;
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    if (device >= 0) joystick_ = SDL_JoystickOpen(device);
  }
  ~VirtualPad() { Detach(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool Attached() const { return joystick_ != nullptr; }
  std::string Guid() const {
    char text[33] = {};
    if (joystick_) SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick_), text, sizeof text);
    return text;
  }
  void Button(int button, bool down) { SDL_JoystickSetVirtualButton(joystick_, button, down); }
  void Hat(Uint8 value) { SDL_JoystickSetVirtualHat(joystick_, 0, value); }
  void Axis(int axis, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }

  void Detach() {
    if (!joystick_) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int device = 0; device < SDL_NumJoysticks(); ++device)
      if (SDL_JoystickGetDeviceInstanceID(device) == id) SDL_JoystickDetachVirtual(device);
  }

 private:
  SDL_Joystick* joystick_ = nullptr;
};

}  // namespace sdl_test

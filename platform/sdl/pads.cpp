// Pads as they come and go. A pad keeps its port while attached; one that comes back takes
// the port it had if that is free, so its bindings (which name the port) find it again.
#include "platform/sdl/pads.h"

#include <algorithm>

#include "platform/common/pad_mappings.h"
#include "platform/input.h"

namespace platform::sdl {
namespace {

constexpr bool SameNumber(PadButton ours, SDL_GameControllerButton sdl) {
  return static_cast<int>(ours) == static_cast<int>(sdl);
}
static_assert(SameNumber(kPadSouth, SDL_CONTROLLER_BUTTON_A) &&
                  SameNumber(kPadStart, SDL_CONTROLLER_BUTTON_START) &&
                  SameNumber(kPadRightShoulder, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) &&
                  SameNumber(kPadRight, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) &&
                  SameNumber(kPadPaddle4, SDL_CONTROLLER_BUTTON_PADDLE4),
              "the standard layout numbers its buttons as SDL does");

// The standard layout's axes by the framework's axis numbers (see platform/input.h).
constexpr SDL_GameControllerAxis kStandardAxes[kAxisCount] = {
    SDL_CONTROLLER_AXIS_LEFTX,       SDL_CONTROLLER_AXIS_LEFTY,         SDL_CONTROLLER_AXIS_RIGHTX,
    SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_CONTROLLER_AXIS_RIGHTY};

// Make (the GUID, which holds the maker's and product's numbers) and name.
std::string IdentityOf(int device) {
  char guid[33] = {};
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(device), guid, sizeof guid);
  const char* name = SDL_JoystickNameForIndex(device);
  return std::string(guid) + "/" + (name ? name : "");
}

int DeviceOf(SDL_JoystickID id) {
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
  return -1;
}

// A hat position as a fraction of a turn clockwise from up; -1 centred.
float HatTurn(bool up, bool right, bool down, bool left) {
  if (up && right) return 0.125f;
  if (down && right) return 0.375f;
  if (down && left) return 0.625f;
  if (up && left) return 0.875f;
  if (up) return 0;
  if (right) return 0.25f;
  if (down) return 0.5f;
  if (left) return 0.75f;
  return -1;
}

}  // namespace

SdlPads::SdlPads() { Rescan(); }

SdlPads::~SdlPads() {
  if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) return;  // SDL closed them on its way out
  for (Port& p : ports_) Close(p);
}

void SdlPads::Close(Port& port) {
  if (port.controller) {
    SDL_GameControllerClose(port.controller);
  } else if (port.joystick) {
    SDL_JoystickClose(port.joystick);
  }
  port.controller = nullptr;
  port.joystick = nullptr;
  port.id = -1;
  port.serial = 0;
}

void SdlPads::Open(int device, Port& port) {
  if (SDL_IsGameController(device)) {
    port.controller = SDL_GameControllerOpen(device);
    port.joystick = port.controller ? SDL_GameControllerGetJoystick(port.controller) : nullptr;
  }
  if (!port.joystick) port.joystick = SDL_JoystickOpen(device);
  if (!port.joystick) return;
  port.id = SDL_JoystickInstanceID(port.joystick);
  port.serial = next_serial_++;
  port.identity = IdentityOf(device);
}

void SdlPads::Rescan() {
  if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) return;
  for (Port& p : ports_)
    if (p.joystick && !SDL_JoystickGetAttached(p.joystick)) Close(p);
  for (int device = 0; device < SDL_NumJoysticks(); ++device) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
    if (std::any_of(ports_.begin(), ports_.end(), [id](const Port& p) { return p.id == id; }))
      continue;
    const std::string identity = IdentityOf(device);
    // Its old port, else one no pad has used, else any free one; a fifth pad waits.
    auto free_where = [&](auto&& fits) {
      return std::find_if(ports_.begin(), ports_.end(),
                          [&](const Port& p) { return !p.joystick && fits(p); });
    };
    auto port = free_where([&](const Port& p) { return p.identity == identity; });
    if (port == ports_.end()) port = free_where([](const Port& p) { return p.identity.empty(); });
    if (port == ports_.end()) port = free_where([](const Port&) { return true; });
    if (port != ports_.end()) Open(device, *port);
  }
}

void SdlPads::HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_JOYDEVICEADDED || event.type == SDL_JOYDEVICEREMOVED) Rescan();
}

int SdlPads::AddMappings(const std::string& text) {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return 0;
  int taken = 0;
  for (const std::string& line : PadMappingLines(text, SDL_GetPlatform()))
    if (SDL_GameControllerAddMapping(line.c_str()) >= 0) ++taken;
  // A pad read raw until now may be known from here on (or the other way round).
  bool changed = false;
  for (Port& p : ports_) {
    if (!p.joystick) continue;
    const int device = DeviceOf(p.id);
    if (device >= 0 && (SDL_IsGameController(device) == SDL_TRUE) != (p.controller != nullptr)) {
      Close(p);
      changed = true;
    }
  }
  if (changed) Rescan();
  return taken;
}

const SdlPads::Port* SdlPads::Attached(int port) const {
  if (port < 0 || port >= static_cast<int>(ports_.size()) || !ports_[port].joystick)
    return nullptr;
  return &ports_[port];
}

int SdlPads::Count() const {
  for (int port = static_cast<int>(ports_.size()); port > 0; --port)
    if (ports_[port - 1].joystick) return port;
  return 0;
}

int SdlPads::Serial(int port) const {
  const Port* p = Attached(port);
  return p ? p->serial : 0;
}

bool SdlPads::Standard(int port) const {
  const Port* p = Attached(port);
  return p && p->controller;
}

std::string SdlPads::Name(int port) const {
  const Port* p = Attached(port);
  if (!p) return "";
  const char* name =
      p->controller ? SDL_GameControllerName(p->controller) : SDL_JoystickName(p->joystick);
  return name ? name : "";
}

int SdlPads::ButtonMask(int port) const {
  const Port* p = Attached(port);
  if (!p) return 0;
  const int buttons =
      p->controller ? kPadButtons : std::clamp(SDL_JoystickNumButtons(p->joystick), 0, 31);
  return static_cast<int>((1u << buttons) - 1);
}

float SdlPads::Axis(int port, int axis) const {
  const Port* p = Attached(port);
  if (!p || axis < 0 || axis >= kAxisCount) return 0;
  Sint16 value = 0;
  if (p->controller) {
    value = SDL_GameControllerGetAxis(p->controller, kStandardAxes[axis]);
  } else if (axis < SDL_JoystickNumAxes(p->joystick)) {
    value = SDL_JoystickGetAxis(p->joystick, axis);
  }
  return std::clamp(value / 32767.0f, -1.0f, 1.0f);
}

// A raw joystick without a hat reads 0 here, never -1: the framework takes -1 on arrival as
// the sign that a hat is there. A known pad's d-pad is its hat. An empty port reads centred,
// as a pad at rest.
float SdlPads::Hat(int port) const {
  const Port* p = Attached(port);
  if (!p) return -1;
  if (p->controller) {
    auto held = [&](SDL_GameControllerButton b) {
      return SDL_GameControllerGetButton(p->controller, b) != 0;
    };
    return HatTurn(held(SDL_CONTROLLER_BUTTON_DPAD_UP), held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
                   held(SDL_CONTROLLER_BUTTON_DPAD_DOWN), held(SDL_CONTROLLER_BUTTON_DPAD_LEFT));
  }
  if (SDL_JoystickNumHats(p->joystick) < 1) return 0;
  const Uint8 hat = SDL_JoystickGetHat(p->joystick, 0);
  return HatTurn(hat & SDL_HAT_UP, hat & SDL_HAT_RIGHT, hat & SDL_HAT_DOWN, hat & SDL_HAT_LEFT);
}

bool SdlPads::Down(int button, int port) const {
  const Port* p = Attached(port);
  if (!p || button < 0) return false;
  if (p->controller)
    return button < kPadButtons &&
           SDL_GameControllerGetButton(p->controller, static_cast<SDL_GameControllerButton>(
                                                          button)) != 0;
  return button < SDL_JoystickNumButtons(p->joystick) &&
         SDL_JoystickGetButton(p->joystick, button) != 0;
}

}  // namespace platform::sdl

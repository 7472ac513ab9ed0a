// Pads on four fixed ports as they are plugged in and pulled out: known makes through SDL's
// game-controller interface in the standard layout (platform/input.h), others raw.
#pragma once
#include <SDL.h>

#include <array>
#include <string>

namespace platform::sdl {

class SdlPads {
 public:
  // Opens the pads attached now. Needs SDL's joystick and game-controller parts started.
  SdlPads();
  ~SdlPads();
  SdlPads(const SdlPads&) = delete;
  SdlPads& operator=(const SdlPads&) = delete;

  // Device arrivals and departures; other events are ignored.
  void HandleEvent(const SDL_Event& event);
  // Takes mapping lines for this system (see platform::PadMappingLines) and reopens the
  // pads whose way of reading changed with them. Returns the number of lines SDL took.
  int AddMappings(const std::string& text);

  int Count() const;
  int Serial(int port) const;
  bool Standard(int port) const;
  std::string Name(int port) const;
  int ButtonMask(int port) const;
  float Axis(int port, int axis) const;
  float Hat(int port) const;
  bool Down(int button, int port) const;

 private:
  struct Port {
    SDL_Joystick* joystick = nullptr;         // set while a pad is attached
    SDL_GameController* controller = nullptr; // set too for a pad read in the standard layout
    SDL_JoystickID id = -1;
    int serial = 0;
    std::string identity;  // make and name of the last pad here, kept after it leaves
  };
  // Closes the ports whose pads have gone and gives pads not yet open a port.
  void Rescan();
  void Open(int device, Port& port);
  static void Close(Port& port);
  const Port* Attached(int port) const;

  std::array<Port, 4> ports_{};
  int next_serial_ = 1;
};

}  // namespace platform::sdl

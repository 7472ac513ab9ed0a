// The headless back-end: a virtual millisecond clock advanced by Delay, scripted input,
// recorded draw calls and a silent audio layer that still keeps channel state. Whole screens
// and whole games run through it in tests, deterministic and much faster than real time.
#pragma once
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/audio.h"
#include "platform/platform.h"

namespace platform::headless {

class HeadlessInput;

class HeadlessSystem : public System {
 public:
  explicit HeadlessSystem(HeadlessInput* input) : input_(input) {}
  int64_t Millisecs() override { return now_ms; }
  void Delay(int ms) override;
  DateTime CurrentDateTime() override;
  int64_t UnixTime() override { return start_unix + now_ms / 1000; }
  // The headless wall clock is UTC already.
  int64_t UtcTime() override { return start_unix + now_ms / 1000; }
  void Trace(const std::string& line) override { traces.push_back(line); }
  int CollectMemory() override { return 0; }
  int64_t MemoryInUse() override { return 0; }
  [[noreturn]] void End(int code) override;

  int64_t now_ms = 1000;
  // Wall-clock second of virtual millisecond 0 (UTC): 5 March 2010, 18:30:00.
  int64_t start_unix = 1267813800;
  std::vector<std::string> traces;

 private:
  HeadlessInput* input_;
};

// One recorded drawing call with the state it was drawn in.
struct DrawCall {
  enum Kind { kRect, kLine, kImage, kText } kind = kRect;
  float x = 0, y = 0, w = 0, h = 0;  // a line's end point is (w, h)
  int image = 0, frame = 0;
  std::string text;
  DrawState state;
};

class HeadlessGraphics : public Graphics {
 public:
  explicit HeadlessGraphics(HeadlessInput* input) : input_(input) {}

  void SetAppTitle(const std::string& title) override { this->title = title; }
  std::vector<DisplayMode> GraphicsModes() override { return modes; }
  void SetGraphicsDriver(int engine) override { driver_ = engine; }
  int GraphicsDriver() const override { return driver_; }
  bool OpenDisplay(int width, int height, int depth, int hertz) override;
  void EndGraphics() override;
  bool DisplayOpen() const override { return open_; }
  void Cls() override { ++clears; }
  void Flip(int sync) override;
  Pixmap GrabPixmap(int x, int y, int width, int height) override;
  int DisplayWidth() const override { return width_; }
  int DisplayHeight() const override { return height_; }

  void DrawRect(float x, float y, float w, float h) override;
  void DrawLine(float x1, float y1, float x2, float y2) override;
  void DrawImage(int image, float x, float y, int frame) override;
  void DrawText(const std::string& text, float x, float y) override;

  // Calls of the frame being drawn, and of the last frame shown.
  const std::vector<DrawCall>& Current() const { return current_; }
  const std::vector<DrawCall>& LastFrame() const { return last_frame_; }
  // Texts drawn in the last frame shown.
  std::vector<std::string> LastFrameTexts() const;
  bool LastFrameHasText(const std::string& text) const;

  std::string title;
  // When set by a test, OpenDisplay fails with this as its reason.
  std::string refuse_display;
  std::vector<DisplayMode> modes = {
      {640, 480, 32, 60},  {800, 600, 32, 60},   {1024, 768, 32, 60}, {1280, 720, 32, 60},
      {1280, 800, 32, 60}, {1920, 1080, 32, 60}, {800, 600, 16, 60},  {1024, 768, 16, 60},
  };
  int flips = 0;  // frames shown so far
  int clears = 0;
  int opens = 0;  // displays opened so far
  int last_depth = -1;
  // Called after every flip with the number of frames shown; a test can steer from here.
  std::function<void(int)> on_flip;

 protected:
  void SubmitQuad(const Quad&) override {}
  void ReleaseTexture(Texture&) override {}

 private:
  void Record(DrawCall call);

  HeadlessInput* input_;
  int driver_ = 0;
  bool open_ = false;
  int width_ = 0, height_ = 0;
  std::vector<DrawCall> current_, last_frame_;
};

// Input from a script: events take effect at the first poll at or after their frame (the
// number of frames shown) or their virtual millisecond.
class HeadlessInput : public Input {
 public:
  void PollSystem() override;
  bool KeyDown(int code) override;
  int KeyHit(int code) override;
  int GetChar() override;
  void FlushKeys() override;
  bool MouseDown(int button) override;
  int MouseHit(int button) override;
  float VirtualMouseX() override { return mouse_x_; }
  float VirtualMouseY() override { return mouse_y_; }
  void MoveMouse(float x, float y) override;
  void HideMouse() override { pointer_shown = false; }
  void ShowMouse() override { pointer_shown = true; }
  int JoyCount() override;
  int JoySerial(int port) override;
  bool JoyStandard(int port) override;
  std::string JoyName(int port) override;
  int JoyButtonMask(int port) override;
  float JoyAxis(int port, int axis) override;
  float JoyHat(int port) override;
  bool JoyDown(int button, int port) override;
  // Keeps this system's lines (platform::PadMappingLines for "Linux") in `mappings`.
  int AddJoyMappings(const std::string& text) override;
  bool AppTerminate() override { return terminate_; }

  // A pad at its port (its index in `joysticks`).
  struct Joystick {
    std::string name = "Pad";
    int button_mask = 0xfff;
    float axes[kAxisCount] = {};
    float hat = -1;
    int buttons = 0;  // bits of the buttons held
    bool standard = false;
    bool attached = true;  // a pulled-out pad reads as nothing at all
    int arrivals = 1;      // its serial while attached; Plug counts it up
  };
  void Unplug(int port);
  // Attaches `pad` at `port` (the ports below it stay as they are, empty if new).
  void Plug(int port, Joystick pad);
  // The attached pad at `port`, or nullptr.
  const Joystick* Pad(int port) const;

  // ---- Scripting ----
  void KeyDownAt(int frame, int code);
  void KeyUpAt(int frame, int code);
  // Down at `frame`, up `hold` frames later.
  void TapAt(int frame, int code, int hold = 1);
  void TypeAt(int frame, const std::string& text);
  void MouseMoveAt(int frame, float x, float y);
  void MouseButtonAt(int frame, int button, bool down);
  void CloseAt(int frame);
  // Any change at a given virtual millisecond instead of a frame.
  void AtMillisecond(int64_t ms, std::function<void(HeadlessInput&)> change);
  void AtFrame(int frame, std::function<void(HeadlessInput&)> change);

  // Immediate changes (also what scripted events do).
  void SetKey(int code, bool down);
  void Type(const std::string& text);
  void SetMouseButton(int button, bool down);
  void RequestClose() { terminate_ = true; }

  std::vector<Joystick> joysticks;
  std::vector<std::string> mappings;
  bool pointer_shown = true;

  // Wired by the back-end.
  const int* frame_counter = nullptr;
  const int64_t* clock = nullptr;

 private:
  struct Event {
    int frame = -1;
    int64_t ms = -1;
    std::function<void(HeadlessInput&)> change;
  };

  std::vector<Event> events_;
  std::set<int> held_, tapped_;  // tapped: went down and up since the last poll
  std::map<int, int> hits_;
  std::vector<int> chars_;
  size_t char_pos_ = 0;
  bool buttons_[kMouseLast + 1] = {};  // mouse buttons at their numbers
  std::map<int, int> mouse_hits_;
  float mouse_x_ = 0, mouse_y_ = 0;
  bool terminate_ = false;
};

// The installed headless back-end, for tests to script and inspect.
struct Headless {
  HeadlessSystem* system = nullptr;
  HeadlessGraphics* graphics = nullptr;
  HeadlessInput* input = nullptr;
  HeadlessAudio* audio = nullptr;
};

// Creates the headless back-end and installs it; the audio layer offers `drivers`.
Headless Install(std::vector<std::string> drivers = {"dummy"});

}  // namespace platform::headless

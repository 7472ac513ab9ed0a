// The frame hook: the last call of every frame. It draws the overlays, handles the keys
// that work everywhere, paces to 60 frames per second and shows the frame.
#pragma once
#include <array>
#include <cstdint>

struct FrameState {
  int64_t LastFrame = 0;  // clock right after the previous frame was shown
  int64_t LastShownUs = -1;  // the same moment to the microsecond
  std::array<int64_t, 16> FlipUs{};  // how long the recent flips took, in microseconds
  int64_t Flips = 0;                  // flips so far (FlipUs is filled round)
  int Frametook = 0;
  int frameavg = 0;
  int FramesPerSec = 0;
  int SkipDraw = 0;      // alternates every frame
  int OptionScreen = 0;  // the options panel is wanted
  int PanelEscape = 0;   // Escape went to the options panel over a game and is still held
  int fc = 0;            // figure of the last memory-collection step
  int mx = 0, my = 0;    // pointer in virtual units, this frame
  int wx = 0, wy = 0;    // and the previous frame
};

// Read-only: the hook and the functions below are the only way to change it.
extern const FrameState& Frame;

// Whether the hook draws the pointer; it shows anyway while any of the options panel does.
enum class Pointer { kHidden, kShown };

// Returns what the pause menu returned when it opened in this call, else 0.
int fps(Pointer pointer);

// Moves slow-system mode's alternation on by one frame, for a loop that shows its frames
// without the hook (the "Game Over" card); it then draws and shows only when SkippedFrame()
// is false.
void AlternateFrame();

// The previous frame counts as shown now, so the first frame's pace starts here.
void StartFrameClock();
// The options panel is wanted (it slides out), or no longer (it slides away); Tab toggles.
// Closing it drops the display changes made on it that "Apply" did not take.
void OpenOptionScreen();
void CloseOptionScreen();
// The pointer as the input reads it now becomes this frame's, and this frame's the
// previous one's; the hook does it once a frame, after drawing.
void TrackPointer();

// As at the start of a run.
void ResetFrame();

// Scripted input. A key pressed and released in one poll reads as held until the next poll
// (the real back-end keeps such a tap longer, until a read has seen it).
#include "platform/headless/headless.h"

#include "platform/common/pad_mappings.h"

namespace platform::headless {

// Ends the taps kept over from the previous poll before applying due events. In the other order, a
// tap applied now would be dropped at once and no read would see it.
void HeadlessInput::PollSystem() {
  for (int code : tapped_) held_.erase(code);
  tapped_.clear();
  // Without a counter or clock the time reads as 0, so events for frame 0 or millisecond 0 still
  // come due.
  int frame = frame_counter ? *frame_counter : 0;
  int64_t now = clock ? *clock : 0;
  // Events may schedule further events, so walk by index and take due ones out in order.
  for (size_t i = 0; i < events_.size();) {
    const Event& e = events_[i];
    // A value of -1 marks the measure an event doesn't use. Late events count as due: one for
    // frame 3 still fires if the next poll comes at frame 5.
    bool due = (e.frame >= 0 && frame >= e.frame) || (e.ms >= 0 && now >= e.ms);
    if (!due) {
      ++i;
      continue;
    }
    // Moved out and erased before it runs, because the change may add to events_ and so invalidate
    // `e`. The index stays put, as the next event has slid into this place; events added by the
    // change are reached in the same walk.
    auto change = std::move(events_[i].change);
    events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(i));
    change(*this);
  }
}

void HeadlessInput::SetKey(int code, bool down) {
  if (down) {
    // A repeated press of a key that is already held is not a new hit.
    if (!held_.count(code)) ++hits_[code];
    held_.insert(code);
    // Pressed again after a release in the same poll: the pending release is cancelled, or the
    // next poll would let go of a key that is down.
    tapped_.erase(code);
  } else if (held_.count(code)) {
    // Released in the same poll it went down in: keep it held until the next poll.
    tapped_.insert(code);
  }
}

bool HeadlessInput::KeyDown(int code) {
  return held_.count(code) > 0;
}

// Reading takes the count away: after two separate presses it gives 2, then 0.
int HeadlessInput::KeyHit(int code) {
  auto it = hits_.find(code);
  if (it == hits_.end()) return 0;
  int n = it->second;
  hits_.erase(it);
  return n;
}

void HeadlessInput::Type(const std::string& text) {
  // Going through unsigned char keeps codes above 127 positive: byte 0xE9 is queued as 233, not as
  // a negative number.
  for (unsigned char c : text) chars_.push_back(c);
}

int HeadlessInput::GetChar() {
  if (char_pos_ >= chars_.size()) return 0;
  // Only the position moves; characters already read stay in chars_ until FlushKeys, which has to
  // reset both together.
  return chars_[char_pos_++];
}

void HeadlessInput::FlushKeys() {
  chars_.clear();
  char_pos_ = 0;
  // Only the counts go. Keys and buttons that are held stay held.
  hits_.clear();
  mouse_hits_.clear();
}

void HeadlessInput::SetMouseButton(int button, bool down) {
  if (button < kMouseLeft || button > kMouseLast) return;
  if (down && !buttons_[button]) ++mouse_hits_[button];
  buttons_[button] = down;
}

bool HeadlessInput::MouseDown(int button) {
  return button >= kMouseLeft && button <= kMouseLast && buttons_[button];
}

int HeadlessInput::MouseHit(int button) {
  int n = mouse_hits_[button];
  mouse_hits_[button] = 0;
  return n;
}

void HeadlessInput::MoveMouse(float x, float y) {
  mouse_x_ = x;
  mouse_y_ = y;
}

// The joystick reads below go through this check, so a bad port and a detached pad both give the
// resting values.
const HeadlessInput::Joystick* HeadlessInput::Pad(int port) const {
  if (port < 0 || port >= static_cast<int>(joysticks.size()) || !joysticks[port].attached)
    return nullptr;
  return &joysticks[port];
}

void HeadlessInput::Unplug(int port) {
  // The entry stays in the list, so the other ports keep their numbers and `arrivals` is there for
  // the next Plug.
  if (port >= 0 && port < static_cast<int>(joysticks.size())) joysticks[port].attached = false;
}

void HeadlessInput::Plug(int port, Joystick pad) {
  if (port < 0) return;
  // Plugging port 2 into an empty list creates ports 0 to 2 as detached entries with no arrivals,
  // then fills port 2, whose serial becomes 1.
  while (static_cast<int>(joysticks.size()) <= port) {
    Joystick empty;
    empty.attached = false;
    empty.arrivals = 0;
    joysticks.push_back(empty);
  }
  Joystick& at = joysticks[port];
  // Continues the port's own count and ignores the one in `pad`: after serial 1, unplugging and
  // plugging again gives 2, so a reader can tell the pad is newly attached.
  pad.arrivals = at.arrivals + 1;
  pad.attached = true;
  at = pad;
}

int HeadlessInput::JoyCount() {
  // Looks for the highest attached port rather than counting pads: with a pad only at port 2 the
  // answer is 3.
  for (int port = static_cast<int>(joysticks.size()); port > 0; --port)
    if (joysticks[port - 1].attached) return port;
  return 0;
}

int HeadlessInput::JoySerial(int port) {
  const Joystick* pad = Pad(port);
  return pad ? pad->arrivals : 0;
}

bool HeadlessInput::JoyStandard(int port) {
  const Joystick* pad = Pad(port);
  return pad && pad->standard;
}

std::string HeadlessInput::JoyName(int port) {
  const Joystick* pad = Pad(port);
  return pad ? pad->name : "";
}

int HeadlessInput::JoyButtonMask(int port) {
  const Joystick* pad = Pad(port);
  return pad ? pad->button_mask : 0;
}

float HeadlessInput::JoyAxis(int port, int axis) {
  const Joystick* pad = Pad(port);
  if (!pad || axis < 0 || axis >= kAxisCount) return 0;
  return pad->axes[axis];
}

float HeadlessInput::JoyHat(int port) {
  const Joystick* pad = Pad(port);
  return pad ? pad->hat : -1;
}

bool HeadlessInput::JoyDown(int button, int port) {
  const Joystick* pad = Pad(port);
  // Stopping at 30 keeps the shift clear of the sign bit of a 32-bit int.
  if (!pad || button < 0 || button > 30) return false;
  return (pad->buttons >> button) & 1;
}

int HeadlessInput::AddJoyMappings(const std::string& text) {
  const std::vector<std::string> lines = PadMappingLines(text, "Linux");
  mappings.insert(mappings.end(), lines.begin(), lines.end());
  return static_cast<int>(lines.size());
}

void HeadlessInput::AtFrame(int frame, std::function<void(HeadlessInput&)> change) {
  events_.push_back({frame, -1, std::move(change)});
}

void HeadlessInput::AtMillisecond(int64_t ms, std::function<void(HeadlessInput&)> change) {
  events_.push_back({-1, ms, std::move(change)});
}

void HeadlessInput::KeyDownAt(int frame, int code) {
  AtFrame(frame, [code](HeadlessInput& in) { in.SetKey(code, true); });
}

void HeadlessInput::KeyUpAt(int frame, int code) {
  AtFrame(frame, [code](HeadlessInput& in) { in.SetKey(code, false); });
}

void HeadlessInput::TapAt(int frame, int code, int hold) {
  KeyDownAt(frame, code);
  // With a hold of 0 both events fall in one poll, in this order, and the key still reads as held
  // until the next poll.
  KeyUpAt(frame + hold, code);
}

void HeadlessInput::TypeAt(int frame, const std::string& text) {
  AtFrame(frame, [text](HeadlessInput& in) { in.Type(text); });
}

void HeadlessInput::MouseMoveAt(int frame, float x, float y) {
  AtFrame(frame, [x, y](HeadlessInput& in) { in.MoveMouse(x, y); });
}

void HeadlessInput::MouseButtonAt(int frame, int button, bool down) {
  AtFrame(frame, [button, down](HeadlessInput& in) { in.SetMouseButton(button, down); });
}

void HeadlessInput::CloseAt(int frame) {
  AtFrame(frame, [](HeadlessInput& in) { in.RequestClose(); });
}

}  // namespace platform::headless

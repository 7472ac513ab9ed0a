// The software mixer: fixed-point resampling with linear interpolation, balance panning and
// a peak limiter on the summed output.
#include "platform/common/mixer.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr int kChunkFrames = 512;   // mixed at a time, so the sum stays in the cache
// The limiter keeps every output sample within this, a dB under full scale: the sound
// server's resampler after us overshoots a limited signal by a fraction of a dB.
constexpr float kCeiling = 0.89f;
constexpr double kReleaseSeconds = 0.2;  // how fast the limiter lets the level back up
constexpr double kOne = 4294967296.0;    // 1.0 in the 32.32 fixed-point positions
// The slowest rate above 0 (six octaves down), so a sound always ends within 64 times its
// length.
constexpr float kMinRate = 1.0f / 64;
constexpr float kMaxRate = 64;

enum class State { kIdle, kPaused, kPlaying };

}  // namespace

struct Mixer::Sound {
  std::vector<float> samples;  // one silent frame more than `frames`, for interpolation
  int channels = 1;
  int rate = 44100;
  uint64_t frames = 0;
};

struct Mixer::Channel {
  int handle = 0;
  int sound_id = 0;
  const Sound* sound = nullptr;
  uint64_t pos = 0;  // frames of the sound, 32.32 fixed point
  float volume = 1;
  float pan = 0;
  float rate = 1;
  bool ducks = false;
  State state = State::kIdle;
  uint64_t last_use = 0;
};

Mixer::Mixer(int device_rate)
    : device_rate_(std::clamp(device_rate, 8000, kMaxSoundRate)), bus_(2 * kChunkFrames, 0.0f) {
  channels_.reserve(kMaxChannels);
}

Mixer::~Mixer() = default;

void Mixer::SetDeviceRate(int rate) {
  std::lock_guard lock(mutex_);
  device_rate_ = std::clamp(rate, 8000, kMaxSoundRate);
}

int Mixer::device_rate() const {
  std::lock_guard lock(mutex_);
  return device_rate_;
}

int Mixer::AddSound(DecodedSound decoded) {
  if (decoded.empty() || decoded.channels < 1 || decoded.channels > 2 ||
      decoded.rate < kMinSoundRate || decoded.rate > kMaxSoundRate) {
    return 0;
  }
  auto sound = std::make_unique<Sound>();
  sound->channels = decoded.channels;
  sound->rate = decoded.rate;
  sound->frames = decoded.frames();
  sound->samples = std::move(decoded.samples);
  sound->samples.resize((sound->frames + 1) * sound->channels, 0.0f);
  std::lock_guard lock(mutex_);
  int handle = next_sound_++;
  sounds_[handle] = std::move(sound);
  return handle;
}

size_t Mixer::SampleBytes() const {
  std::lock_guard lock(mutex_);
  size_t bytes = 0;
  for (const auto& [handle, sound] : sounds_) bytes += sound->samples.capacity() * sizeof(float);
  return bytes;
}

void Mixer::FreeSound(int sound) {
  std::unique_ptr<Sound> doomed;  // destroyed after the lock is released
  std::lock_guard lock(mutex_);
  auto it = sounds_.find(sound);
  if (it == sounds_.end()) return;
  for (Channel& c : channels_) {
    if (c.sound_id == sound) {
      c.state = State::kIdle;
      c.sound = nullptr;
      c.sound_id = 0;
    }
  }
  doomed = std::move(it->second);
  sounds_.erase(it);
}

Mixer::Channel* Mixer::Find(int handle) {
  auto it = slot_of_.find(handle);
  if (it == slot_of_.end()) return nullptr;
  Channel& c = channels_[it->second];
  c.last_use = ++clock_;
  return &c;
}

const Mixer::Channel* Mixer::Find(int handle) const {
  auto it = slot_of_.find(handle);
  return it == slot_of_.end() ? nullptr : &channels_[it->second];
}

// A slot for a new channel: a fresh one while we have fewer than kMaxChannels, else the
// one idle longest (or, if all are busy, the one untouched longest).
Mixer::Channel& Mixer::TakeSlot() {
  if (channels_.size() < kMaxChannels) {
    channels_.emplace_back();  // within the reserved size, so slots never move
    return channels_.back();
  }
  auto older = [](const Channel& a, const Channel& b) {
    bool a_idle = a.state == State::kIdle;
    bool b_idle = b.state == State::kIdle;
    return a_idle != b_idle ? a_idle : a.last_use < b.last_use;
  };
  Channel& c = *std::min_element(channels_.begin(), channels_.end(), older);
  slot_of_.erase(c.handle);
  c = Channel{};
  return c;
}

int Mixer::AllocChannel() {
  std::lock_guard lock(mutex_);
  Channel& c = TakeSlot();
  c.handle = next_channel_++;
  c.last_use = ++clock_;
  slot_of_[c.handle] = static_cast<size_t>(&c - channels_.data());
  return c.handle;
}

void Mixer::Cue(int sound, int channel) {
  std::lock_guard lock(mutex_);
  Channel* c = Find(channel);
  if (!c) {
    // A handle we gave out whose slot was taken over: give it a slot again.
    if (channel <= 0 || channel >= next_channel_) return;
    c = &TakeSlot();
    c->handle = channel;
    c->last_use = ++clock_;
    slot_of_[channel] = static_cast<size_t>(c - channels_.data());
  }
  auto it = sounds_.find(sound);
  c->pos = 0;
  c->sound = it == sounds_.end() ? nullptr : it->second.get();
  c->sound_id = c->sound ? sound : 0;
  c->state = c->sound ? State::kPaused : State::kIdle;
}

void Mixer::Resume(int channel) {
  std::lock_guard lock(mutex_);
  Channel* c = Find(channel);
  if (c && c->state == State::kPaused) c->state = State::kPlaying;
}

void Mixer::Stop(int channel) {
  std::lock_guard lock(mutex_);
  if (Channel* c = Find(channel)) c->state = State::kIdle;
}

bool Mixer::Playing(int channel) const {
  std::lock_guard lock(mutex_);
  const Channel* c = Find(channel);
  return c && c->state != State::kIdle;
}

void Mixer::SetVolume(int channel, float volume) {
  std::lock_guard lock(mutex_);
  Channel* c = Find(channel);
  if (c && !std::isnan(volume)) c->volume = std::clamp(volume, 0.0f, 1.0f);
}

void Mixer::SetPan(int channel, float pan) {
  std::lock_guard lock(mutex_);
  Channel* c = Find(channel);
  if (c && !std::isnan(pan)) c->pan = std::clamp(pan, -1.0f, 1.0f);
}

void Mixer::SetRate(int channel, float rate) {
  std::lock_guard lock(mutex_);
  Channel* c = Find(channel);
  if (!c || std::isnan(rate)) return;
  c->rate = rate > 0 ? std::clamp(rate, kMinRate, kMaxRate) : 0.0f;
}

void Mixer::SetDucking(int channel, bool ducks) {
  std::lock_guard lock(mutex_);
  if (Channel* c = Find(channel)) c->ducks = ducks;
}

std::optional<ChannelInfo> Mixer::Inspect(int channel) const {
  std::lock_guard lock(mutex_);
  const Channel* c = Find(channel);
  if (!c) return std::nullopt;
  return ChannelInfo{c->sound_id, c->volume, c->pan, c->rate, c->ducks, c->state == State::kPaused,
                     c->state == State::kPlaying};
}

int Mixer::sound_count() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(sounds_.size());
}

uint64_t Mixer::Step(const Channel& c) const {
  return static_cast<uint64_t>(static_cast<double>(c.sound->rate) * c.rate / device_rate_ * kOne);
}

void Mixer::MixChannel(Channel& c, float* out, int frames) {
  const uint64_t step = Step(c);
  if (step == 0) {
    // A sound that does not move would only hold one sample value: nothing to hear.
    c.state = State::kIdle;
    return;
  }
  const uint64_t end = c.sound->frames << 32;
  const int n = static_cast<int>(std::min<uint64_t>(frames, (end - c.pos + step - 1) / step));
  const float left = c.volume * std::min(1.0f, 1.0f - c.pan);
  const float right = c.volume * std::min(1.0f, 1.0f + c.pan);
  const float* s = c.sound->samples.data();
  uint64_t pos = c.pos;
  constexpr float kFrac = 1.0f / 4294967296.0f;
  if (c.sound->channels == 1) {
    for (int i = 0; i < n; ++i, pos += step) {
      const size_t k = pos >> 32;
      const float f = static_cast<float>(pos & 0xFFFFFFFFu) * kFrac;
      const float v = s[k] + (s[k + 1] - s[k]) * f;
      out[2 * i] += v * left;
      out[2 * i + 1] += v * right;
    }
  } else {
    for (int i = 0; i < n; ++i, pos += step) {
      const size_t k = (pos >> 32) * 2;
      const float f = static_cast<float>(pos & 0xFFFFFFFFu) * kFrac;
      out[2 * i] += (s[k] + (s[k + 2] - s[k]) * f) * left;
      out[2 * i + 1] += (s[k + 1] + (s[k + 3] - s[k + 1]) * f) * right;
    }
  }
  c.pos = pos;
  if (c.pos >= end) c.state = State::kIdle;
}

// Instant attack, smooth exponential release: quiet output passes unchanged, and a loud
// sum is turned down just enough to stay under the ceiling instead of wrapping or clipping.
void Mixer::Limit(float* out, int frames) {
  const float release = static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * device_rate_)));
  float g = limiter_gain_;
  for (int i = 0; i < frames; ++i) {
    const float peak = std::max(std::fabs(out[2 * i]), std::fabs(out[2 * i + 1]));
    g += (1.0f - g) * release;
    if (peak * g > kCeiling) g = kCeiling / peak;
    out[2 * i] *= g;
    out[2 * i + 1] *= g;
  }
  limiter_gain_ = g;
}

// Adds the chunk of the channels that don't duck to `out`, at a gain that eases toward the
// duck while a ducking channel plays and back to 1 after.
void Mixer::AddDucked(float* out, const float* bus, int frames, bool ducking) {
  const auto ease = [this](double seconds) {
    return static_cast<float>(1.0 - std::exp(-1.0 / (seconds * device_rate_)));
  };
  const float aim = ducking ? std::pow(10.0f, -kDuckDecibels / 20) : 1.0f;
  const float step = ease(ducking ? kDuckAttack : kDuckRelease);
  float g = duck_gain_;
  for (int i = 0; i < frames; ++i) {
    g += (aim - g) * step;
    out[2 * i] += bus[2 * i] * g;
    out[2 * i + 1] += bus[2 * i + 1] * g;
  }
  duck_gain_ = g;
}

void Mixer::Mix(float* out, int frames) {
  std::lock_guard lock(mutex_);
  std::fill(out, out + 2 * static_cast<size_t>(std::max(frames, 0)), 0.0f);
  for (int done = 0; done < frames; done += kChunkFrames) {
    const int n = std::min(kChunkFrames, frames - done);
    float* chunk = out + 2 * static_cast<size_t>(done);
    float* bus = bus_.data();
    std::fill(bus, bus + 2 * n, 0.0f);
    bool ducking = false;
    for (Channel& c : channels_) {
      if (c.state != State::kPlaying) continue;
      ducking = ducking || c.ducks;
      MixChannel(c, c.ducks ? chunk : bus, n);
    }
    AddDucked(chunk, bus, n, ducking);
    Limit(chunk, n);
  }
}

void Mixer::Skip(int64_t frames) {
  if (frames <= 0) return;
  std::lock_guard lock(mutex_);
  duck_gain_ = 1;  // the skipped time is too long for a duck to outlast it
  for (Channel& c : channels_) {
    if (c.state != State::kPlaying) continue;
    const uint64_t step = Step(c);
    const uint64_t left = step == 0 ? 0 : ((c.sound->frames << 32) - c.pos + step - 1) / step;
    if (static_cast<uint64_t>(frames) >= left) {
      c.pos = c.sound->frames << 32;
      c.state = State::kIdle;
    } else {
      c.pos += step * static_cast<uint64_t>(frames);
    }
  }
}

}  // namespace platform

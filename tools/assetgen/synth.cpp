// Sound synthesis primitives: envelopes, a state-variable filter, FM bells and a Schroeder reverb.
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

// Builds sounds in mono float buffers at kRate. AddBell and MixInto add to a buffer and lengthen
// it as needed, while FadeOut, Saturate and Normalize rework it in place, the last two after
// scanning it for its peak. Reverb runs RoomChannel once per side, which sums four Comb loops and
// sends the sum through two Allpass stages.
float Envelope(float t, float attack, float decay) {
  if (t < 0.0f) return 0.0f;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

float NoteHz(int semitonesFromA4) { return 440.0f * std::pow(2.0f, semitonesFromA4 / 12.0f); }

void Svf::Set(float cutoffHz, float q) {
  f_ = 2.0f * std::sin(kPi * std::min(cutoffHz, kRate * 0.2f) / kRate);
  damp_ = 1.0f / std::max(q, 0.5f);
}

// Each call reads the band_ left by the one before, so samples must arrive in order and separate
// signals need separate filters.
float Svf::Low(float in) {
  low_ += f_ * band_;
  high_ = in - low_ - damp_ * band_;
  band_ += f_ * high_;
  return low_;
}

void AddBell(Samples& out, float start, const Bell& bell) {
  // Six time constants: by then the tone has fallen to e^-6, about 0.25% of its gain, so little is
  // lost at the cut.
  const int begin = At(start), length = At(bell.seconds * 6.0f);
  if (static_cast<int>(out.size()) < begin + length) out.resize(static_cast<size_t>(begin + length), 0.0f);
  for (int i = 0; i < length; ++i) {
    float t = static_cast<float>(i) / kRate;
    float amp = Envelope(t, 0.002f, bell.seconds);
    float mod = bell.index * std::exp(-t / (bell.seconds * 0.5f)) * std::sin(2.0f * kPi * bell.hz * bell.ratio * t);
    out[static_cast<size_t>(begin + i)] += bell.gain * amp * std::sin(2.0f * kPi * bell.hz * t + mod);
  }
}

void MixInto(Samples& out, const Samples& in, int offset, float gain) {
  if (out.size() < in.size() + static_cast<size_t>(offset)) out.resize(in.size() + static_cast<size_t>(offset), 0.0f);
  for (size_t i = 0; i < in.size(); ++i) out[i + static_cast<size_t>(offset)] += in[i] * gain;
}

namespace {

// Feedback comb with a low-pass in the loop, as in the classic Schroeder-Moorer room.
class Comb {
 public:
  Comb(int length, float feedback, float damping) : buf_(static_cast<size_t>(length), 0.0f), fb_(feedback), damp_(damping) {}
  float Step(float in) {
    float out = buf_[pos_];
    store_ = out * (1.0f - damp_) + store_ * damp_;
    buf_[pos_] = in + store_ * fb_;
    pos_ = (pos_ + 1) % buf_.size();
    return out;
  }

 private:
  std::vector<float> buf_;
  float fb_, damp_, store_ = 0.0f;
  size_t pos_ = 0;
};

class Allpass {
 public:
  explicit Allpass(int length) : buf_(static_cast<size_t>(length), 0.0f) {}
  float Step(float in) {
    float b = buf_[pos_];
    buf_[pos_] = in + b * 0.5f;
    pos_ = (pos_ + 1) % buf_.size();
    return b - in;
  }

 private:
  std::vector<float> buf_;
  size_t pos_ = 0;
};

Samples RoomChannel(const Samples& in, float roomSize, float damping, int spread) {
  const int combLengths[4] = {1116, 1188, 1277, 1356};
  std::vector<Comb> combs;
  // Room size 1 gives feedback 0.98; from about 1.07 it would reach 1 and the echoes would no
  // longer die away.
  for (int len : combLengths) combs.emplace_back(len + spread, 0.7f + 0.28f * roomSize, damping);
  Allpass a1(556 + spread), a2(441 + spread);
  Samples out(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    float s = 0.0f;
    for (Comb& c : combs) s += c.Step(in[i] * 0.015f);
    out[i] = a2.Step(a1.Step(s));
  }
  return out;
}

}  // namespace

void Reverb(const Samples& in, float roomSize, float damping, Samples& left, Samples& right) {
  // Written before the right side is computed, so `in` must not be the same buffer as `left`.
  left = RoomChannel(in, roomSize, damping, 0);
  right = RoomChannel(in, roomSize, damping, 23);
}

void FadeOut(Samples& s, float seconds) {
  const size_t n = s.size(), fade = std::min(n, static_cast<size_t>(At(seconds)));
  // With fade = 4 the factors are 1, 0.75, 0.5 and 0.25; a zero fade skips the loop and with it
  // the division.
  for (size_t i = n - fade; i < n; ++i) s[i] *= static_cast<float>(n - i) / static_cast<float>(fade);
}

void Normalize(Samples& s, float peak) {
  float top = 0.0f;
  for (float v : s) top = std::max(top, std::fabs(v));
  if (top <= 0.0f) return;
  const float k = peak / top;
  // At most half the length, so the ramps at the two ends never overlap.
  const size_t fade = std::min<size_t>(s.size() / 2, 64);
  for (size_t i = 0; i < s.size(); ++i) {
    float g = k;
    if (i < fade) g *= static_cast<float>(i) / fade;
    if (s.size() - 1 - i < fade) g *= static_cast<float>(s.size() - 1 - i) / fade;
    s[i] *= g;
  }
}

void Saturate(Samples& s, float drive) {
  float top = 0.0f;
  for (float v : s) top = std::max(top, std::fabs(v));
  if (top <= 0.0f) return;
  // With drive 2 the peak becomes tanh(2), about 0.96, and a sample at half the peak tanh(1),
  // about 0.76.
  for (float& v : s) v = std::tanh(drive * v / top);
}

}  // namespace assetgen

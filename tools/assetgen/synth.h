// Sound synthesis for the generator: buffers, envelopes, filters, FM bells and a small reverb.
#pragma once

#include <vector>

#include "noise.h"

namespace assetgen {

constexpr int kRate = 44100;
constexpr float kPi = 3.14159265358979f;

using Samples = std::vector<float>;

inline int At(float seconds) { return static_cast<int>(seconds * kRate); }

// Attack-then-exponential-decay envelope: rises linearly over `attack` seconds, then falls by
// a factor e every `decay` seconds.
float Envelope(float t, float attack, float decay);

// Semitone steps from A4 (440 Hz).
float NoteHz(int semitonesFromA4);

// Chamberlin state-variable filter, one sample at a time.
class Svf {
 public:
  void Set(float cutoffHz, float q);
  float Low(float in);   // feeds `in`, returns the low-pass output
  float Band() const { return band_; }
  float High() const { return high_; }

 private:
  float f_ = 0.1f, damp_ = 1.0f, low_ = 0.0f, band_ = 0.0f, high_ = 0.0f;
};

struct Bell {
  float hz = 880.0f;
  float seconds = 1.0f;   // decay time constant of the tone
  float ratio = 1.0f;     // modulator frequency / carrier frequency
  float index = 1.0f;     // modulation depth at the strike, fading twice as fast as the tone
  float gain = 0.3f;
};

// Adds an FM bell struck at `start` seconds to `out`, growing the buffer when needed.
void AddBell(Samples& out, float start, const Bell& bell);

// Adds `in` to `out` starting at sample `offset`, scaled by `gain`.
void MixInto(Samples& out, const Samples& in, int offset, float gain);

// Stereo room: the left and right wet signals of the mono input, as long as the input
// (pad the input with silence to keep the tail).
void Reverb(const Samples& in, float roomSize, float damping, Samples& left, Samples& right);

// Fades the last `seconds` of `s` out linearly.
void FadeOut(Samples& s, float seconds);

// Soft-clips the sound driven `drive` times past its own peak: the quieter body of a sound
// comes up against its loudest instant.
void Saturate(Samples& s, float drive);

// Scales so that the loudest sample reaches `peak`; adds short fades at both ends.
void Normalize(Samples& s, float peak);

}  // namespace assetgen

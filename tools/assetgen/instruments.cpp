// The music engine's instruments, 16-bit mono WAV at 44.1 kHz in the game folder's music/:
// two drum sets (d1-1 to d1-8 and d2-1 to d2-8) and three each of bass, lead and
// accompaniment. Every melodic sample sounds the pitch of the note letter q (a C: C2 for the
// basses, C5 for the leads, C4 for the accompaniments), since the sequencer plays note
// letters as rates relative to it.
#include <cmath>
#include <functional>
#include <string>

#include "assets.h"
#include "audio_writer.h"

namespace assetgen {

namespace {

constexpr float kBassHz = 65.406f;        // C2
constexpr float kAccompanyHz = 261.626f;  // C4
constexpr float kLeadHz = 523.251f;       // C5

// Peak levels: at the default volumes (master and music at 50, so each note plays at a
// quarter of its sample) the five voices sum to about -20 dBFS RMS with peaks near -3 dBFS.
// Louder settings lean on the mixer's limiter at the loudest moments.
constexpr float kDrumPeak = 1.0f, kBassPeak = 0.95f, kMelodicPeak = 0.8f;

using Voice = std::function<float(float t, float noise)>;

// Renders `seconds` of a voice (fed a fixed white-noise stream), fades its tail and
// normalises it.
Samples Render(float seconds, uint64_t seed, float peak, const Voice& voice) {
  Rng rng(seed);
  Samples s(static_cast<size_t>(At(seconds)), 0.0f);
  for (size_t i = 0; i < s.size(); ++i) s[i] = voice(static_cast<float>(i) / kRate, rng.Range(-1.0f, 1.0f));
  FadeOut(s, std::min(0.05f, seconds / 4));
  Normalize(s, peak);
  return s;
}

// A sine whose pitch falls from `from` to `to` Hz with time constant `fall`; the phase is the
// integral of that pitch, so the sweep is smooth.
float Sweep(float t, float from, float to, float fall) {
  const float phase = to * t + (from - to) * fall * (1.0f - std::exp(-t / fall));
  return std::sin(2.0f * kPi * phase);
}

// Noise through a filter kept across calls; `pick` chooses its low, band or high output.
struct Filtered {
  Svf f;
  int pick = 2;  // 0 low, 1 band, 2 high
  Filtered(float hz, float q, int out) : pick(out) { f.Set(hz, q); }
  float operator()(float in) {
    const float low = f.Low(in);
    return pick == 0 ? low : pick == 1 ? f.Band() : f.High();
  }
};

// A metallic tone: six square-ish partials at inharmonic ratios, as cymbals and cowbells have.
float Metal(float t, float base, const float* ratios, int n) {
  float v = 0;
  for (int k = 0; k < n; ++k) v += std::sin(2.0f * kPi * base * ratios[k] * t) > 0 ? 1.0f : -1.0f;
  return v / static_cast<float>(n);
}

// Drum set 1: kick, snare, closed hat, open hat, clap, low tom, high tom, crash.
Samples DrumSet1(int n) {
  static const float kCymbal[6] = {1.0f, 1.4471f, 1.6170f, 1.9265f, 2.5028f, 2.6637f};
  switch (n) {
    case 1: return Render(0.45f, 101, kDrumPeak, [](float t, float) {
        return Sweep(t, 160.0f, 48.0f, 0.04f) * Envelope(t, 0.001f, 0.16f);
      });
    case 2: {
      Filtered body(2200.0f, 0.7f, 1);
      return Render(0.3f, 102, kDrumPeak, [body](float t, float w) mutable {
        return 0.55f * Sweep(t, 240.0f, 180.0f, 0.02f) * Envelope(t, 0.001f, 0.05f) + body(w) * Envelope(t, 0.001f, 0.09f);
      });
    }
    case 3: {
      Filtered hiss(7000.0f, 0.8f, 2);
      return Render(0.09f, 103, kDrumPeak * 0.6f, [hiss](float t, float w) mutable {
        return (hiss(w) + 0.3f * Metal(t, 340.0f, kCymbal, 6)) * Envelope(t, 0.0005f, 0.018f);
      });
    }
    case 4: {
      Filtered hiss(6500.0f, 0.8f, 2);
      return Render(0.5f, 104, kDrumPeak * 0.55f, [hiss](float t, float w) mutable {
        return (hiss(w) + 0.35f * Metal(t, 340.0f, kCymbal, 6)) * Envelope(t, 0.001f, 0.16f);
      });
    }
    case 5: {
      Filtered band(1300.0f, 2.0f, 1);
      return Render(0.35f, 105, kDrumPeak, [band](float t, float w) mutable {
        // Three quick slaps and a short room tail, as hands clap.
        const float slaps = Envelope(t, 0.0005f, 0.006f) + Envelope(t - 0.011f, 0.0005f, 0.006f) +
                            Envelope(t - 0.022f, 0.0005f, 0.07f);
        return band(w) * slaps;
      });
    }
    case 6: return Render(0.6f, 106, kDrumPeak, [](float t, float w) {
        return Sweep(t, 130.0f, 92.0f, 0.08f) * Envelope(t, 0.001f, 0.2f) + 0.05f * w * Envelope(t, 0.0f, 0.01f);
      });
    case 7: return Render(0.5f, 107, kDrumPeak, [](float t, float w) {
        return Sweep(t, 210.0f, 150.0f, 0.07f) * Envelope(t, 0.001f, 0.16f) + 0.05f * w * Envelope(t, 0.0f, 0.01f);
      });
    default: {
      Filtered hiss(5000.0f, 0.6f, 2);
      return Render(1.6f, 108, kDrumPeak * 0.6f, [hiss](float t, float w) mutable {
        return (hiss(w) + 0.4f * Metal(t, 420.0f, kCymbal, 6)) * Envelope(t, 0.002f, 0.45f);
      });
    }
  }
}

// Drum set 2, a lighter kit: deep kick, rim shot, shaker, ride bell, finger snap, low conga,
// high conga, cowbell.
Samples DrumSet2(int n) {
  static const float kBell[2] = {1.0f, 1.5f};
  switch (n) {
    case 1: return Render(0.7f, 201, kDrumPeak, [](float t, float) {
        return std::tanh(1.6f * Sweep(t, 110.0f, 45.0f, 0.03f)) * Envelope(t, 0.002f, 0.3f);
      });
    case 2: {
      Filtered click(3200.0f, 3.0f, 1);
      return Render(0.12f, 202, kDrumPeak * 0.8f, [click](float t, float w) mutable {
        return (click(w) + 0.6f * std::sin(2.0f * kPi * 820.0f * t)) * Envelope(t, 0.0003f, 0.02f);
      });
    }
    case 3: {
      Filtered hiss(9000.0f, 1.5f, 1);
      return Render(0.14f, 203, kDrumPeak * 0.5f, [hiss](float t, float w) mutable {
        return hiss(w) * Envelope(t, 0.02f, 0.03f);
      });
    }
    case 4: return Render(1.2f, 204, kDrumPeak * 0.5f, [](float t, float) {
        return (std::sin(2.0f * kPi * 1180.0f * t + 1.2f * std::sin(2.0f * kPi * 1180.0f * 2.76f * t)) +
                0.3f * std::sin(2.0f * kPi * 2470.0f * t)) * Envelope(t, 0.001f, 0.35f);
      });
    case 5: {
      Filtered band(2400.0f, 4.0f, 1);
      return Render(0.2f, 205, kDrumPeak * 0.8f, [band](float t, float w) mutable {
        return band(w) * Envelope(t, 0.0005f, 0.025f);
      });
    }
    case 6: return Render(0.45f, 206, kDrumPeak, [](float t, float w) {
        return Sweep(t, 230.0f, 196.0f, 0.02f) * Envelope(t, 0.001f, 0.12f) + 0.1f * w * Envelope(t, 0.0f, 0.004f);
      });
    case 7: return Render(0.35f, 207, kDrumPeak, [](float t, float w) {
        return Sweep(t, 350.0f, 294.0f, 0.015f) * Envelope(t, 0.001f, 0.09f) + 0.1f * w * Envelope(t, 0.0f, 0.004f);
      });
    default: return Render(0.4f, 208, kDrumPeak * 0.6f, [](float t, float) {
        return Metal(t, 562.0f, kBell, 2) * Envelope(t, 0.001f, 0.08f);
      });
  }
}

// Harmonic partials 1 to `count` with amplitudes falling as 1/k^tilt: a band-limited
// sawtooth-like tone (tilt 1) or a softer one.
float Partials(float t, float hz, int count, float tilt, float detune = 0) {
  float v = 0;
  for (int k = 1; k <= count; ++k) {
    const float f = hz * static_cast<float>(k) * (1.0f + detune * static_cast<float>(k % 2 ? 1 : -1));
    if (f > kRate * 0.45f) break;
    v += std::sin(2.0f * kPi * f * t) / std::pow(static_cast<float>(k), tilt);
  }
  return v;
}

Samples Bass(int n) {
  switch (n) {
    case 1: {  // round picked bass: a saw through a closing low-pass
      Svf f;
      return Render(1.0f, 301, kBassPeak, [f](float t, float) mutable {
        f.Set(180.0f + 1400.0f * std::exp(-t / 0.06f), 1.2f);
        return f.Low(Partials(t, kBassHz, 24, 1.0f)) * Envelope(t, 0.003f, 0.35f);
      });
    }
    case 2:  // sub bass: a driven sine, whose overtones carry it on small speakers too
      return Render(1.0f, 302, kBassPeak, [](float t, float) {
        const float sine = std::sin(2.0f * kPi * kBassHz * t) + 0.35f * std::sin(4.0f * kPi * kBassHz * t);
        return std::tanh(2.2f * sine) * Envelope(t, 0.004f, 0.45f);
      });
    default: {  // reedy synth bass: odd partials, filter wobbling shut
      Svf f;
      return Render(0.8f, 303, kBassPeak, [f](float t, float) mutable {
        f.Set(300.0f + 900.0f * std::exp(-t / 0.12f), 2.0f);
        float odd = 0;
        for (int k = 1; k <= 23; k += 2) odd += std::sin(2.0f * kPi * kBassHz * static_cast<float>(k) * t) / static_cast<float>(k);
        return f.Low(odd) * Envelope(t, 0.003f, 0.25f);
      });
    }
  }
}

Samples Lead(int n) {
  switch (n) {
    case 1:  // FM bell
      return Render(1.4f, 401, kMelodicPeak, [](float t, float) {
        const float mod = 2.2f * std::exp(-t / 0.25f) * std::sin(2.0f * kPi * kLeadHz * 2.0f * t);
        return std::sin(2.0f * kPi * kLeadHz * t + mod) * Envelope(t, 0.002f, 0.5f);
      });
    case 2: {  // plucked string: a soft saw losing its overtones quickly, driven a little so
               // its body holds up against the pluck
      return Render(1.2f, 402, kMelodicPeak, [](float t, float) {
        float v = 0;
        for (int k = 1; k <= 14; ++k)
          v += std::sin(2.0f * kPi * kLeadHz * static_cast<float>(k) * t) / static_cast<float>(k) *
               std::exp(-t * (2.0f + 2.5f * static_cast<float>(k)));
        return std::tanh(1.8f * v) * Envelope(t, 0.001f, 10.0f);
      });
    }
    default:  // soft square with a gentle vibrato coming in
      return Render(1.0f, 403, kMelodicPeak, [](float t, float) {
        const float vib = 1.0f + 0.004f * std::min(1.0f, t / 0.3f) * std::sin(2.0f * kPi * 5.5f * t);
        const float hz = kLeadHz * vib;
        float odd = 0;
        for (int k = 1; k <= 9; k += 2) odd += std::sin(2.0f * kPi * hz * static_cast<float>(k) * t) / static_cast<float>(k * k) * 2.0f;
        return odd * Envelope(t, 0.01f, 0.4f);
      });
  }
}

Samples Accompany(int n) {
  switch (n) {
    case 1:  // electric piano: a low-index FM tine
      return Render(1.5f, 501, kMelodicPeak, [](float t, float) {
        const float mod = 0.9f * std::exp(-t / 0.4f) * std::sin(2.0f * kPi * kAccompanyHz * t);
        return (std::sin(2.0f * kPi * kAccompanyHz * t + mod) +
                0.15f * std::sin(2.0f * kPi * kAccompanyHz * 14.0f * t) * std::exp(-t / 0.02f)) *
               Envelope(t, 0.002f, 0.6f);
      });
    case 2:  // warm pad: two slightly detuned soft saws, slow attack
      return Render(1.6f, 502, kMelodicPeak, [](float t, float) {
        return (Partials(t, kAccompanyHz, 10, 1.5f, 0.0015f) + Partials(t, kAccompanyHz * 1.003f, 10, 1.5f)) *
               Envelope(t, 0.08f, 0.7f);
      });
    default:  // marimba: fundamental and the fourth partial, short
      return Render(0.9f, 503, kMelodicPeak, [](float t, float) {
        return (std::sin(2.0f * kPi * kAccompanyHz * t) * std::exp(-t / 0.3f) +
                0.35f * std::sin(2.0f * kPi * kAccompanyHz * 4.0f * t) * std::exp(-t / 0.05f)) *
               Envelope(t, 0.001f, 10.0f);
      });
  }
}

}  // namespace

void MakeInstruments(const std::string& musicDir) {
  for (int n = 1; n <= 8; ++n) {
    SaveWav(DrumSet1(n), musicDir + "/d1-" + std::to_string(n) + ".wav");
    SaveWav(DrumSet2(n), musicDir + "/d2-" + std::to_string(n) + ".wav");
  }
  for (int n = 1; n <= 3; ++n) {
    SaveWav(Bass(n), musicDir + "/bass" + std::to_string(n) + ".wav");
    SaveWav(Lead(n), musicDir + "/lead" + std::to_string(n) + ".wav");
    SaveWav(Accompany(n), musicDir + "/accompany" + std::to_string(n) + ".wav");
  }
}

}  // namespace assetgen

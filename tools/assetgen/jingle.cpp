// Common/open.ogg: the start-up and badge jingle. Bell arpeggios over C, F and G, a soft pad
// and a plucked bass, landing on a strummed C major chord with a few high sparkles; stereo.
#include <algorithm>
#include <cmath>
#include <string>

#include "assets.h"
#include "audio_writer.h"

namespace assetgen {

namespace {

constexpr float kLength = 4.4f;

struct Stereo {
  Samples left, right;
  // Mixes a mono voice in at `pan` (-1 left .. 1 right) with constant power.
  void Add(const Samples& voice, float pan, float gain) {
    float angle = (pan + 1.0f) * 0.25f * kPi;
    MixInto(left, voice, 0, gain * std::cos(angle));
    MixInto(right, voice, 0, gain * std::sin(angle));
  }
};

// A warm held chord tone: two slightly detuned oscillators with a few harmonics.
void AddPad(Samples& out, float start, float end, float hz, float gain) {
  const int begin = At(start), stop = At(std::min(end + 1.0f, kLength));
  if (static_cast<int>(out.size()) < stop) out.resize(static_cast<size_t>(stop), 0.0f);
  for (int i = begin; i < stop; ++i) {
    float t = static_cast<float>(i) / kRate - start;
    float env = std::min(1.0f, t / 0.15f) * (t + start > end ? std::exp(-(t + start - end) / 0.25f) : 1.0f);
    float v = 0.0f;
    for (float detune : {1.0f, 1.003f}) {
      float w = 2.0f * kPi * hz * detune * t;
      v += std::sin(w) + 0.3f * std::sin(2.0f * w) + 0.12f * std::sin(3.0f * w);
    }
    out[static_cast<size_t>(i)] += gain * env * v;
  }
}

// A plucked bass note: a sine with its octave, fading.
void AddBass(Samples& out, float start, float hz, float decay, float gain) {
  const int begin = At(start), stop = At(kLength);
  if (static_cast<int>(out.size()) < stop) out.resize(static_cast<size_t>(stop), 0.0f);
  for (int i = begin; i < stop; ++i) {
    float t = static_cast<float>(i) / kRate - start;
    float w = 2.0f * kPi * hz * t;
    out[static_cast<size_t>(i)] += gain * Envelope(t, 0.006f, decay) * (std::sin(w) + 0.35f * std::sin(2.0f * w));
  }
}

}  // namespace

void MakeJingle(const std::string& commonDir) {
  // Semitones from A4: C5 = 3, E5 = 7, F5 = 8, G5 = 10, A5 = 12, B5 = 14, C6 = 15, D6 = 17, E6 = 19.
  struct Note {
    float at;
    int note;
  };
  const Note arpeggio[] = {{0.00f, 3},  {0.14f, 7},  {0.28f, 10}, {0.42f, 15}, {0.60f, 8},  {0.74f, 12},
                           {0.88f, 15}, {1.02f, 12}, {1.20f, 10}, {1.34f, 14}, {1.48f, 17}, {1.62f, 14}};
  Stereo mix;
  Samples bells;
  float pan = -0.35f;
  for (const Note& n : arpeggio) {
    Samples one;
    AddBell(one, n.at, {NoteHz(n.note), 0.45f, 2.0f, 0.9f, 0.22f});
    mix.Add(one, pan, 1.0f);
    MixInto(bells, one, 0, 1.0f);
    pan = -pan;
  }
  // The closing chord, strummed upward, then sparkles.
  const int chord[] = {3, 7, 10, 15, 19};
  for (int k = 0; k < 5; ++k) {
    Samples one;
    AddBell(one, 1.85f + 0.025f * k, {NoteHz(chord[k]), 1.0f, 2.0f, 0.8f, 0.2f});
    mix.Add(one, -0.4f + 0.2f * k, 1.0f);
    MixInto(bells, one, 0, 1.0f);
  }
  const Note sparkle[] = {{2.05f, 22}, {2.2f, 27}, {2.38f, 31}};
  for (const Note& n : sparkle) {
    Samples one;
    AddBell(one, n.at, {NoteHz(n.note), 0.3f, 3.0f, 0.5f, 0.07f});
    mix.Add(one, n.note % 2 ? 0.5f : -0.5f, 1.0f);
    MixInto(bells, one, 0, 1.0f);
  }
  Samples pad, bass;
  const float chordStart[4] = {0.0f, 0.6f, 1.2f, 1.85f}, chordEnd[4] = {0.6f, 1.2f, 1.85f, 3.3f};
  const int padNotes[4][3] = {{-9, -5, -2}, {-16, -12, -9}, {-14, -10, -7}, {-9, -5, -2}};  // C4, F3, G3, C4 triads
  const int bassNotes[4] = {-21, -28, -26, -21};                                               // C3, F2, G2, C3
  for (int c = 0; c < 4; ++c) {
    for (int note : padNotes[c]) AddPad(pad, chordStart[c], chordEnd[c], NoteHz(note), 0.045f);
    AddBass(bass, chordStart[c], NoteHz(bassNotes[c]), c == 3 ? 0.9f : 0.35f, 0.3f);
  }
  mix.Add(pad, 0.0f, 1.0f);
  mix.Add(bass, 0.0f, 1.0f);

  bells.resize(static_cast<size_t>(At(kLength)), 0.0f);
  Samples wetL, wetR;
  Reverb(bells, 0.75f, 0.35f, wetL, wetR);
  MixInto(mix.left, wetL, 0, 0.7f);
  MixInto(mix.right, wetR, 0, 0.7f);
  mix.left.resize(static_cast<size_t>(At(kLength)), 0.0f);
  mix.right.resize(static_cast<size_t>(At(kLength)), 0.0f);

  // One gain for both channels keeps the stereo picture.
  float top = 0.0f;
  for (size_t i = 0; i < mix.left.size(); ++i) top = std::max({top, std::fabs(mix.left[i]), std::fabs(mix.right[i])});
  for (Samples* channel : {&mix.left, &mix.right}) {
    for (float& v : *channel) v *= 0.8f / top;
    FadeOut(*channel, 0.5f);
  }
  SaveOgg(mix.left, mix.right, 0.5f, commonDir + "/open.ogg");
}

}  // namespace assetgen

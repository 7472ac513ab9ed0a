// The game's sound effects, 16-bit mono WAV at 44.1 kHz in the game folder:
// 003.wav a tile crumbling, 004.wav falling into a hole, 005.wav a life lost (played over the
// crumble that cost it), 098.wav the menu chime (also the level-finished sound), 099.wav a soft
// step. Their peaks sit near full scale so that at the
// default volumes they stand out over the music.
#include <algorithm>
#include <cmath>
#include <string>

#include "assets.h"
#include "audio_writer.h"

namespace assetgen {

namespace {

// A stone tap: a falling low thump, a puff of dark noise and a faint click on top.
Samples Step() {
  Rng rng(99);
  Samples s(static_cast<size_t>(At(0.16f)), 0.0f);
  Svf body, click;
  body.Set(850.0f, 0.8f);
  click.Set(2600.0f, 3.0f);
  float phase = 0.0f;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) / kRate;
    phase += 2.0f * kPi * (95.0f + 80.0f * std::exp(-t / 0.012f)) / kRate;
    float noise = rng.Range(-1.0f, 1.0f);
    float thump = std::sin(phase) * Envelope(t, 0.002f, 0.03f) * 0.9f;
    float puff = body.Low(noise) * Envelope(t, 0.001f, 0.022f) * 1.4f;
    click.Low(noise);
    s[i] = thump + puff + click.Band() * Envelope(t, 0.0005f, 0.006f) * 0.5f;
  }
  Saturate(s, 4.0f);
  Normalize(s, 0.9f);
  return s;
}

// A short burst of band-passed noise: one pebble of debris.
void AddGrain(Samples& s, Rng& rng, float start, float hz, float q, float length, float gain) {
  Svf f;
  f.Set(hz, q);
  const int begin = At(start), n = At(length * 8.0f);
  for (int j = 0; j < n && begin + j < static_cast<int>(s.size()); ++j) {
    f.Low(rng.Range(-1.0f, 1.0f));
    s[static_cast<size_t>(begin + j)] += f.Band() * Envelope(j / static_cast<float>(kRate), 0.0008f, length) * gain;
  }
}

// A crack, a gritty crunch over a low rumble, and a shower of pebbles that grows duller as it
// falls away.
Samples Crumble() {
  Rng rng(3);
  Samples s(static_cast<size_t>(At(1.2f)), 0.0f);
  Svf crack, rumble, crunch;
  crack.Set(2500.0f, 0.7f);
  rumble.Set(200.0f, 0.9f);
  crunch.Set(1100.0f, 1.2f);
  float phase = 0.0f, grit = 0.0f, gritAim = 0.0f;
  int gritLeft = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) / kRate;
    float noise = rng.Range(-1.0f, 1.0f);
    // The crunch is gated on and off every few milliseconds, like grains breaking.
    if (--gritLeft <= 0) {
      gritAim = rng.Unit() < 0.45f ? rng.Range(0.5f, 1.0f) : 0.05f;
      gritLeft = rng.Int(At(0.002f), At(0.007f));
    }
    grit += (gritAim - grit) * 0.08f;
    crack.Low(noise);
    crunch.Low(noise);
    phase += 2.0f * kPi * (55.0f + 45.0f * std::exp(-t / 0.05f)) / kRate;
    s[i] = crack.High() * Envelope(t, 0.0005f, 0.01f) * 0.8f + rumble.Low(noise) * Envelope(t, 0.008f, 0.2f) * 2.2f +
           std::sin(phase) * Envelope(t, 0.004f, 0.15f) * 0.45f + crunch.Band() * grit * Envelope(t, 0.004f, 0.14f) * 1.6f;
  }
  for (int g = 0; g < 50; ++g) {
    float when = 0.015f + 0.8f * std::pow(rng.Unit(), 1.6f);
    float hz = 500.0f + 2200.0f * rng.Unit() * (1.0f - 0.5f * when / 0.8f);
    AddGrain(s, rng, when, hz, rng.Range(4.0f, 12.0f), rng.Range(0.004f, 0.02f), rng.Range(0.25f, 0.6f) * std::exp(-when / 0.45f));
  }
  Saturate(s, 3.0f);
  FadeOut(s, 0.1f);
  Normalize(s, 0.95f);
  return s;
}

// Two bright bells a fifth apart over a soft octave, in a small room.
Samples Chime() {
  Samples dry;
  const float c6 = NoteHz(15), g6 = NoteHz(22);
  AddBell(dry, 0.0f, {c6, 0.35f, 2.0f, 1.2f, 0.4f});
  AddBell(dry, 0.0f, {c6, 0.12f, 3.51f, 0.6f, 0.12f});
  AddBell(dry, 0.0f, {c6 * 0.5f, 0.4f, 1.0f, 0.3f, 0.15f});
  AddBell(dry, 0.07f, {g6, 0.35f, 2.0f, 1.2f, 0.36f});
  AddBell(dry, 0.07f, {g6, 0.1f, 3.51f, 0.6f, 0.1f});
  dry.resize(static_cast<size_t>(At(1.5f)), 0.0f);
  Samples left, right;
  Reverb(dry, 0.5f, 0.4f, left, right);
  for (size_t i = 0; i < dry.size(); ++i) dry[i] += (left[i] + right[i]) * 0.5f * 0.6f;
  FadeOut(dry, 0.4f);
  Normalize(dry, 0.9f);
  return dry;
}

// Falling into a hole: a whistle gliding down from high to low with a rush of air under it,
// fading into the depth, and a dull thud far below.
Samples Fall() {
  Rng rng(4);
  Samples s(static_cast<size_t>(At(1.3f)), 0.0f);
  Svf air;
  float phase = 0.0f;
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float hz = 160.0f + 900.0f * std::exp(-t / 0.32f);
    phase += 2.0f * kPi * hz * (1.0f + 0.015f * std::sin(2.0f * kPi * 7.0f * t)) / kRate;
    air.Set(300.0f + 2500.0f * std::exp(-t / 0.3f), 1.5f);
    air.Low(rng.Range(-1.0f, 1.0f));
    const float fade = std::min(1.0f, t / 0.02f) * std::exp(-t / 0.45f);
    s[i] = (0.7f * std::sin(phase) + 0.6f * air.Band()) * fade;
    const float tt = t - 0.85f;
    if (tt > 0.0f) s[i] += 0.5f * std::sin(2.0f * kPi * (70.0f * tt + 40.0f * 0.03f * (1.0f - std::exp(-tt / 0.03f)))) * Envelope(tt, 0.003f, 0.09f);
  }
  Saturate(s, 2.5f);
  FadeOut(s, 0.1f);
  Normalize(s, 0.95f);
  return s;
}

// A life lost: a heavy low blow and a buzzing tone that falls a minor third and sags, under
// the crumble's crack, so a counted crumble sounds darker and longer than the free first one.
Samples LifeLost() {
  Rng rng(5);
  Samples s(static_cast<size_t>(At(0.75f)), 0.0f);
  Svf buzz, blow;
  blow.Set(160.0f, 0.8f);
  float phase = 0.0f, sub = 0.0f;
  const float high = NoteHz(-17), low = NoteHz(-20);  // E3, then C#3
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float hz = (t < 0.16f ? high : low) * (1.0f - 0.08f * std::max(0.0f, t - 0.16f));
    phase += hz / kRate;
    phase -= std::floor(phase);
    sub += 2.0f * kPi * (48.0f + 30.0f * std::exp(-t / 0.04f)) / kRate;
    const float saw = 2.0f * phase - 1.0f;
    buzz.Set(500.0f + 1800.0f * std::exp(-t / 0.2f), 1.4f);
    const float tone = buzz.Low(saw) * std::min(1.0f, t / 0.01f) * std::exp(-t / 0.38f);
    const float thud = std::sin(sub) * Envelope(t, 0.003f, 0.12f) + blow.Low(rng.Range(-1.0f, 1.0f)) * Envelope(t, 0.001f, 0.05f) * 2.0f;
    s[i] = 0.75f * tone + 0.9f * thud;
  }
  Saturate(s, 2.5f);
  FadeOut(s, 0.12f);
  Normalize(s, 0.95f);
  return s;
}

}  // namespace

void MakeSoundEffects(const std::string& gameDir) {
  SaveWav(Crumble(), gameDir + "/003.wav");
  SaveWav(Fall(), gameDir + "/004.wav");
  SaveWav(LifeLost(), gameDir + "/005.wav");
  SaveWav(Chime(), gameDir + "/098.wav");
  SaveWav(Step(), gameDir + "/099.wav");
}

}  // namespace assetgen

// The sequencer: one step per due beat, voices transposed by the chord, muted voices
// brought in early at the end of a progression, the next pattern after step 63.
#include "music/sequencer.h"

#include <algorithm>
#include <cstdint>

#include "music/music_private.h"
#include "music/patterns.h"
#include "platform/platform.h"
#include "state/settings.h"

namespace {

// Music volume times master volume as a 0..1 factor, read at every note; a hand-edited
// setup file can hold any number, hence the 64-bit product and the clamp.
float NoteVolume() {
  const int64_t product = static_cast<int64_t>(Settings.Options[kOptMusicVolume]) * Settings.Options[kOptMasterVolume];
  return std::clamp(static_cast<float>(product) / 100.0f / 100.0f, 0.0f, 1.0f);
}

// 1 during the last chord of the progression, 2 during its last 8 steps, else 0; and the
// chord value of the current step.
int EndFlag(float& chord) {
  const int64_t length = static_cast<int64_t>(Music.QRVM_Chord.size());
  int flag = 0;
  const int64_t e = Music.QRVM_RowAt / 8 + static_cast<int64_t>(Music.QRVM_PatternAt - 1) * 8;
  if (e >= 2 * length - 1) flag = 2;
  const int64_t c = Music.QRVM_RowAt / 16 + static_cast<int64_t>(Music.QRVM_PatternAt - 1) * 4;
  chord = c >= 0 && c < length ? NoteValue(Music.QRVM_Chord[static_cast<size_t>(c)]) : 0.0f;
  if (c >= length - 1 && flag == 0) flag = 1;
  return flag;
}

bool Silent(int v, int flag) {
  if (Music.QRVM_Mute[v] != 1) return false;
  const int go = Music.QRVM_MuteAheadGo[v];
  const bool early = Music.QRVM_MuteAhead[v] == 0 && ((flag == 1 && go == 1) || (flag == 2 && (go == 1 || go == 2)));
  return !early;
}

// Cuts the voice's sounding note and starts `sample` on a new channel.
void StartNote(int v, int sample, float pan, bool centre, float rate, bool melodic, float volume) {
  auto& snd = platform::Snd();
  int& chan = MusicEngine.Channel[v];
  if (chan != 0 && snd.ChannelPlaying(chan)) {
    snd.StopChannel(chan);
    chan = 0;
  }
  chan = snd.AllocChannel();
  if (chan == 0) return;
  snd.CueSound(sample, chan);
  if (!centre) snd.SetChannelPan(chan, pan);
  if (melodic) snd.SetChannelRate(chan, rate);
  snd.SetChannelVolume(chan, volume);
  snd.ResumeChannel(chan);
}

}  // namespace

void QRVM_Play() {
  MusicState& m = MusicEngine;
  if (m.QRVM_Playing == 0) return;
  if (platform::Sys().Millisecs() <= m.QRVM_BeatAt) return;
  m.QRVM_BeatAt += m.QRVM_Tempo;
  if (++m.QRVM_RowAt >= kPatternSteps) {
    m.QRVM_RowAt = 0;
    QRVM_NextPattern();
  }
  float chord = 0;
  const int flag = EndFlag(chord);
  const float volume = NoteVolume();
  const float side = m.QRVM_StereoSeperation;
  for (int v = 0; v < kVoices; ++v) {
    const float value = m.QRVM_Pattern[v][m.QRVM_RowAt];
    if (Silent(v, flag)) continue;
    if (v == kVoiceDrumA || v == kVoiceDrumB) {
      const int d = static_cast<int>(value);
      if (d < 1 || d > 8) continue;
      const int set = v == kVoiceDrumA ? kInstDrumSet1 : kInstDrumSet2;
      StartNote(v, m.QRVM_inst[set + d], v == kVoiceDrumA ? side : -side, false, 1, false, volume);
      continue;
    }
    if (value == 0) continue;
    const int kind = v - 1;  // QRVM_PatternUse entry: 1 bass, 2 melody, 3 accompaniment
    const int first = v == kVoiceBass ? kInstBass : v == kVoiceMelody ? kInstLead : kInstAccompany;
    const float pan = v == kVoiceBass ? -side : side;
    StartNote(v, m.QRVM_inst[first + m.QRVM_PatternUse[kind]], pan, v == kVoiceMelody, value * chord, true,
              v == kVoiceAccompany ? volume / 2 : volume);
  }
}

void QRVM_Stop() {
  MusicEngine.QRVM_Playing = 0;
  auto& snd = platform::Snd();
  for (int& chan : MusicEngine.Channel) {
    if (chan != 0 && snd.ChannelPlaying(chan)) snd.StopChannel(chan);
    chan = 0;
  }
}

void StopMusicVoice(int voice) {
  if (voice < 0 || voice >= kMusicSlots) return;
  int& chan = MusicEngine.Channel[voice];
  auto& snd = platform::Snd();
  if (chan != 0 && snd.ChannelPlaying(chan)) {
    snd.StopChannel(chan);
    chan = 0;
  }
}

void QRVM_Pan(float fnf) { MusicEngine.QRVM_StereoSeperation = fnf; }

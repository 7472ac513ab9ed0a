// Music in the whole game on the headless back-end, with the shipped songs and instruments:
// the title screen's song plays (heard in the mixer's output), a game starts its own, the
// pause menu keeps it going, and the title's song starts again after the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "music/music_state.h"
#include "platform/keys.h"
#include "state/app.h"
#include "support/fixture.h"

namespace {

class MusicInGame : public testing_support::WholeRunTest {};

// The song position in steps since the song started.
int64_t SongSteps() { return static_cast<int64_t>(Music.QRVM_SongAt) * 64 + Music.QRVM_RowAt; }

bool AnyVoiceSounding(platform::headless::HeadlessAudio& audio) {
  for (int v = 0; v < 5; ++v) {
    const auto info = audio.ChannelState(Music.Channel[v]);
    if (info && info->sounding) return true;
  }
  return false;
}

TEST_F(MusicInGame, TitleGamePauseAndTitleAgain) {
  MakeGameTree(true);
  auto& in = *hl.input;
  enum Phase { kWaitTitle, kListen, kStart, kPlaying, kPaused, kWalk, kDone } phase = kWaitTitle;
  int mark = 0;
  int64_t steps_at_pause = 0;
  std::vector<float> heard;
  float title_peak = 0;
  int title_tempo = 0, game_tempo = 0, busy_frames = 0, listened = 0;
  bool paused_song_moved = false, title_again = false, walked = false;
  // The "Game Over" card: song steps played while it is up, and what was heard in its last
  // half second.
  int64_t steps_at_card = -1, card_steps = -1;
  std::vector<float> card_heard;

  // The pause menu waits for Escape to go up without drawing, so the release is timed by the
  // clock rather than by frames.
  auto escape_at = [&](int frame) {
    in.AtFrame(frame, [this](auto& i) {
      i.SetKey(vk::Escape, true);
      i.AtMillisecond(hl.system->now_ms + 100, [](auto& j) { j.SetKey(vk::Escape, false); });
    });
  };
  hl.graphics->on_flip = [&](int f) {
    // A game that never gets where the script expects ends the run instead of hanging.
    if (f == 20000 && phase < kDone) {
      ADD_FAILURE() << "stuck in phase " << phase;
      in.RequestClose();
      in.AtMillisecond(hl.system->now_ms + 3000, [](auto& i) { i.SetKey(vk::Space, true); });
      phase = kDone;
    }
    switch (phase) {
      case kWaitTitle:
        if (Shows("Hit [Tab] for settings")) {
          EXPECT_EQ(Music.QRVM_Playing, 1);
          title_tempo = Music.QRVM_Tempo;
          hl.audio->RecordOutput(&heard);
          mark = f;
          phase = kListen;
        }
        break;
      case kListen:
        ++listened;
        busy_frames += AnyVoiceSounding(*hl.audio) ? 1 : 0;
        if (f == mark + 300) {
          hl.audio->RecordOutput(nullptr);
          for (float v : heard) title_peak = std::max(title_peak, std::fabs(v));
          in.TapAt(f + 1, vk::Z, 3);
          phase = kStart;
        }
        break;
      case kStart:
        if (App.InGame == GamePhase::kPlaying) {
          EXPECT_EQ(Music.QRVM_Playing, 1);
          game_tempo = Music.QRVM_Tempo;
          escape_at(f + 60);
          phase = kPlaying;
        }
        break;
      case kPlaying:
        if (App.InGame == GamePhase::kPauseMenu) {
          steps_at_pause = SongSteps();
          mark = f;
          phase = kPaused;
        }
        break;
      case kPaused:
        if (f == mark + 120) {
          paused_song_moved = SongSteps() - steps_at_pause >= 10 && Music.QRVM_Playing == 1;
          escape_at(f + 1);
          phase = kWalk;
        }
        break;
      case kWalk:
        if (App.InGame == GamePhase::kPlaying && !walked) {
          // Level 1 on Easy starts at the bottom of a strip: a hole lies to the left.
          in.KeyDownAt(f + 30, vk::Left);
          in.KeyUpAt(f + 40, vk::Left);
          in.TypeAt(f + 200, "Mu");
          in.TapAt(f + 210, vk::Return, 0);
          walked = true;
        }
        if (walked && steps_at_card < 0 && App.InGame == GamePhase::kPlaying &&
            Shows("Game Over")) {
          steps_at_card = SongSteps();
          hl.audio->RecordOutput(&card_heard);
        }
        if (steps_at_card >= 0 && card_steps < 0 && App.InGame == GamePhase::kTitle) {
          card_steps = SongSteps() - steps_at_card;
          hl.audio->RecordOutput(nullptr);
        }
        if (walked && App.InGame == GamePhase::kTitle && Shows("Hit [Tab] for settings")) {
          title_again = Music.QRVM_Playing == 1 && Music.QRVM_Tempo == title_tempo && Music.QRVM_SongAt == 0;
          // Escape closes the program; the closing screen waits for it to go up and for
          // a fresh key.
          const int64_t now = hl.system->now_ms;
          in.AtMillisecond(now + 300, [](auto& i) { i.SetKey(vk::Escape, true); });
          in.AtMillisecond(now + 2000, [](auto& i) { i.SetKey(vk::Escape, false); });
          in.AtMillisecond(now + 5000, [](auto& i) { i.SetKey(vk::Space, true); });
          phase = kDone;
        }
        break;
      case kDone: break;
    }
  };

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(phase, kDone);
  EXPECT_EQ(title_tempo, 150);
  EXPECT_EQ(game_tempo, 120);  // Easy plays its own song
  // Five seconds of the title: something sounds nearly all the time, and it is heard.
  EXPECT_GT(busy_frames, listened * 3 / 4);
  EXPECT_GE(heard.size(), 2u * 44100 * 4);
  EXPECT_GT(title_peak, 0.05f);
  EXPECT_LT(title_peak, 0.97f);  // never pushed into the limiter
  EXPECT_TRUE(paused_song_moved);
  EXPECT_TRUE(title_again);
  // The game's song goes on under the card (at 120 ms a step, 12 steps in its 1.5 s) and is
  // heard to its end, instead of dying away into silence.
  EXPECT_GE(card_steps, 11);
  ASSERT_GE(card_heard.size(), 2u * 44100);
  double sum = 0;
  const size_t half_second = 44100;  // stereo samples
  for (size_t i = card_heard.size() - half_second; i < card_heard.size(); ++i) sum += card_heard[i] * card_heard[i];
  EXPECT_GT(std::sqrt(sum / half_second), 0.01);
  // Every instrument and song loaded.
  const std::string log = testing_support::ReadText(scratch + "Files/Debug.txt");
  EXPECT_NE(log.find("Loading music instruments"), std::string::npos);
  for (const char* trouble : {"Missing : music/", "Damaged : music/", "Song not played"})
    EXPECT_EQ(log.find(trouble), std::string::npos) << trouble;
}

}  // namespace

// Whole games through the headless back-end: scripted keys, the virtual clock, and a snapshot
// of the play state after every frame shown.
#include "game/play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <atomic>
#include <cstdlib>
#include <new>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "functions/assets.h"
#include "functions/comments.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "functions/frame.h"
#include "functions/pause.h"
#include "functions/replay_files.h"
#include "functions/score_tables.h"
#include "functions/scores.h"
#include "functions/setup_file.h"
#include "functions/sound.h"
#include "functions/timedate.h"
#include "game/daily_date.h"
#include "game/daily_run.h"
#include "game/difficulty.h"
#include "game/direction.h"
#include "game/level.h"
#include "game/replay.h"
#include "game/replay_check.h"
#include "platform/keys.h"
#include "state/app.h"
#include "state/debug_log.h"
#include "state/settings.h"
#include "support/bot_player.h"
#include "support/fixture.h"
#include "support/script_server.h"

// Counts the allocations made while `counting` is set. Left out of sanitizer builds, which
// bring their own allocator.
#if !defined(__SANITIZE_ADDRESS__)
#define VORNIC_COUNT_ALLOCATIONS 1
namespace {
bool counting = false;
int allocations = 0;
}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Kept out of line, so the compiler pairs each delete with our new, not with malloc.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

constexpr int kStepGap = 10;  // frames between scripted steps: 8 to walk, 1 to land, 1 spare
constexpr int kEffects[] = {kSfxCrumble, kSfxFall, kSfxLifeLost, kSfxChime, kSfxClick};

// The play state after one frame.
struct Snapshot {
  int px, py, pox, poy, panim;
  int endoflevel, Level, score, Lives, Killed, LeftOver, TotalKills;
  float scrollx, scrolly;
  int figure;  // the frame the figure was drawn with, -1 when not drawn
  std::vector<std::string> texts;
};

class PlayTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    SetDefaultSettings();
    EnterGame(0);
    ShowDebugOverlay(false);
    SetDrawBudgets(50000, 0, 0);
    StartFrameClock();
    auto& g = platform::Gfx();
    g.OpenDisplay(800, 600, 0, 60);
    AssetState images;
    images.BG = g.CreateImage(64, 64, 8, 0);
    images.Wah = g.CreateImage(64, 64, 8, 0);
    images.Crumble = g.CreateImage(64, 64, 4, 0);
    UseStandIns(images);
    const std::string tone = std::string(VORNIC_SOURCE_DIR) + "/tests/data/tone.ogg";
    for (int n : kEffects) SetSoundEffect(n, hl.audio->LoadSound(tone));
    hl.graphics->on_flip = [this](int flips) {
      if (flips > kMaxFrames) throw Runaway{};
      if (AnswerNameEntry()) return;
      const World& w = LastGame().world;
      const Camera& c = LastGame().camera;
      shots.push_back({w.field.px, w.field.py, w.pox, w.poy, w.panim, w.endoflevel, w.Level,
                       w.score, w.Lives, w.Killed, w.LeftOver, w.TotalKills, c.scrollx,
                       c.scrolly, FigureFrame(), hl.graphics->LastFrameTexts()});
    };
  }

  // Once the game is over, the name entry types "Rae" over the name offered and confirms
  // it. True in the name entry's frames.
  bool AnswerNameEntry() {
    if (App.InGame != GamePhase::kTitle) return false;
    ++name_frames;
    if (name_frames == 1) hl.input->Type("Rae");
    if (name_frames == 2) name_texts = hl.graphics->LastFrameTexts();
    if (name_frames == 3) {
      hl.input->SetKey(vk::Return, true);
      hl.input->SetKey(vk::Return, false);
    }
    return true;
  }

  int FigureFrame() const {
    for (const auto& call : hl.graphics->LastFrame())
      if (call.kind == platform::headless::DrawCall::kImage && call.image == Assets.Wah)
        return call.frame;
    return -1;
  }

  // Input scripted for frame n is read by the n-th frame of the game (counted from 0).
  void Play1(int mode) {
    SetGameMode(mode);
    hl.input->PollSystem();
    try {
      PlayGame();
    } catch (const Runaway&) {
      ADD_FAILURE() << "the game did not end within " << kMaxFrames << " frames";
    }
  }

  // Holds `code` for exactly the frames from..to.
  void Hold(int code, int from, int to) {
    hl.input->KeyDownAt(from, code);
    hl.input->KeyUpAt(to, code);
  }
  // One step per key, kStepGap frames apart from frame `first`; returns the frame after.
  int Steps(int first, const std::string& moves) {
    int frame = first;
    for (char m : moves) {
      const int code = m == 'U' ? vk::Up : m == 'D' ? vk::Down : m == 'L' ? vk::Left : vk::Right;
      Hold(code, frame, frame);
      frame += kStepGap;
    }
    return frame;
  }
  // Walks level 1 on Easy to its exit, crumbling three tiles on the way (two counted), and
  // takes it. Returns the frame in which the exit is taken.
  int FinishEasyLevelOne() {
    const int arrived = Steps(5, "ULURUU");
    Hold(vk::Z, arrived, arrived);
    return arrived;
  }
  // The first frame whose snapshot satisfies `pred`, or -1.
  template <typename Pred>
  int FirstFrame(Pred pred) const {
    for (size_t i = 0; i < shots.size(); ++i)
      if (pred(shots[i])) return static_cast<int>(i);
    return -1;
  }
  // Where the figure is: its cell and its offset from it.
  static void ExpectAt(const Snapshot& s, int px, int py, int pox, int poy) {
    EXPECT_EQ(s.px, px);
    EXPECT_EQ(s.py, py);
    EXPECT_EQ(s.pox, pox);
    EXPECT_EQ(s.poy, poy);
  }
  // How the game ended, and the one record it added to the score table; a game that scored
  // nothing asks no name and adds none.
  void ExpectEnded(int endofgame, int score, int lives) const {
    const World& w = LastGame().world;
    EXPECT_EQ(GameInProgress(), nullptr);
    EXPECT_EQ(w.endofgame, endofgame);
    EXPECT_EQ(w.score, score);
    EXPECT_EQ(w.Lives, lives);
    EXPECT_EQ(App.InGame, GamePhase::kTitle);
    if (score == 0) {
      EXPECT_EQ(name_frames, 0) << "a name asked for a game that scored nothing";
      EXPECT_TRUE(Scoreboard.Highscores.empty());
      return;
    }
    ASSERT_EQ(Scoreboard.Highscores.size(), 1u);
    const Scores& r = *Scoreboard.Highscores.front();
    EXPECT_EQ(Scoreboard.High.get(), &r);
    EXPECT_EQ(r.Score, score);
    EXPECT_EQ(r.Quit, endofgame == kPauseQuit ? 1 : 0);
    EXPECT_EQ(r.GameMode, GameMode());
    EXPECT_EQ(r.Name, "Rae");
    EXPECT_EQ(r.Timestamp, Timestamp(""));
    EXPECT_EQ(r.Badges, 0);
    EXPECT_EQ(r.Level, 0);
    EXPECT_EQ(r.GameFlags, 0);
    for (int k = 0; k <= kBestSlots; ++k) EXPECT_EQ(r.Best[k], 0);
  }
  static bool Has(const Snapshot& s, const std::string& text) {
    return std::find(s.texts.begin(), s.texts.end(), text) != s.texts.end();
  }
  // The sound effects played so far, in order (each takes the next entry of the pool).
  std::vector<int> SoundsPlayed() const {
    std::vector<int> played;
    for (int entry = 21; entry <= Sound.LChan; ++entry) {
      const auto info = hl.audio->ChannelState(Sound.Channel[entry]);
      for (int n : kEffects)
        if (info && info->sound == Sound.sfx[n]) played.push_back(n);
    }
    return played;
  }
  static int Count(const std::vector<int>& v, int n) {
    return static_cast<int>(std::count(v.begin(), v.end(), n));
  }

  struct Runaway {};
  static constexpr int kMaxFrames = 3000;
  // The card stays 1.5 s, redrawn every 16 ms meanwhile.
  static constexpr int kCardFrames = (1500 + 15) / 16;
  std::vector<Snapshot> shots;  // shots[i]: after the i-th frame shown
  int name_frames = 0;          // frames of the name entry so far
  std::vector<std::string> name_texts;  // the texts of its second frame
};

TEST_F(PlayTest, FinishingTheFirstEasyLevelScoresItAndCarriesTheLivesOver) {
  const int exit_frame = FinishEasyLevelOne();
  // On level 2 (start (5, 13)), two steps right end in a hole.
  const int level2 = exit_frame + 258;
  Steps(level2 + 5, "RR");
  Play1(kEasy);

  ASSERT_GT(static_cast<int>(shots.size()), level2 + 20);
  const Snapshot& taken = shots[exit_frame];
  EXPECT_EQ(taken.px, 5);
  EXPECT_EQ(taken.py, 5);
  EXPECT_EQ(taken.endoflevel, 3);
  EXPECT_EQ(taken.LeftOver, 2);
  EXPECT_EQ(taken.Killed, 2);
  EXPECT_EQ(taken.Lives, 8);
  EXPECT_TRUE(Has(taken, "Level 1   Exit open"));
  EXPECT_TRUE(Has(taken, "Lives 8"));

  // The tally's lines appear on their thresholds with the live figures.
  struct Line {
    std::string text;
    int endoflevel;
  };
  const Line lines[] = {{"Tiles Remaining 2", 11}, {"- (2*50)", 23},   {"Tiles Killed 2", 36},
                        {"- (2*250)", 48},         {"Z to skip", 11}, {"Level Score : 4400", 120}};
  for (const Line& l : lines) {
    const int shown = FirstFrame([&](const Snapshot& s) { return Has(s, l.text); });
    EXPECT_EQ(shown, exit_frame + l.endoflevel - 3) << l.text;
  }

  // The next level is made 257 frames after the exit was taken.
  EXPECT_EQ(shots[exit_frame + 256].Level, 1);
  EXPECT_EQ(shots[exit_frame + 256].score, 0);
  const Snapshot& next = shots[exit_frame + 257];
  EXPECT_EQ(next.Level, 2);
  EXPECT_EQ(next.endoflevel, 0);
  EXPECT_EQ(next.score, 4400);
  EXPECT_EQ(next.TotalKills, 2);
  ExpectAt(next, 5, 13, 0, 0);
  EXPECT_TRUE(Has(shots[exit_frame + 258], "Lives 8"));
  EXPECT_TRUE(Has(shots[exit_frame + 258], "Level 2"));

  ExpectEnded(kPauseQuit, 4400, 8);

  // Level 1: six landings, three crumbles and the level sound; on level 2 only the first
  // step lands.
  const std::vector<int> sounds = SoundsPlayed();
  EXPECT_EQ(Count(sounds, kSfxClick), 7);
  EXPECT_EQ(Count(sounds, kSfxCrumble), 3);
  EXPECT_EQ(Count(sounds, kSfxChime), 1);
}

// Of level 1's three crumbles the first is free and sounds as a crumble alone; the two that
// cost a life add their own sound, and the window's edge flashes red for half a second from
// the frame that counts the life.
TEST_F(PlayTest, ACrumbleThatCostsALifeSoundsAndFlashesUnlikeTheFreeOne) {
  std::vector<bool> red_edge;  // per frame of play
  auto snapshot = hl.graphics->on_flip;
  hl.graphics->on_flip = [&](int flips) {
    snapshot(flips);
    bool edge = false;
    for (const auto& call : hl.graphics->LastFrame())
      edge = edge || (call.kind == platform::headless::DrawCall::kRect && call.x == 0 && call.y == 0 &&
                      call.state.r == 255 && call.state.g == 40 && call.state.b == 30);
    red_edge.push_back(edge);
  };
  const int exit_frame = FinishEasyLevelOne();
  Steps(exit_frame + 300, "RR");
  Play1(kEasy);

  const std::vector<int> sounds = SoundsPlayed();
  std::vector<bool> costly;  // per crumble: the lost life's sound follows it
  for (size_t i = 0; i < sounds.size(); ++i)
    if (sounds[i] == kSfxCrumble) costly.push_back(i + 1 < sounds.size() && sounds[i + 1] == kSfxLifeLost);
  EXPECT_EQ(costly, (std::vector<bool>{false, true, true}));

  ASSERT_GT(static_cast<int>(red_edge.size()), exit_frame);
  int lost_at = -100;
  for (int f = 1; f <= exit_frame; ++f) {
    if (shots[f].Lives < shots[f - 1].Lives) lost_at = f;
    EXPECT_EQ(red_edge[f], f - lost_at < 30) << "frame " << f;
  }
  EXPECT_EQ(shots[exit_frame].Lives, 8);
}

TEST_F(PlayTest, AStepEndingAsTheTallyEndsLowersNothingOnTheNextLevel) {
  LevelState fresh;
  RandomState rng;
  GetLevel(fresh, 2, kEasy, rng);
  const int exit_frame = FinishEasyLevelOne();
  const int next_level = exit_frame + 257;  // the frame that makes level 2
  Hold(vk::Up, next_level - 7, next_level - 7);  // a step of 8 frames that ends in it
  Steps(next_level + 6, "RR");                 // then into a hole on level 2
  LevelState landed;
  auto snapshot = hl.graphics->on_flip;
  hl.graphics->on_flip = [&](int flips) {
    snapshot(flips);
    if (flips == next_level + 2) landed = LastGame().world.field;  // after the frame that would land the step
  };
  Play1(kEasy);

  ASSERT_GT(static_cast<int>(shots.size()), next_level + 2);
  EXPECT_EQ(shots[next_level].Level, 2);
  EXPECT_EQ(shots[next_level - 1].poy, -56) << "the step ends in the frame of the new level";
  EXPECT_EQ(shots[next_level].poy, 0);
  for (int y = 0; y <= kMapLast; ++y)
    for (int x = 0; x <= kMapLast; ++x)
      EXPECT_EQ(landed.At(x, y), fresh.At(x, y)) << "cell " << x << "," << y;
}

TEST_F(PlayTest, WalkingIntoAHoleEndsTheGameAtOnce) {
  Steps(5, "R");  // (6, 9) is a hole
  Play1(kEasy);

  const int fell = FirstFrame([](const Snapshot& s) { return s.px == 6; });
  ASSERT_GE(fell, 0);
  EXPECT_EQ(fell, 5 + 7);
  // The figure drops out of sight first, with nothing over it; the card then stays up for a
  // second and a half with the score, redrawn meanwhile.
  ASSERT_EQ(static_cast<int>(shots.size()), fell + 1 + kFallLength + kCardFrames);
  for (int k = 0; k < kFallLength; ++k) {
    const Snapshot& s = shots[static_cast<size_t>(fell + 1 + k)];
    EXPECT_EQ(s.figure, 5 + k / kFallHold) << "fall frame " << k;
    EXPECT_FALSE(Has(s, "Game Over")) << "fall frame " << k;
  }
  for (size_t i = static_cast<size_t>(fell + 1 + kFallLength); i < shots.size(); ++i) {
    const std::vector<std::string>& card = shots[i].texts;
    EXPECT_EQ(std::count(card.begin(), card.end(), "Game Over"), 49 + 25 + 1) << "frame " << i;
    EXPECT_TRUE(Has(shots[i], "Score 0") && Has(shots[i], "No score to record")) << "frame " << i;
    EXPECT_EQ(shots[i].figure, -1);
  }

  ExpectEnded(kPauseQuit, 0, 10);
  // The card stays up for a second and a half before the game returns.
  const int64_t card = 1000 + int64_t{fell + 1} * 15 + kFallLength * 16;
  EXPECT_GE(hl.system->now_ms, card + 1500);
  EXPECT_LT(hl.system->now_ms, card + 1500 + 16 * 3);
  // The step into the hole never lands; the fall has its sound.
  EXPECT_EQ(SoundsPlayed(), std::vector<int>{kSfxFall});
}

TEST_F(PlayTest, InSlowSystemModeTheCardShowsEverySecondFrameWithTheFall) {
  SetOption(kOptSlowSystem, 1);
  Steps(5, "R");  // (6, 9) is a hole
  Play1(kEasy);

  const int fell = FirstFrame([](const Snapshot& s) { return s.px == 6; });
  ASSERT_GE(fell, 0);
  // Only the frames that draw are shown, so the fall and the card show half their frames,
  // the fall's with the field and the falling figure.
  const int shown = static_cast<int>(shots.size()) - (fell + 1);
  EXPECT_NEAR(shown, (kFallLength + kCardFrames) / 2, 1);
  ASSERT_GT(shown, 15);
  EXPECT_EQ(shots[static_cast<size_t>(fell) + 1].figure, 5);
  EXPECT_EQ(shots[static_cast<size_t>(fell) + 1 + 5].figure, 6);
  EXPECT_EQ(shots[static_cast<size_t>(fell) + 1 + 10].figure, 7);
  EXPECT_EQ(shots.back().figure, -1);
  EXPECT_GE(hl.system->now_ms, 1000 + int64_t{fell + 1} * 15 + 1500);
}

TEST_F(PlayTest, ACrumbledTileBreaksUpOverItsHole) {
  struct Piece {
    int frame, x, y;
  };
  std::vector<std::vector<Piece>> pieces;  // per frame shown
  auto snapshot = hl.graphics->on_flip;
  hl.graphics->on_flip = [&](int flips) {
    snapshot(flips);
    std::vector<Piece> drawn;
    for (const auto& call : hl.graphics->LastFrame())
      if (call.kind == platform::headless::DrawCall::kImage && call.image == Assets.Crumble)
        drawn.push_back({call.frame, static_cast<int>(call.x), static_cast<int>(call.y)});
    pieces.push_back(drawn);
  };
  Steps(5, "U");  // leaves the start (5, 9), a tile of 1
  Steps(60, "RR");  // then into the hole at (7, 8), to end the game
  Play1(kEasy);

  const int crumbled = 5 + 8;  // the frame that lowers the cell left
  ASSERT_EQ(Count(SoundsPlayed(), kSfxCrumble), 1);
  ASSERT_GT(static_cast<int>(pieces.size()), crumbled + 22);
  EXPECT_TRUE(pieces[crumbled].empty());
  for (int k = 0; k < 20; ++k) {
    const auto& drawn = pieces[static_cast<size_t>(crumbled + 1 + k)];
    ASSERT_EQ(drawn.size(), 1u) << "frame " << k;
    EXPECT_EQ(drawn[0].frame, k / 5);
    const Snapshot& s = shots[static_cast<size_t>(crumbled + 1 + k)];
    EXPECT_EQ(drawn[0].x, static_cast<int>(5 * 64 + s.scrollx) + 32) << "frame " << k;  // the centre
  }
  EXPECT_TRUE(pieces[crumbled + 21].empty());
}

TEST_F(PlayTest, AFrameDrawsTheFieldTheFigureAndTheStatusLine) {
  using platform::headless::DrawCall;
  std::vector<DrawCall> first;
  LevelState start;
  auto snapshot = hl.graphics->on_flip;
  hl.graphics->on_flip = [&](int flips) {
    if (flips == 1) {
      first = hl.graphics->LastFrame();
      start = LastGame().world.field;
    }
    snapshot(flips);
  };
  Steps(5, "URR");  // (5, 8), (6, 8), then the hole at (7, 8)
  Play1(kEasy);

  // Level 1 on the 1280 x 960 screen: start (5, 9), so the scroll is (320, -96). Images are
  // drawn about their centres, 32 units in from the top-left corner.
  // The field and the figure come before the first text (the level's banner).
  std::vector<DrawCall> images, texts;
  for (const DrawCall& c : first) {
    if (c.kind == DrawCall::kImage && texts.empty()) images.push_back(c);
    if (c.kind == DrawCall::kText) texts.push_back(c);
  }
  ASSERT_EQ(images.size(), 14u + 1u);
  for (size_t i = 0; i + 1 < images.size(); ++i) {
    const int x = (static_cast<int>(images[i].x) - 32 - 320) / 64;
    const int y = (static_cast<int>(images[i].y) - 32 + 96) / 64;
    EXPECT_EQ(images[i].image, Assets.BG);
    EXPECT_EQ(images[i].frame, start.At(x, y) - 1) << x << "," << y;
  }
  EXPECT_EQ(images[0].frame, 0);  // column 4 comes first: all ones
  const DrawCall& figure = images.back();
  EXPECT_EQ(figure.image, Assets.Wah);
  EXPECT_EQ(figure.x, 5 * 64 + 320 + 32);
  EXPECT_EQ(figure.y, 9 * 64 - 96 - 22 + 32);
  EXPECT_EQ(figure.frame, 0);

  struct Expected {
    std::string text;
    float x, y;
    int r, g, b;
  };
  // The banner, then the status line; the lives' count stands left of its ten figures (35
  // units and a gap of 2 each), the two centred with the plate's padding between them.
  const Expected status[] = {{"Level 1", 640, 259, 255, 230, 120},
                             {"Level 1   Exit open", 320, 30, 180, 255, 180},
                             {"Lives 10", 960 - (6 + 10 * 37) / 2, 30, 255, 180, 180},
                             {"Score 0", 640, 930, 255, 180, 180}};
  ASSERT_GE(texts.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(texts[i].text, status[i].text);
    EXPECT_EQ(texts[i].x, status[i].x) << status[i].text;  // no font: nothing to centre
    EXPECT_EQ(texts[i].y, status[i].y) << status[i].text;
    EXPECT_EQ(texts[i].state.r, status[i].r) << status[i].text;
    EXPECT_EQ(texts[i].state.g, status[i].g) << status[i].text;
    EXPECT_EQ(texts[i].state.b, status[i].b) << status[i].text;
  }

  // The walk cycles through figure frames 0 to 2, three frames each; the camera follows the
  // new cell one frame late, an eighth of the way per frame.
  const int cycle[] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(shots[5 + i].figure, cycle[i]) << "frame " << 5 + i;
  EXPECT_EQ(shots[12].py, 8);
  EXPECT_EQ(shots[13].scrolly, -96.0f);
  EXPECT_EQ(shots[14].scrolly, -88.0f);
  EXPECT_EQ(shots[15].scrolly, -81.0f);
  EXPECT_EQ(shots[14].scrollx, 320.0f);
  ExpectEnded(kPauseQuit, 0, 10);
}

TEST_F(PlayTest, TheOneKeyAddsATestCommentThatEndsWithTheGame) {
  const std::string comment = "This is a Test Comment";
  bool over_name_entry = false;
  const auto snapshot = hl.graphics->on_flip;
  hl.graphics->on_flip = [&](int flips) {
    snapshot(flips);
    if (App.InGame == GamePhase::kTitle && hl.graphics->LastFrameHasText(comment))
      over_name_entry = true;
  };
  Hold(vk::Digit1, 3, 3);
  Steps(10, "R");
  Play1(kEasy);
  EXPECT_EQ(FirstFrame([&](const Snapshot& s) { return Has(s, comment); }), 3);
  EXPECT_FALSE(over_name_entry);
  EXPECT_TRUE(Comments.comments.empty());
  ExpectEnded(kPauseQuit, 0, 10);
}

TEST_F(PlayTest, LosingTheEleventhCountedTileEndsTheGame) {
  // Hard level 1 (start (8, 14)): a walk over the edges of its strips that crumbles twelve
  // tiles without entering a hole or the exit.
  const int end = Steps(5, "RUDDRUUDRUDDURUDDUR");
  Play1(kHard);

  ASSERT_FALSE(shots.empty());
  ExpectEnded(1, 0, 0);
  EXPECT_EQ(LastGame().world.Killed, 11);
  // The tenth counted tile leaves no lives but the game goes on until the eleventh, which
  // the last step crumbles; the frame that counts it is followed only by the card.
  const int last_life = FirstFrame([](const Snapshot& s) { return s.Killed == 10; });
  ASSERT_GE(last_life, 0);
  EXPECT_EQ(shots[last_life].Lives, 0);
  EXPECT_TRUE(Has(shots[last_life], "Lives 0"));
  const int lost = FirstFrame([](const Snapshot& s) { return s.Killed == 11; });
  EXPECT_EQ(lost, end - kStepGap + 9);
  EXPECT_EQ(static_cast<int>(shots.size()), lost + 1 + kCardFrames);
  // No fall: the figure stays standing on the card.
  EXPECT_EQ(shots.back().figure, 0);
  EXPECT_EQ(Count(SoundsPlayed(), kSfxCrumble), 12);
  EXPECT_EQ(Count(SoundsPlayed(), kSfxFall), 0);
}

TEST_F(PlayTest, HoldingTheActionKeyFinishesTheLevelOnArrival) {
  const int arrived = Steps(5, "UUUU") - kStepGap + 7;
  Hold(vk::Z, 5, arrived + 300);
  Steps(arrived + 300, "RR");  // level 2 then ends in a hole
  Play1(kEasy);

  ASSERT_GT(static_cast<int>(shots.size()), arrived + 258);
  EXPECT_EQ(shots[arrived - 1].endoflevel, 0);
  EXPECT_EQ(shots[arrived].py, 5);
  EXPECT_EQ(shots[arrived].endoflevel, 3);
  // The finished level is scored with the figures of the frame the tally ends in: two steps
  // left (rows 6 and 7 at 2), nothing counted.
  EXPECT_EQ(shots[arrived + 257].score, 4900);
  ExpectEnded(kPauseQuit, 4900, 10);
}

TEST_F(PlayTest, TurningInTheMiddleOfAStepKeepsTheOffsetOnTheFirstAxis) {
  const int up = Steps(5, "U");              // to (5, 8)
  Hold(vk::Up, up, up + 2);                  // three frames up: poy -24
  Hold(vk::Right, up + 3, up + 3);           // then right: eight frames to (6, 8)
  Hold(vk::Up, up + 14, up + 14);            // up again: five frames to (6, 7)
  Steps(up + 24, "R");                       // (7, 7) is a hole
  Play1(kEasy);

  ASSERT_GT(static_cast<int>(shots.size()), up + 24);
  EXPECT_EQ(shots[up + 2].poy, -24);
  EXPECT_EQ(shots[up + 2].panim, kUp);
  EXPECT_EQ(shots[up + 3].panim, kRight);
  EXPECT_EQ(shots[up + 3].poy, -24);
  ExpectAt(shots[up + 10], 6, 8, 0, -24);
  ExpectAt(shots[up + 17], 6, 8, 0, -56);
  ExpectAt(shots[up + 18], 6, 7, 0, 0);
  ExpectEnded(kPauseQuit, 0, 9);  // leaving (6, 8) crumbled the second tile
}

TEST_F(PlayTest, QuitInThePauseMenuKeepsOnlyTheFinishedLevels) {
  const int exit_frame = FinishEasyLevelOne();
  const int pause = exit_frame + 300;
  Hold(vk::Escape, pause, pause);        // opens the menu; it waits for the release
  Hold(vk::Down, pause + 5, pause + 5);  // "Quit"
  Hold(vk::Z, pause + 10, pause + 10);
  Play1(kEasy);

  const int menu = FirstFrame([](const Snapshot& s) { return Has(s, "Quit"); });
  EXPECT_EQ(menu, pause);  // its first frame
  EXPECT_EQ(LastGame().world.Level, 2);
  ExpectEnded(kPauseQuit, 4400, 8);
}

// The game just played was recorded, and its replay plays to the same end: stepped in a world
// here, and through the check from its bytes.
void ExpectReplayEndsTheSameWay(const World played, bool quit) {
  const Replay& r = LastGameReplay();
  EXPECT_EQ(r.score, played.score);
  EXPECT_EQ(r.level, played.Level);
  EXPECT_EQ(r.difficulty, GameMode());
  EXPECT_EQ(r.quit, quit);
  EXPECT_EQ(r.week, GameWeek());
  const std::string bytes = EncodeReplay(r);
  EXPECT_LT(bytes.size(), 200u);
  // Kept beside the score file for the record, and in memory for the upload.
  ASSERT_EQ(Scoreboard.Highscores.size(), 1u);
  const Scores& record = *Scoreboard.Highscores.front();
  EXPECT_EQ(ReplayPath(record), "replays/" + std::to_string(record.Timestamp) + "_0_" +
                                    std::to_string(played.score) + ".rpl");
  EXPECT_EQ(testing_support::ReadText(ReplayPath(record)), bytes);
  EXPECT_EQ(LastGameReplayBytes().bytes, bytes);
  EXPECT_EQ(LastGameReplayBytes().record.get(), &record);

  // Stepped here in a world of its own, it ends as the game did and leaves that game alone.
  World again = NewWorld(r.difficulty);
  ReplayCursor cursor(r);
  while (!WorldEnded(again) && cursor.taken() < r.steps) StepReplay(again, cursor);
  EXPECT_EQ(again.score, played.score);
  EXPECT_EQ(again.Level, played.Level);
  EXPECT_EQ(again.endofgame, played.endofgame);
  EXPECT_EQ(again.Lives, played.Lives);
  EXPECT_EQ(cursor.taken(), r.steps);
  EXPECT_EQ(LastGame().world.score, played.score);
  EXPECT_EQ(Scoreboard.Highscores.size(), 1u);

  const ReplayCheck check = CheckReplay(bytes, GameWeek());
  EXPECT_EQ(check.error, "");
  EXPECT_TRUE(check.Matches());
  EXPECT_EQ(check.outcome.score, played.score);
}

// A replay checked over and over on a second thread while the player's game runs: each check
// ends as it does alone, and so does the game.
TEST_F(PlayTest, AReplayCheckedOnAnotherThreadWhileAGameIsPlayedComesOutAsAlone) {
  const std::string bytes = EncodeReplay(testing_support::BotReplay(11, kHard, 5000));
  const ReplayCheck alone = CheckReplay(bytes, GameWeek());
  ASSERT_TRUE(alone.Matches()) << alone.error;
  std::atomic<bool> played = false;
  std::vector<ReplayCheck> checks;
  std::thread checker([&] {
    while (!played || checks.size() < 3) checks.push_back(CheckReplay(bytes, GameWeek()));
  });
  Steps(FinishEasyLevelOne() + 300, "RR");
  Play1(kEasy);
  played = true;
  checker.join();

  ExpectEnded(kPauseQuit, 4400, 8);
  EXPECT_EQ(LastGame().world.Level, 2);
  for (const ReplayCheck& c : checks) {
    ASSERT_TRUE(c.Matches());
    EXPECT_EQ(c.outcome.score, alone.outcome.score);
    EXPECT_EQ(c.outcome.level, alone.outcome.level);
    EXPECT_EQ(c.outcome.steps, alone.outcome.steps);
  }
}

// The framework's Gimme adds to the game in progress, and to nothing once it is over.
TEST_F(PlayTest, GimmeAddsToTheGameInProgress) {
  hl.input->AtFrame(20, [](auto&) { Gimme(50, 100, 100, 255, 255, 255); });
  Steps(5, "URR");  // into the hole at (7, 8)
  Play1(kEasy);
  ExpectEnded(kPauseQuit, 50, 10);
  Gimme(50, 100, 100, 255, 255, 255);
  EXPECT_EQ(LastGame().world.score, 50);
}

TEST_F(PlayTest, AGameLostInAHoleReplaysToItsScore) {
  Steps(FinishEasyLevelOne() + 300, "RR");
  Play1(kEasy);
  ASSERT_EQ(LastGame().world.score, 4400);
  ASSERT_EQ(LastGame().world.Level, 2);
  hl.graphics->on_flip = nullptr;
  ExpectReplayEndsTheSameWay(LastGame().world, false);
}

TEST_F(PlayTest, AGameQuitInThePauseMenuReplaysToItsScore) {
  const int pause = FinishEasyLevelOne() + 300;
  Hold(vk::Escape, pause, pause);
  Hold(vk::Down, pause + 5, pause + 5);
  Hold(vk::Z, pause + 10, pause + 10);
  Play1(kEasy);
  ASSERT_EQ(LastGame().world.score, 4400);
  hl.graphics->on_flip = nullptr;
  ExpectReplayEndsTheSameWay(LastGame().world, true);
}

// The level's score counts up to its figure and then stays; a fresh press of the action
// control, Return or Space ends the tally in that frame, and a key held since the exit was
// taken does not. The skipped steps are recorded, so the game's replay ends as the game did.
struct TallyKey {
  const char* what;
  int code;
  int held_from, held_to;  // frames after the exit was taken
  int next_level;          // the frame after the exit that makes level 2
};
void PrintTo(const TallyKey& k, std::ostream* os) { *os << k.what; }
class TallySkip : public PlayTest, public testing::WithParamInterface<TallyKey> {};

TEST_P(TallySkip, CountsTheScoreUpAndEndsOnAFreshPress) {
  const TallyKey& c = GetParam();
  const int exit_frame = FinishEasyLevelOne();
  Hold(c.code, exit_frame + c.held_from, exit_frame + c.held_to);
  const int level2 = exit_frame + c.next_level;
  Steps(level2 + 5, "RR");  // into a hole on level 2
  Play1(kEasy);

  ASSERT_GT(static_cast<int>(shots.size()), level2);
  EXPECT_EQ(shots[level2 - 1].Level, 1);
  EXPECT_EQ(shots[level2].Level, 2);
  EXPECT_EQ(shots[level2].score, 4400);
  int shown = 0;
  for (int f = exit_frame; f < level2; ++f) {
    for (const std::string& text : shots[f].texts) {
      if (text.rfind("Level Score : ", 0) != 0) continue;
      const int points = std::stoi(text.substr(14));
      EXPECT_GE(points, shown) << "frame " << f;
      EXPECT_EQ(points == 4400, f - exit_frame >= 117) << "frame " << f;
      shown = points;
    }
  }
  EXPECT_EQ(shown, c.next_level > 117 ? 4400 : 0);
  ExpectEnded(kPauseQuit, 4400, 8);
  EXPECT_EQ(LastGameReplay().steps, LastGame().world.steps);
  hl.graphics->on_flip = nullptr;
  ExpectReplayEndsTheSameWay(LastGame().world, false);
}

INSTANTIATE_TEST_SUITE_P(
    PlayTest, TallySkip,
    testing::Values(TallyKey{"ZHeldOnFromTheExit", vk::Z, 0, 40, 257},
                    TallyKey{"ReturnHeldOnFromTheExit", vk::Return, -3, 40, 257},
                    TallyKey{"ZPressedAgain", vk::Z, 150, 150, 150},
                    TallyKey{"ReturnPressed", vk::Return, 30, 31, 30},
                    TallyKey{"SpacePressed", vk::Space, 8, 8, 8}),
    [](const testing::TestParamInfo<TallyKey>& info) { return std::string(info.param.what); });

TEST_F(PlayTest, TheExitNeedsFewerThanTwentyStepsLeft) {
  const int arrived = Steps(5, "UUUU");
  // Standing on the exit, raise the steps left to exactly 20, then to 19.
  const int blocked = arrived + 5, open = arrived + 15;
  hl.input->AtFrame(blocked, [](auto&) {
    LevelState& f = GameInProgress()->world.field;
    SetCell(f, 30, 30, 6);
    SetCell(f, 31, 30, 6);
    SetCell(f, 32, 30, 6);
    SetCell(f, 33, 30, 4);  // 2 left on the strip + 5 + 5 + 5 + 3
  });
  Hold(vk::Z, blocked + 2, blocked + 4);
  hl.input->AtFrame(open, [](auto&) { SetCell(GameInProgress()->world.field, 33, 30, 3); });
  Hold(vk::Z, open + 2, open + 2);
  Steps(open + 270, "RR");  // level 2 then ends in a hole
  Play1(kEasy);

  ASSERT_GT(static_cast<int>(shots.size()), open + 2);
  const Snapshot& at20 = shots[blocked + 3];
  EXPECT_EQ(at20.LeftOver, 20);
  EXPECT_TRUE(Has(at20, "You need less than 20"));
  EXPECT_TRUE(Has(at20, "to complete the level"));
  EXPECT_FALSE(Has(at20, "Z to End"));
  EXPECT_EQ(at20.endoflevel, 0);

  const Snapshot& at19 = shots[open + 1];
  EXPECT_EQ(at19.LeftOver, 19);
  EXPECT_TRUE(Has(at19, "Z to End"));
  EXPECT_FALSE(Has(at19, "You need less than 20"));
  EXPECT_EQ(shots[open + 2].endoflevel, 3);
  ExpectEnded(kPauseQuit, 5000 - 19 * 50, 10);  // the tally scores the 19 steps still left
}

TEST_F(PlayTest, WalksDuringTheTallyStopAtTheEdgeOfTheGrid) {
  const int exit_frame = FinishEasyLevelOne();
  // From the exit (5, 5), ten steps left and ten up: five of each reach the corner, the
  // rest must not start.
  Steps(Steps(exit_frame + 2, "LLLLLLLLLL"), "UUUUUUUUUU");
  Steps(exit_frame + 260, "RR");  // level 2 then ends in a hole
  Play1(kEasy);

  ASSERT_GT(static_cast<int>(shots.size()), exit_frame + 257);
  for (int i = exit_frame; i < exit_frame + 257; ++i) {
    ASSERT_TRUE(InGrid(shots[i].px, shots[i].py)) << "frame " << i;
  }
  const Snapshot& corner = shots[exit_frame + 256];
  ExpectAt(corner, 0, 0, 0, 0);
  EXPECT_EQ(corner.panim, kStill);
  EXPECT_EQ(corner.endoflevel, 259);
  // The tally still ends on time, scores the live figures (the first step crumbled one more
  // tile) and the new level puts the player on its start.
  EXPECT_EQ(shots[exit_frame + 257].Level, 2);
  ExpectAt(shots[exit_frame + 257], 5, 13, 0, 0);
  ExpectEnded(kPauseQuit, 5000 - 2 * 50 - 3 * 250, 7);
  EXPECT_EQ(LastGame().world.TotalKills, 3);
}

#ifdef VORNIC_COUNT_ALLOCATIONS
// Draws nothing and records nothing, so only the game's own allocations are counted.
class QuietGraphics : public platform::headless::HeadlessGraphics {
 public:
  using HeadlessGraphics::HeadlessGraphics;
  void DrawRect(float, float, float, float) override {}
  void DrawImage(int, float, float, int) override {}
  void DrawText(const std::string&, float, float) override {}
};
#endif

TEST_F(PlayTest, FramesAllocateNothing) {
#ifndef VORNIC_COUNT_ALLOCATIONS
  GTEST_SKIP() << "allocations are not counted in sanitizer builds";
#else
  using namespace platform::headless;
  auto input = std::make_unique<HeadlessInput>();
  auto system = std::make_unique<HeadlessSystem>(input.get());
  auto graphics = std::make_unique<QuietGraphics>(input.get());
  HeadlessSystem* sys = system.get();
  auto audio = std::make_unique<HeadlessAudio>([sys] { return sys->now_ms; });
  input->frame_counter = &graphics->flips;
  input->clock = &system->now_ms;
  hl = {system.get(), graphics.get(), input.get(), audio.get()};
  platform::Backend backend{std::move(system), std::move(graphics), std::move(input),
                            std::move(audio)};
  platform::Install(std::move(backend));
    StartFrameClock();
    SetOption(kOptSoundVolume, 0);  // effects are the sound module's business, not the loop's

  // Up and Z held all game: walk the strip, take the exit, walk on through the tally to
  // the grid's edge, then on level 2 into a hole. Keys change only before the count starts.
  hl.input->KeyDownAt(1, vk::Up);
  hl.input->KeyDownAt(1, vk::Z);
  hl.graphics->on_flip = [this](int flips) {
    const bool naming = AnswerNameEntry();
    counting = flips >= 20 && flips < 350 && !naming;
  };
  allocations = 0;
  Play1(kEasy);
  counting = false;

  EXPECT_EQ(LastGame().world.Level, 2);
  EXPECT_GT(hl.graphics->flips, 350);
  EXPECT_EQ(allocations, 0);
#endif
}

// ---- What guides the player: each level's banner and overview, what the status line tells,
// the exit opening and the arrow toward it --------------------------------------------------

// What a frame of the game showed to guide the player.
struct Guidance {
  int64_t steps = 0;             // the world's steps after the frame
  float tile_scale = 0;          // the field's tiles were drawn at this scale
  bool field_in_window = true;   // every tile drawn lies inside the window
  float banner_alpha = -1;       // of the "Level N" banner, -1 when it is not drawn
  std::string banner;
  int lives_lit = 0, lives_faint = 0;  // the figures after the "Lives" count
  int glow = 0;                  // squares of light drawn
  float glow_x = 0, glow_y = 0;  // the first one's centre
  std::vector<float> arrow;      // the turns of the bars drawn turned: the arrow's
  std::vector<std::pair<int, float>> sounds;  // effects started in the frame, with their rates
};

class PlayGuideTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    SetDrawBudgets(50000, 500, 0);
    auto snapshot = hl.graphics->on_flip;
    hl.graphics->on_flip = [this, snapshot](int flips) {
      if (App.InGame != GamePhase::kTitle) seen.push_back(Look());
      snapshot(flips);
    };
  }

  Guidance Look() {
    using platform::headless::DrawCall;
    Guidance g;
    g.steps = LastGame().world.steps;
    const float W = static_cast<float>(Display.JScrw), H = static_cast<float>(Display.JScrh);
    bool after_lives = false;
    for (const DrawCall& c : hl.graphics->LastFrame()) {
      if (c.kind == DrawCall::kText) {
        after_lives = c.text.rfind("Lives ", 0) == 0;
        if (c.text.rfind("Level ", 0) == 0 &&
            c.text.find_first_not_of("0123456789", 6) == std::string::npos) {
          g.banner = c.text;
          g.banner_alpha = c.state.alpha;
        }
      }
      if (c.kind == DrawCall::kImage && c.image == Assets.Wah && after_lives)
        ++(c.state.alpha == 1 ? g.lives_lit : g.lives_faint);
      if (c.kind == DrawCall::kImage && c.image == Assets.BG) {
        g.tile_scale = c.state.scale_x;
        const float half = 32 * c.state.scale_x;
        if (c.x - half < -1 || c.y - half < -1 || c.x + half > W + 1 || c.y + half > H + 1)
          g.field_in_window = false;
      }
      if (c.kind == DrawCall::kRect && c.state.blend == platform::BlendMode::Light) {
        if (g.glow++ == 0) {
          g.glow_x = c.x + c.w / 2;
          g.glow_y = c.y + c.h / 2;
        }
      }
      if (c.kind == DrawCall::kRect && c.state.rotation != 0) g.arrow.push_back(c.state.rotation);
    }
    if (Sound.LChan < last_entry) last_entry = 20;  // the pool came round
    for (int entry = last_entry + 1; entry <= Sound.LChan; ++entry) {
      const auto info = hl.audio->ChannelState(Sound.Channel[entry]);
      for (int n : {kSfxCrumble, kSfxFall, kSfxChime, kSfxClick})
        if (info && info->sound == Sound.sfx[n]) g.sounds.push_back({n, info->rate});
    }
    last_entry = Sound.LChan;
    return g;
  }

  // The frames in which a chime at `rate` started.
  std::vector<int> ChimesAt(float rate) const {
    std::vector<int> at;
    for (size_t i = 0; i < seen.size(); ++i)
      for (const auto& [n, r] : seen[i].sounds)
        if (n == kSfxChime && r == rate) at.push_back(static_cast<int>(i));
    return at;
  }

  // Level 1 on Easy finished as FinishEasyLevelOne does; on level 2 (start (5, 13) on a 4,
  // a 5 to its left, 23 steps left) four steps left and right lower the two to 19, then two
  // steps right end in a hole. Returns the frame of the fourth step.
  int OpenEasyLevelTwo() {
    level2 = FinishEasyLevelOne() + 258;
    const int fourth = Steps(level2 + 5, "LRLR") - kStepGap;
    Steps(fourth + kStepGap, "RR");
    return fourth;
  }

  // The cell of level 1's exit on Hard, and where the window's centre looks at from it.
  static void HardExitDirection(float& dx, float& dy) {
    const LevelState& f = LastGame().world.field;
    for (int x = 0; x <= f.MapWidth; ++x)
      for (int y = 0; y <= f.MapHeight; ++y)
        if (f.At(x, y) == kExitNew || f.At(x, y) == kExitLeft) {
          dx = static_cast<float>((x - f.px) * 64);
          dy = static_cast<float>((y - f.py) * 64);
        }
  }

  std::vector<Guidance> seen;  // seen[i]: the i-th frame of the game shown
  int last_entry = 20;         // the effects' pool entry used last
  int level2 = 0;
};

TEST_F(PlayGuideTest, EachLevelOpensWithItsBannerForASecondAndAHalfFadingAtItsEnd) {
  level2 = FinishEasyLevelOne() + 258;
  Steps(level2 + kBannerFrames + 10, "RR");
  Play1(kEasy);

  ASSERT_GT(static_cast<int>(seen.size()), level2 + kBannerFrames + 10);
  struct Case {
    std::string banner;
    int first;
  };
  for (const Case& c : {Case{"Level 1", 0}, Case{"Level 2", level2}}) {
    EXPECT_EQ(seen[c.first].banner, c.banner);
    EXPECT_EQ(seen[c.first].banner_alpha, 1.0f) << c.banner;
    if (c.first > 0) {
      EXPECT_EQ(seen[c.first - 1].banner, "") << c.banner << " came early";
    }
    const Guidance& fading = seen[c.first + kBannerFrames - 10];
    EXPECT_EQ(fading.banner, c.banner);
    EXPECT_GT(fading.banner_alpha, 0.0f);
    EXPECT_LT(fading.banner_alpha, 0.5f) << c.banner;
    EXPECT_EQ(seen[c.first + kBannerFrames - 1].banner, c.banner);
    EXPECT_EQ(seen[c.first + kBannerFrames].banner, "") << c.banner << " stayed";
  }
}

TEST_F(PlayGuideTest, TheStatusLineTellsTheLevelWhatIsLeftToClearAndTheLivesAsFigures) {
  const int fourth = OpenEasyLevelTwo();
  const int exit_frame = level2 - 258;
  Play1(kEasy);

  // Each step on level 2 lowers a tile: its count shows in the step after it lands.
  struct Case {
    int frame;
    std::string left;
    int lives;
  };
  const Case cases[] = {
      {0, "Level 1   Exit open", 10},  // 5 steps left on level 1 from its start
      {exit_frame, "Level 1   Exit open", 8},
      {level2, "Level 2   Clear 4 more", 8},
      {level2 + 5 + 9, "Level 2   Clear 3 more", 8},
      {level2 + 15 + 9, "Level 2   Clear 2 more", 8},
      {fourth + 8, "Level 2   Clear 1 more", 8},
      {fourth + 9, "Level 2   Exit open", 8},
  };
  for (const Case& c : cases) {
    ASSERT_LT(c.frame, static_cast<int>(shots.size()));
    EXPECT_TRUE(Has(shots[c.frame], c.left)) << "frame " << c.frame << ": " << c.left;
    EXPECT_TRUE(Has(shots[c.frame], "Lives " + std::to_string(c.lives))) << "frame " << c.frame;
    EXPECT_EQ(seen[c.frame].lives_lit, c.lives) << "frame " << c.frame;
    EXPECT_EQ(seen[c.frame].lives_faint, kLives - c.lives) << "frame " << c.frame;
  }
}

TEST_F(PlayGuideTest, TheExitGlowsAndChimesFromTheStepInWhichFewerThanTwentyStepsRemain) {
  const int fourth = OpenEasyLevelTwo();
  const int opened = fourth + 9;  // the fourth step lands at +8; the next step counts it
  Play1(kEasy);

  ASSERT_GT(static_cast<int>(seen.size()), opened + 2);
  // The chime a fifth and an octave up, once, in that frame: level 1's exit worked from
  // the start, so it never opened there.
  EXPECT_EQ(ChimesAt(1.5f), std::vector<int>{opened});
  EXPECT_EQ(ChimesAt(2.0f), std::vector<int>{opened});
  EXPECT_EQ(LastGame().world.Level, 2);
  // The glow stands on the exit: (5, 5) on level 1, from its start; (5, 14) on level 2,
  // once it opened. The camera is on the figure's cell, at the window's centre.
  struct Case {
    int frame;
    bool glows;
    int exit_x, exit_y;
  };
  // The frame draws the field before its step: the glow comes with the next.
  const Case cases[] = {{1, true, 5, 5},        {level2, false, 0, 0}, {opened, false, 0, 0},
                        {opened + 1, true, 5, 14}, {opened + 9, true, 5, 14}};
  for (const Case& c : cases) {
    const Guidance& g = seen[c.frame];
    EXPECT_EQ(g.glow > 0, c.glows) << "frame " << c.frame;
    if (!c.glows) continue;
    const Snapshot& s = shots[c.frame];
    EXPECT_NEAR(g.glow_x, c.exit_x * 64 + s.scrollx + 32, 1) << "frame " << c.frame;
    EXPECT_NEAR(g.glow_y, c.exit_y * 64 + s.scrolly + 32, 1) << "frame " << c.frame;
  }
}

TEST_F(PlayGuideTest, AnArrowPointsAtTheExitWhileItIsOutOfSight) {
  Steps(20, "L");  // into the hole beside the start
  Play1(kHard);

  ASSERT_GT(seen.size(), 10u);
  float dx = 0, dy = 0;
  HardExitDirection(dx, dy);
  // Hard level 1's exit lies up and to the right of its start, beyond the window.
  ASSERT_GT(dx, static_cast<float>(Display.JScrw) / 2);
  ASSERT_LT(dy, 0);
  const float toward = std::atan2(dy, dx) * 180 / std::numbers::pi_v<float>;
  ASSERT_FALSE(seen[5].arrow.empty());
  for (float bar : seen[5].arrow) EXPECT_NE(bar, 0.0f);
  EXPECT_NEAR(seen[5].arrow.front(), toward, 0.5f);  // the outline's shaft, the first bar
}

TEST_F(PlayGuideTest, NoArrowShowsWhileTheExitIsInSight) {
  OpenEasyLevelTwo();
  Play1(kEasy);

  ASSERT_GT(static_cast<int>(seen.size()), level2 + 30);
  for (int frame : {0, 20, level2 - 300, level2, level2 + 30})
    EXPECT_TRUE(seen[frame].arrow.empty()) << "frame " << frame;
}

TEST_F(PlayGuideTest, TheOverviewsLeaveTheWorldAndItsReplayAsTheyWere) {
  struct Run {
    std::string replay;
    int score, level;
  };
  // The same game twice, first straight on, then with the overviews: its steps come a level's
  // overview later on level 1 and two later on level 2.
  auto play = [&](int shift) {
    name_frames = 0;
    EnterGame(0);  // as the title screen does before each game
    const int base = hl.graphics->flips + shift;
    const int arrived = Steps(base + 5, "ULURUU");
    Hold(vk::Z, arrived, arrived);
    Steps(arrived + 258 + shift + 5, "LRLRRR");
    Play1(kEasy);
    return Run{EncodeReplay(LastGameReplay()), LastGame().world.score, LastGame().world.Level};
  };
  const Run straight = play(0);
  SetLevelOverviews(true);
  const Run overviews = play(kOverviewFrames);

  EXPECT_EQ(straight.score, 4400);
  EXPECT_EQ(straight.level, 2);
  EXPECT_EQ(overviews.score, straight.score);
  EXPECT_EQ(overviews.level, straight.level);
  EXPECT_EQ(overviews.replay, straight.replay);
}

struct OverviewCase {
  const char* what;
  int key;    // pressed for one frame, 0 for none
  int at;     // the frame it is scripted for; the overview reads keys after its frame's
  int first;  // flip, so the world's first step comes in this frame
};

class PlayOverviewTest : public PlayGuideTest, public testing::WithParamInterface<OverviewCase> {};

TEST_P(PlayOverviewTest, ALevelOpensWithTheWholeFieldWhileTheWorldWaits) {
  const OverviewCase& c = GetParam();
  SetLevelOverviews(true);
  if (c.key != 0) Hold(c.key, c.at, c.at);
  Steps(c.first + 30, "L");  // into the hole beside the start, after the start pause
  Play1(kHard);

  ASSERT_GT(static_cast<int>(seen.size()), c.first + 40);
  // Hard level 1 is larger than the window: the first frame shows all of it, smaller.
  EXPECT_LT(seen[0].tile_scale, 1.0f);
  EXPECT_TRUE(seen[0].field_in_window);
  EXPECT_EQ(seen[0].banner, "Level 1");
  EXPECT_TRUE(Has(shots[0], "Any key to play"));
  EXPECT_TRUE(seen[0].arrow.empty());
  EXPECT_EQ(seen[c.first - 1].steps, 0);
  EXPECT_EQ(seen[c.first].steps, 1);
  EXPECT_FALSE(Has(shots[c.first], "Any key to play"));
  // From then on the camera is the game's own, on the figure's cell.
  EXPECT_EQ(seen[c.first].tile_scale, 1.0f);
  EXPECT_EQ(shots[c.first].scrollx, static_cast<float>(Display.JScrw / 2 - 8 * 64));
  EXPECT_EQ(shots[c.first].scrolly, static_cast<float>(Display.JScrh / 2 - 14 * 64));
  EXPECT_EQ(seen[c.first + 20].steps, 21);
  // Nothing of the overview goes into the replay.
  EXPECT_EQ(LastGameReplay().steps, LastGame().world.steps);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PlayOverviewTest,
    testing::Values(OverviewCase{"none", 0, 0, kOverviewFrames},
                    OverviewCase{"Space", vk::Space, 30, 30},
                    OverviewCase{"Up", vk::Up, 45, 45}),
    [](const testing::TestParamInfo<OverviewCase>& info) { return std::string(info.param.what); });

// The card, then the name entry, say what the game scored and the place it takes in its
// difficulty's table; a game that would rank past the table's rows says where, and adds no
// record and asks no name.
struct PlaceCase {
  const char* what;
  std::vector<std::pair<int, int64_t>> others;  // difficulty and score of the records there
  const char* place;
  bool recorded;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.what; }

class PlayPlaceTest : public PlayTest, public ::testing::WithParamInterface<PlaceCase> {};

std::vector<std::pair<int, int64_t>> Many(int n, int mode, int64_t score) {
  return std::vector<std::pair<int, int64_t>>(static_cast<size_t>(n), {mode, score});
}

TEST_P(PlayPlaceTest, TheCardAndTheNameEntryShowTheScoreAndItsPlace) {
  const PlaceCase& c = GetParam();
  int64_t stamp = 1000;
  for (const auto& [mode, points] : c.others) {
    auto r = std::make_shared<Scores>();
    r->Score = points;
    r->GameMode = mode;
    r->Timestamp = stamp++;
    AddRecord(r);
  }
  const size_t before = Scoreboard.Highscores.size();
  Steps(FinishEasyLevelOne() + 300, "RR");  // 4400 on level 1, then into a hole on level 2
  Play1(kEasy);
  ASSERT_EQ(LastGame().world.score, 4400);

  const int card = FirstFrame([](const Snapshot& s) { return Has(s, "Game Over"); });
  ASSERT_GE(card, 0);
  EXPECT_TRUE(Has(shots[static_cast<size_t>(card)], "Score 4,400"));
  EXPECT_TRUE(Has(shots[static_cast<size_t>(card)], c.place));
  EXPECT_TRUE(Has(shots.back(), c.place)) << "the card ends as it began";
  const auto shown = [this](const std::string& t) {
    return std::find(name_texts.begin(), name_texts.end(), t) != name_texts.end();
  };
  if (c.recorded) {
    EXPECT_TRUE(shown("Score 4,400") && shown(c.place)) << "the name entry shows them";
    ASSERT_EQ(Scoreboard.Highscores.size(), before + 1);
    EXPECT_EQ(Scoreboard.High->Score, 4400);
    EXPECT_EQ(Scoreboard.High->Name, "Rae");
    EXPECT_EQ(ScoreRank(4400, kEasy, 0, 0), ScoreRank(4401, kEasy, 0, 0));
  } else {
    EXPECT_EQ(name_frames, 0) << "no name asked";
    EXPECT_EQ(Scoreboard.Highscores.size(), before) << "no record added";
    EXPECT_FALSE(ReplayOf(*Scoreboard.Highscores.front()).has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Places, PlayPlaceTest,
    ::testing::Values(
        PlaceCase{"an empty table", {}, "1st on Easy", true},
        PlaceCase{"two better, one worse", {{kEasy, 5000}, {kEasy, 9000}, {kEasy, 100}},
                  "3rd on Easy", true},
        PlaceCase{"an older equal score ranks after it", {{kEasy, 4400}}, "1st on Easy", true},
        PlaceCase{"better games of other difficulties", {{kMedium, 9000}, {kHard, 9000}},
                  "1st on Easy", true},
        PlaceCase{"twenty-four better", Many(24, kEasy, 5000), "25th on Easy", true},
        PlaceCase{"a full table of better games", Many(25, kEasy, 5000),
                  "Would have been 26th on Easy", false},
        PlaceCase{"far down", Many(111, kEasy, 5000), "Would have been 112th on Easy", false},
        PlaceCase{"twenty-one better", Many(20, kEasy, 5000), "21st on Easy", true}));

// The card ends early on a key pressed for it, but not on one held from play or pressed
// during the fall.
struct CardKeyCase {
  const char* what;
  int key;
  int from, to;  // held from..to, in frames after the one that steps into the hole
  bool ends_early;
};

void PrintTo(const CardKeyCase& c, std::ostream* os) { *os << c.what; }

class CardKeyTest : public PlayTest, public ::testing::WithParamInterface<CardKeyCase> {};

TEST_P(CardKeyTest, AKeyPressedForTheCardEndsItEarly) {
  const CardKeyCase& c = GetParam();
  const int fell = 5 + 7;  // one step right from the start is a hole
  Steps(5, "R");
  Hold(c.key, fell + c.from, fell + c.to);
  Play1(kEasy);
  ASSERT_TRUE(WorldEnded(LastGame().world));
  const int card = static_cast<int>(shots.size()) - (fell + 1 + kFallLength);
  // A press is read before the card's next frame is drawn.
  EXPECT_EQ(card, c.ends_early ? c.from - kFallLength - 1 : kCardFrames) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CardKeyTest,
    ::testing::Values(
        CardKeyCase{"Return on the card", vk::Return, kFallLength + 20, kFallLength + 20, true},
        CardKeyCase{"Z on the card", vk::Z, kFallLength + 20, kFallLength + 20, true},
        CardKeyCase{"Space on the card", vk::Space, kFallLength + 40, kFallLength + 41, true},
        CardKeyCase{"Z held from play", vk::Z, -3, kFallLength + 200, false},
        CardKeyCase{"Return pressed in the fall", vk::Return, 10, 10, false},
        CardKeyCase{"another key", vk::Q, kFallLength + 20, kFallLength + 20, false}));

}  // namespace

// What a game shows of its world in each frame, and what it leaves behind: the comparison
// of a game played with and without a ghost.
struct GameTrace {
  std::vector<std::vector<int>> fields;  // the tiles after each frame, as `shots`
  std::vector<Snapshot> shots;
  std::vector<int> sounds;
  std::string replay;
  int64_t score = 0;
  bool ghost_named = false;  // a frame showed the ghost's name
};

class PlayGhostTest : public PlayTest {
 protected:
  // Level 1 to its exit, then on level 2 into a hole; `ghost` races it.
  GameTrace PlayTraced(Ghost ghost) {
    GameTrace t;
    const auto snapshot = hl.graphics->on_flip;
    hl.graphics->on_flip = [this, &t, snapshot](int flips) {
      const size_t before = shots.size();
      snapshot(flips);
      if (shots.size() == before) return;  // a frame of the name entry
      const LevelState& f = LastGame().world.field;
      t.fields.emplace_back(std::begin(f.Map), std::end(f.Map));
      t.ghost_named = t.ghost_named || GhostNamed();
    };
    Steps(FinishEasyLevelOne() + 300, "RR");
    RaceGhost(std::move(ghost));
    Play1(kEasy);
    t.shots = shots;
    t.sounds = SoundsPlayed();
    t.replay = EncodeReplay(LastGameReplay());
    t.score = LastGame().world.score;
    return t;
  }
  // The last frame showed the name of the tests' ghost.
  bool GhostNamed() const {
    for (const auto& call : hl.graphics->LastFrame())
      if (call.kind == platform::headless::DrawCall::kText && call.text == "Ghostly") return true;
    return false;
  }
  // A local record of `mode` and `level` (a daily run's day) with `replay` beside it ("" none).
  static void AddRecordWithReplay(const char* name, int mode, int level, int64_t score,
                                  int64_t stamp, const std::string& replay) {
    auto record = std::make_shared<Scores>();
    record->Name = name;
    record->GameMode = mode;
    record->Level = level;
    record->Score = score;
    record->Timestamp = stamp;
    AddRecord(record);
    if (!replay.empty()) {
      EXPECT_TRUE(SaveReplay(record, replay));
    }
  }
  // A fresh back-end and fresh state, as for the next test.
  void Restart() {
    TearDown();
    shots.clear();
    name_frames = 0;
    SetUp();
  }
};

// The ghost's world runs beside the player's and nothing of the game reads it: the same
// inputs give the same tiles, figures, sounds, score and replay bytes with a ghost or none.
TEST_F(PlayGhostTest, AGhostChangesNothingOfTheGame) {
  const GameTrace alone = PlayTraced(Ghost{});
  EXPECT_FALSE(alone.ghost_named);
  Restart();
  const Replay ghost_replay = testing_support::BotReplay(19, kEasy, 20000);
  const GameTrace raced = PlayTraced(MakeGhost(ghost_replay, "Ghostly", kEasy, GameWeek()));
  ASSERT_NE(LastGhost().replay, nullptr);
  EXPECT_TRUE(raced.ghost_named) << "the ghost should have been shown";
  EXPECT_GE(LastGhost().world.Level, 2) << "the ghost should have raced level 2 too";

  EXPECT_EQ(raced.score, 4400);
  EXPECT_EQ(raced.score, alone.score);
  EXPECT_EQ(raced.replay, alone.replay);
  EXPECT_EQ(raced.sounds, alone.sounds);
  ASSERT_EQ(raced.shots.size(), alone.shots.size());
  for (size_t i = 0; i < alone.fields.size(); ++i) {
    ASSERT_EQ(raced.fields[i], alone.fields[i]) << "frame " << i;
    const Snapshot &a = alone.shots[i], &b = raced.shots[i];
    ASSERT_EQ(std::tie(a.px, a.py, a.pox, a.poy, a.panim, a.endoflevel, a.Level, a.score,
                       a.Lives, a.Killed, a.LeftOver, a.TotalKills, a.scrollx, a.scrolly),
              std::tie(b.px, b.py, b.pox, b.poy, b.panim, b.endoflevel, b.Level, b.score,
                       b.Lives, b.Killed, b.LeftOver, b.TotalKills, b.scrollx, b.scrolly))
        << "frame " << i;
  }
}

// The Ghost switch acts in the next frame, as the volumes do; the ghost walks on unseen and
// shows again where its replay has it.
TEST_F(PlayGhostTest, TheSwitchHidesAndShowsTheGhostAtOnce) {
  constexpr int kOff = 40, kOn = 120;
  hl.input->AtFrame(kOff, [](auto&) { SetOption(kOptGhost, 1); });
  hl.input->AtFrame(kOn, [](auto&) { SetOption(kOptGhost, 0); });
  std::vector<bool> named;
  std::vector<int64_t> ghost_steps;
  const auto snapshot = hl.graphics->on_flip;
  hl.graphics->on_flip = [&, snapshot](int flips) {
    snapshot(flips);
    if (GameInProgress() == nullptr) return;
    named.push_back(GhostNamed());
    ghost_steps.push_back(LastGhost().cursor->taken());
  };
  Steps(5, "UL");
  Hold(vk::Escape, 200, 200);
  Hold(vk::Down, 205, 205);
  Hold(vk::Z, 210, 210);
  RaceGhost(MakeGhost(testing_support::BotReplay(19, kEasy, 20000), "Ghostly", kEasy, GameWeek()));
  Play1(kEasy);
  ASSERT_GT(named.size(), static_cast<size_t>(kOn + 10));
  for (int frame : {1, kOff - 2, kOn + 1, kOn + 10}) EXPECT_TRUE(named[frame]) << frame;
  for (int frame : {kOff + 1, kOn - 2}) EXPECT_FALSE(named[frame]) << frame;
  EXPECT_GT(ghost_steps[kOn - 2], ghost_steps[kOff + 1]) << "the ghost walks on unseen";
}

// A game races the best local record of its difficulty that has a replay it can read; with
// none, no ghost.
TEST_F(PlayGhostTest, AGameRacesTheBestLocalRecordOfItsDifficultyWithAReplay) {
  const std::string easy = EncodeReplay(testing_support::BotReplay(19, kEasy, 20000));
  const std::string medium = EncodeReplay(testing_support::BotReplay(3, kMedium, 20000));
  struct Record {
    const char* name;
    int mode;
    int64_t score;
    std::string replay;  // "" none
  };
  const Record records[] = {
      {"Low", kEasy, 900, easy},      {"NoReplay", kEasy, 9000, ""},
      {"Best", kEasy, 3000, easy},    {"Medium", kMedium, 8000, medium},
      {"Online", -1, 9500, easy},     {"Newer", kEasy, 3000, easy},  // the first to score it wins
  };
  const struct {
    int mode;
    const char* ghost;  // nullptr: none
  } cases[] = {{kEasy, "Best"}, {kMedium, "Medium"}, {kHard, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Restart();
    int64_t stamp = 1000;
    for (const Record& r : records)
      AddRecordWithReplay(r.name, r.mode, 0, r.score, ++stamp, r.replay);
    ResetReplayFiles();  // read from the files, as in a later run
    Steps(5, "URR");  // into the hole at (7, 8) on Easy; Medium and Hard end by Quit
    Hold(vk::Escape, 100, 100);
    Hold(vk::Down, 105, 105);
    Hold(vk::Z, 110, 110);
    Play1(c.mode);
    if (c.ghost == nullptr) {
      EXPECT_EQ(LastGhost().replay, nullptr);
      continue;
    }
    ASSERT_NE(LastGhost().replay, nullptr);
    EXPECT_EQ(LastGhost().name, c.ghost);
    EXPECT_EQ(EncodeReplay(*LastGhost().replay), c.mode == kEasy ? easy : medium);
  }
}

// With the day's leader chosen, a daily run races the leader's replay, fetched once from the
// score server as the run starts and named after the day's fetched table when its first
// record scores what the replay does. A leader that can't be had (none yet, a reply cut at
// the client's limit, damaged, of another day) leaves the own best to race, and Debug.txt
// says why; a game on a difficulty races the own best without asking. Whatever races, the
// same inputs make the same game.
TEST_F(PlayGhostTest, ADailyRunRacesTheDaysLeaderOrElseTheOwnBest) {
  using testing_support::ScriptServer;
  const int today = DailyToday();
  const std::string leader_path = "daily/" + std::to_string(today) + "/leader.rpl";
  const std::string leader =
      EncodeReplay(testing_support::BotReplayOf(NewDailyWorld(today), 7, 3000));
  const Replay leader_replay = DecodeReplay(leader).replay;
  const std::string own = EncodeReplay(testing_support::BotReplayOf(NewDailyWorld(today), 8, 2000));
  const std::string other_day = EncodeReplay(testing_support::BotReplayOf(
      NewDailyWorld(DailyDateOfDays(DailyDaysOf(today) - 1)), 7, 3000));
  const std::string easy = EncodeReplay(testing_support::BotReplay(19, kEasy, 2000));
  std::string damaged = leader;
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x20);
  const auto ok = [](const std::string& bytes) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
           std::to_string(bytes.size()) + "\r\n\r\n" + bytes;
  };
  struct Case {
    const char* what;
    std::string reply;  // to the leader's request
    ScriptServer::Mode mode;
    int table_offset;    // the fetched table's first record ("Ace") scores this more than
                         // the leader's replay; -1: no table fetched
    bool daily;          // a daily run; else Easy
    const char* ghost;   // the ghost's name
    const char* logged;  // in Debug.txt; nullptr: nothing about the leader
  } cases[] = {
      {"the leader, named by the table", ok(leader), ScriptServer::Mode::kReply, 0, true, "Ace",
       nullptr},
      {"the leader, passed since the table was fetched", ok(leader), ScriptServer::Mode::kReply, 50,
       true, "Leader", nullptr},
      {"the leader, no table fetched", ok(leader), ScriptServer::Mode::kReply, -1, true, "Leader",
       nullptr},
      {"no leader yet", "HTTP/1.1 404 Not Found\r\n\r\nno leader", ScriptServer::Mode::kReply, -1,
       true, "Own", "not raced: no leader on the server yet"},
      {"a reply past the client's limit", "", ScriptServer::Mode::kFlood, -1, true, "Own",
       "not raced: no answer from the server"},
      {"a body shorter than it says", ok(leader).substr(0, 200), ScriptServer::Mode::kReply, -1,
       true, "Own", "not raced: the server sent no replay"},
      {"damaged", ok(damaged), ScriptServer::Mode::kReply, -1, true, "Own",
       "Ghost of Leader dropped: "},
      {"another day's", ok(other_day), ScriptServer::Mode::kReply, -1, true, "Own",
       "Ghost of Leader dropped: the replay is not of this day's run"},
      {"a game on a difficulty", ok(leader), ScriptServer::Mode::kReply, -1, false, "Easy",
       nullptr},
  };
  std::string daily_game, easy_game;  // the replays the same inputs made in each case
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    OpenDebugLog();
    ScriptServer server(c.mode);
    server.Answer(leader_path, c.reply);
    SetScoreServer(server.address());
    SetOption(kOptGhost, kGhostLeader);
    const struct {
      const char* name;
      int mode, level;
      const std::string& replay;
    } own_bests[] = {{"Own", kDailyTableMode, today, own}, {"Easy", kEasy, 0, easy}};
    int64_t stamp = 1000;
    for (const auto& b : own_bests)
      AddRecordWithReplay(b.name, b.mode, b.level, 100, ++stamp, b.replay);
    if (c.table_offset >= 0) {
      Scores first;
      first.Name = "Ace";
      first.Score = leader_replay.score + c.table_offset;
      first.GameMode = kDailyOnlineMode;
      first.Level = today;
      AddOnlineRecords({first});
    }
    ResetReplayFiles();
    SetDailyChosen(c.daily);
    Steps(5, "UL");
    Hold(vk::Escape, 100, 100);
    Hold(vk::Down, 105, 105);
    Hold(vk::Z, 110, 110);
    Play1(kEasy);
    CloseDebugLog();
    SetDailyChosen(false);
    // (A flooding server keeps no count.)
    if (c.mode == ScriptServer::Mode::kReply) {
      EXPECT_EQ(server.Count("leader.rpl"), c.daily ? 1 : 0);
    }
    ASSERT_NE(LastGhost().replay, nullptr);
    EXPECT_EQ(LastGhost().name, c.ghost);
    const std::string ghost_name = c.ghost;
    EXPECT_EQ(EncodeReplay(*LastGhost().replay), ghost_name == "Own"    ? own
                                                 : ghost_name == "Easy" ? easy
                                                                        : leader);
    const std::string log = testing_support::ReadText("Debug.txt");
    if (c.logged != nullptr) {
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
      EXPECT_NE(log.find("Racing the own best instead of the day's leader"), std::string::npos);
    } else {
      EXPECT_EQ(log.find("not raced"), std::string::npos) << log;
    }
    EXPECT_NE(log.find("Ghost racing: " + std::string(c.ghost)), std::string::npos) << log;
    std::string& same = c.daily ? daily_game : easy_game;
    const std::string played = EncodeReplay(LastGameReplay());
    if (same.empty()) same = played;
    EXPECT_EQ(played, same) << "the ghost changed the game";
  }
}

// The real system services: the clock and sleeping (which also takes in events), the date
// and time texts, memory figures, and ending the process.
#include <gtest/gtest.h>

#include <ctime>
#include <regex>

#include "platform/keys.h"
#include "sdl/shared_backend.h"

namespace {

platform::System& Sys() { return *sdl_test::SharedBackend().system; }

TEST(SdlSystem, DelaySleepsAndTakesInEvents) {
  platform::System& system = Sys();  // starts SDL
  SDL_Event press{};
  press.type = SDL_KEYDOWN;
  press.key.keysym.scancode = SDL_SCANCODE_F5;
  ASSERT_EQ(SDL_PushEvent(&press), 1) << SDL_GetError();
  int64_t before = system.Millisecs();
  system.Delay(20);
  EXPECT_GE(system.Millisecs() - before, 20);
  EXPECT_EQ(sdl_test::SharedInput().KeyHit(vk::F5), 1) << "the key pressed during the sleep";
}

TEST(SdlSystem, DateAndTimeTexts) {
  EXPECT_TRUE(std::regex_match(Sys().CurrentDate(), std::regex(R"(\d\d [A-Z][a-z]{2} \d{4})")))
      << Sys().CurrentDate();
  EXPECT_TRUE(std::regex_match(Sys().CurrentTime(), std::regex(R"(\d\d:\d\d:\d\d)")))
      << Sys().CurrentTime();
  // Local calendar time: within a day of universal time, whatever the time zone.
  EXPECT_NEAR(static_cast<double>(Sys().UnixTime()), static_cast<double>(std::time(nullptr)),
              26 * 3600);
}

TEST(SdlSystem, MemoryFiguresAreSane) {
  EXPECT_GE(Sys().CollectMemory(), 0);
  EXPECT_GE(Sys().MemoryInUse(), 0);
}

TEST(SdlSystemDeathTest, EndLeavesWithTheCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(Sys().End(3), ::testing::ExitedWithCode(3), "");
}

}  // namespace

// Pads through the real back-end, as SDL's virtual joysticks: plugged in and pulled out
// while the input runs, kept on their ports, and read in the standard layout through the
// player's mappings whatever the make numbers its buttons.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/common/pad_mappings.h"
#include "sdl/shared_backend.h"
#include "sdl/virtual_pad.h"

namespace {

using sdl_test::VirtualPad;

class SdlPadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) GTEST_SKIP() << "no game-controller support";
    in_.PollSystem();
    ASSERT_EQ(in_.JoyCount(), 0) << "a pad from an earlier test is still attached";
  }
  // The port of the pad of that name; -1 when none. (Earlier tests' pads leave their marks
  // on the ports: a new make takes one no pad has used first.)
  int PortOf(const std::string& name) {
    for (int port = 0; port < 4; ++port)
      if (in_.JoyName(port) == name) return port;
    return -1;
  }
  platform::sdl::SdlInput& in_ = sdl_test::SharedInput();
};

TEST_F(SdlPadsTest, PadsArriveLeaveAndComeBackToTheirPorts) {
  VirtualPad one("Hot Pad One", 0x1001);
  in_.PollSystem();
  ASSERT_EQ(in_.JoyCount(), 1);
  ASSERT_EQ(PortOf("Hot Pad One"), 0);  // the first test to plug in a pad
  const int first = in_.JoySerial(0);
  EXPECT_NE(first, 0);
  EXPECT_EQ(in_.JoyName(0), "Hot Pad One");
  EXPECT_FALSE(in_.JoyStandard(0));  // no mapping names it: read raw
  EXPECT_EQ(in_.JoyHat(0), -1);

  one.Button(2, true);
  one.Hat(SDL_HAT_RIGHT);
  in_.PollSystem();
  EXPECT_TRUE(in_.JoyDown(2, 0));
  EXPECT_EQ(in_.JoyHat(0), 0.25f);

  {
    VirtualPad two("Hot Pad Two", 0x1002);
    in_.PollSystem();
    EXPECT_EQ(in_.JoyCount(), 2);
    EXPECT_EQ(in_.JoyName(1), "Hot Pad Two");

    one.Detach();  // pulled out with a button and the hat held
    in_.PollSystem();
    EXPECT_EQ(in_.JoySerial(0), 0);
    EXPECT_EQ(in_.JoyCount(), 2);
    EXPECT_FALSE(in_.JoyDown(2, 0));
    EXPECT_EQ(in_.JoyName(0), "");

    // A new make takes a port no pad has used; the old pad comes back to its own.
    VirtualPad three("Hot Pad Three", 0x1003);
    in_.PollSystem();
    EXPECT_EQ(in_.JoyName(2), "Hot Pad Three");
    VirtualPad again("Hot Pad One", 0x1001);
    in_.PollSystem();
    EXPECT_EQ(in_.JoyName(0), "Hot Pad One");
    EXPECT_NE(in_.JoySerial(0), 0);
    EXPECT_NE(in_.JoySerial(0), first);
    EXPECT_FALSE(in_.JoyDown(2, 0));  // it came back at rest
  }
  in_.PollSystem();
  EXPECT_EQ(in_.JoyCount(), 0);
}

TEST_F(SdlPadsTest, TwoMakesWithTheirOwnMappingsReadTheSame) {
  // Make one puts A on button 3 and its d-pad on the hat; make two puts A on button 0, the
  // d-pad on buttons 4 to 7 and its stick's axes the other way round.
  VirtualPad one("Mapped Pad One", 0x2001);
  VirtualPad two("Mapped Pad Two", 0x2002);
  const std::string mappings =
      "# the player's own\n" + one.Guid() +
      ",Mapped Pad One,a:b3,b:b2,x:b1,y:b0,start:b7,back:b6,dpup:h0.1,dpright:h0.2,"
      "dpdown:h0.4,dpleft:h0.8,leftx:a0,lefty:a1,platform:Linux,\n" +
      two.Guid() +
      ",Mapped Pad Two,a:b0,b:b1,x:b2,y:b3,start:b8,back:b9,dpup:b4,dpdown:b5,dpleft:b6,"
      "dpright:b7,leftx:a1,lefty:a0,platform:Linux,\n" +
      two.Guid() + ",Other System,a:b5,platform:Windows,\n";
  in_.PollSystem();
  EXPECT_EQ(in_.AddJoyMappings(mappings), 2);
  in_.PollSystem();
  const int ports[2] = {PortOf("Mapped Pad One"), PortOf("Mapped Pad Two")};
  for (int port : ports) {
    ASSERT_GE(port, 0);
    ASSERT_TRUE(in_.JoyStandard(port));
    EXPECT_EQ(in_.JoyHat(port), -1);
  }

  one.Button(3, true);
  two.Button(0, true);
  one.Hat(SDL_HAT_LEFT);
  two.Button(6, true);
  one.Axis(0, -32767);
  two.Axis(1, -32767);
  in_.PollSystem();
  for (int port : ports) {
    SCOPED_TRACE(port);
    EXPECT_TRUE(in_.JoyDown(platform::kPadSouth, port));
    EXPECT_FALSE(in_.JoyDown(platform::kPadEast, port));
    EXPECT_EQ(in_.JoyHat(port), 0.75f);
    EXPECT_LT(in_.JoyAxis(port, platform::kAxisX), -0.9f);
    EXPECT_EQ(in_.JoyButtonMask(port), (1 << platform::kPadButtons) - 1);
  }
}

TEST_F(SdlPadsTest, DamagedMappingsAreRefusedOrCutShort) {
  VirtualPad pad("Damaged Map Pad", 0x3001);
  in_.PollSystem();
  std::string text;
  // Lines SDL must refuse or survive: no fields, a bad GUID, unknown and broken elements.
  for (const char* line :
       {",platform:Linux,", "zz,Bad,platform:Linux,", "0300,x,a:b99999999999,platform:Linux,",
        ",,,,,,:::,,platform:Linux,", "0300,x,a:,b:h,c:a,dpup:h9.9,platform:Linux,"})
    text += std::string(line) + "\n";
  text += pad.Guid() + ",Damaged Map Pad,a:b,b:q7,leftx:~a,lefty:+,platform:Linux,\n";
  // Far more distinct lines than are ever taken.
  for (size_t i = 0; i < platform::kMaxPadMappings + 500; ++i) {
    char guid[40];
    std::snprintf(guid, sizeof guid, "03000000%08zx0000000000000000", i);
    text += std::string(guid) + ",Flood,a:b0,platform:Linux,\n";
  }
  const int taken = in_.AddJoyMappings(text);
  EXPECT_LE(taken, static_cast<int>(platform::kMaxPadMappings));
  in_.PollSystem();
  const int port = PortOf("Damaged Map Pad");  // still there and readable
  ASSERT_GE(port, 0);
  EXPECT_FALSE(in_.JoyDown(0, port));
}

}  // namespace

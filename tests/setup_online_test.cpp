// [Online] in "Setup.ini": its Server line names the score server and switches the Online
// tab on; a file without it reads and writes as before, one with it keeps it.
#include <gtest/gtest.h>

#include <fstream>

#include "functions/setup_file.h"
#include "state/app.h"
#include "state/settings.h"
#include "support/fixture.h"

namespace {

using testing_support::ReadText;

class SetupOnline : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    SetDefaultSettings();
    SetAuxDrivers({"dummy"});
  }
  void WriteSetup(const std::string& text) {
    std::ofstream(scratch + "Setup.ini", std::ios::binary) << text;
  }
};

TEST_F(SetupOnline, TheServerLineCountsOnlyUnderItsHeading) {
  struct Case {
    std::string file, server;
    bool usable;
  } cases[] = {
      {"[Online]\r\nServer = scores.example.org\r\n", "scores.example.org", true},
      {"[online] ; scores\nserver=127.0.0.1:8080\n", "127.0.0.1:8080", true},
      {"Server = a.example\n[Online]\n", "", false},                       // before the heading
      {"[Online]\n[Audio]\nServer = a.example\n", "", false},              // under another heading
      {"[Online]\nServer\n", "", false},                                   // no value
      {"[Online]\nServer = a.example:99999\n", "a.example:99999", false},  // kept, not used
      {"[Online]\nServer = a b\n", "a b", false},
  };
  for (const Case& c : cases) {
    ResetOnlineSetup();
    WriteSetup(c.file);
    ReadSetup();
    EXPECT_EQ(ScoreServer(), c.server) << c.file;
    EXPECT_EQ(CanOnline(), c.usable) << c.file;
  }
}

TEST_F(SetupOnline, OnlineIsWrittenBackAfterTheControls) {
  WriteSetup("[Online]\r\nServer = scores.example.org:81\r\n");
  ReadSetup();
  SaveIni();
  const std::string text = ReadText(scratch + "Setup.ini");
  const std::string tail = "Key=13,86\r\n\r\n[Online]\r\nServer = scores.example.org:81\r\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  // Read again, written again: the same file.
  ResetOnlineSetup();
  ReadSetup();
  SaveIni();
  EXPECT_EQ(ReadText(scratch + "Setup.ini"), text);
}

TEST_F(SetupOnline, AFileWithoutOnlineIsWrittenWithoutIt) {
  WriteSetup("[Audio]\r\nMaster = 80\r\n");
  ReadSetup();
  SaveIni();
  EXPECT_EQ(ReadText(scratch + "Setup.ini").find("Online"), std::string::npos);
  EXPECT_FALSE(CanOnline());
}

}  // namespace

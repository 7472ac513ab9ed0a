// A scratch folder and a fresh headless back-end for each test, with every module's state
// reset, so tests never see each other's settings, files or drawing.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless.h"

namespace testing_support {

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes "Files/", "Files/Common" and the game folder (GameFolder()) in the scratch folder;
  // with `with_assets`, the shipped assets are copied in.
  void MakeGameTree(bool with_assets);
  // Opens an 800 x 600 display with the shipped fonts loaded into the font tables, so text
  // has real widths. Needs MakeGameTree(true) and leaves the folder where it was.
  void OpenDisplayWithFonts();

  std::string scratch;  // absolute path of the scratch folder, with a trailing '/'
  platform::headless::Headless hl;
};

// For runs of the whole program.
class WholeRunTest : public HeadlessTest {
 protected:
  // Runs the program until it ends; returns the exit code.
  int Run();
  bool Shows(const std::string& text) { return hl.graphics->LastFrameHasText(text); }
};

// Blank stand-ins for the icon strip and the badge icons the score tables draw with, on the
// installed back-end.
void UseTableIcons();

// The whole text of a file, or "" when it is missing.
std::string ReadText(const std::string& path);

}  // namespace testing_support

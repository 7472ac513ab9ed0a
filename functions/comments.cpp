// The comment stack: yellow for its first second, then black, gone after three seconds.
#include "functions/comments.h"

#include <algorithm>

#include "functions/assets.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "platform/platform.h"

namespace {
constexpr int kBottomGap = 2;  // between the newest comment and the window's bottom
constexpr int kMinPitch = 14;  // the stack's step with a font smaller than that
constexpr int kSideGap = 8;    // the backing is this much wider than its text

CommentState Stack;
}  // namespace

const CommentState& Comments = Stack;

void AddComment(const std::string& ftxt, int fc) {
  ment com;
  com.txt = ftxt;
  com.tick = 0;
  com.c = fc;
  Stack.comments.push_back(std::move(com));
}

void DrawComments() {
  auto& g = platform::Gfx();
  SetSize(1, 1);
  g.SetImageFont(Assets.Font[kFontText16]);
  // The font is loaded at a size scaled to the window, so the stack steps by its measured
  // line height and the newest comment's bottom stays inside the window.
  const int pitch = std::max(kMinPitch, g.TextHeight(""));
  int fy = Display.JScrh - kBottomGap - pitch;
  for (auto it = Stack.comments.begin(); it != Stack.comments.end();) {
    ment& com = *it;
    ++com.tick;
    const bool fresh = com.tick < 60;
    if (fresh)
      SetCol(255, 255, 0, 0.7f);
    else
      SetCol(0, 0, 0, 0.7f);
    g.DrawRect(0, static_cast<float>(fy), static_cast<float>(g.TextWidth(com.txt) + kSideGap),
               static_cast<float>(pitch));
    if (fresh)
      SetCol(0, 0, 0, 1);
    else
      SetCol(255, 255, 255, 1);
    Text(kSideGap / 2, fy, com.txt);
    fy -= pitch;
    it = com.tick == 180 ? Stack.comments.erase(it) : std::next(it);
  }
}

void ClearComments() { Stack.comments.clear(); }

void ResetCommentState() { Stack = CommentState{}; }

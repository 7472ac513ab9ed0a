// The comment stack: yellow for its first second, then black, gone after three seconds.
#include "functions/comments.h"

#include "functions/assets.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "platform/platform.h"

CommentState Comments;

void AddComment(const std::string& ftxt, int fc) {
  ment com;
  com.txt = ftxt;
  com.tick = 0;
  com.c = fc;
  Comments.comments.push_back(std::move(com));
}

void DrawComments() {
  auto& g = platform::Gfx();
  int fy = Display.JScrh - 16;
  SetSize(1, 1);
  g.SetImageFont(Assets.Font[3]);
  for (auto it = Comments.comments.begin(); it != Comments.comments.end();) {
    ment& com = *it;
    ++com.tick;
    const bool fresh = com.tick < 60;
    if (fresh)
      SetCol(255, 255, 0, 0.7f);
    else
      SetCol(0, 0, 0, 0.7f);
    g.DrawRect(0, static_cast<float>(fy), static_cast<float>(g.TextWidth(com.txt)),
               static_cast<float>(g.TextHeight(com.txt)));
    if (fresh)
      SetCol(0, 0, 0, 1);
    else
      SetCol(255, 255, 255, 1);
    Text(0, fy, com.txt, 0, 0);
    fy -= 14;
    it = com.tick == 180 ? Comments.comments.erase(it) : std::next(it);
  }
}

// On-screen comments: short messages stacked at the bottom-left for three seconds.
#pragma once
#include <list>
#include <string>

struct ment {
  int tick = 0;  // frames drawn so far
  std::string txt;
  int c = 0;  // style given by the caller
};

// Written only by functions/comments.cpp.
struct CommentState {
  std::list<ment> comments;  // oldest first
};

extern CommentState Comments;

void AddComment(const std::string& ftxt, int fc);
// Draws the stack bottom-up and ages it by one frame; a comment goes after 180 frames.
void DrawComments();

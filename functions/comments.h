// On-screen comments: short messages stacked at the bottom-left for three seconds.
#pragma once
#include <list>
#include <string>

struct ment {
  int tick = 0;  // frames drawn so far
  std::string txt;
  int c = 0;  // style given by the caller
};

struct CommentState {
  std::list<ment> comments;  // oldest first
};

// Read-only: the functions below are the only ways to change it.
extern const CommentState& Comments;

void AddComment(const std::string& ftxt, int fc);
// Draws the stack bottom-up and ages it by one frame; a comment goes after 180 frames.
void DrawComments();

// Every comment taken down: a game's comments end with the game.
void ClearComments();

// No comment shown, as at the start of a run (for tests).
void ResetCommentState();

// The high-score tables of the title screen's side panel, the floating score pop-ups and
// the bit operations of badge sets.
#pragma once
#include <cstdint>
#include <list>

#include "functions/scores.h"

// A floating score pop-up.
struct ore {
  int n = 0;         // the points shown
  float x = 0, y = 0;  // position in world pixels
  int t = 0;         // frames left, 120 at birth
  int r = 0, g = 0, b = 0;
};

// HoldMe of the held ranked row k is kHeldRow + k; of the time line's nth point, n.
inline constexpr int kHeldRow = 1000;
// The ranked rows of a table.
inline constexpr int kTableRows = 25;

struct ScoreTableState {
  ScoreRef HighTable[50];   // slots 1 to 25: the table Graph ranked last
  ScoreRef ThisIsHigh;      // the best record of the last non-empty difficulty table
  std::list<ore> scoreget;  // live pop-ups
  float scrx = 0, scry = 0; // world-to-screen offset of the pop-ups
  int roof = 0;             // the highest the ranked rows may reach; 0: their own place
  int rows_top = 0;         // where the last drawn table's first row began; 0: none drawn
  // Scroll of the time line and the record held with the left button (0 none; see kHeldRow).
  int fscroll = 0;
  int HoldMe = 0;
  // The local record whose information box was drawn last, when it has a replay, and the
  // box's "Watch Replay" line (virtual units); none when no such box was drawn.
  ScoreRef watchable;
  int watch_x = 0, watch_y = 0, watch_w = 0, watch_h = 0;
  // The information box drawn last: its record, top and height; no record when none was.
  // The pointer over it keeps the box where it is, over the rows it hides.
  ScoreRef boxed;
  int box_top = 0, box_h = 0;
};

// Read-only: the calls below change it.
extern const ScoreTableState& ScoreTables;

// Ranks the records of `Highscores` whose GameMode, Level and GameFlags equal `fmode`,
// `flevel` and `fflags` into HighTable slots 1 to 25 (a mode of 0 or more also sets
// ThisIsHigh). With `fdodraw` nonzero it draws the panel at `fleft`, `fwide` wide: the time
// line (hover, hold with the left button, scrolling at its ends), the ranked rows and the
// information box of the hovered or held record; such a call also prunes records that are
// neither among the 50 newest matching ones nor in the table. Returns the best score (cut
// to 32 bits), 0 for an empty table.
int Graph(int fleft, int fwide, int fmode, int flevel, int fflags, int fdodraw);
// The same for the online table `AltScores`.
int AltGraph(int fleft, int fwide, int fmode, int flevel, int fflags, int fdodraw);

// The place, from 1, that a new record scoring `score` takes among the local records of
// `fmode`, `flevel` and `fflags`: after every one that scores more and before older equal
// ones, as Graph ranks them. It is in the table when it is kTableRows or less.
int ScoreRank(int64_t score, int fmode, int flevel, int fflags);

// The highest virtual y the ranked rows of later Graph calls may reach (below the caller's
// heading). Rows need more room than their own place when the window is small, since the
// font is then loaded larger; they take it up to the roof, and are drawn smaller only when
// even that is not enough.
void SetTableRoof(int y);
// The time line back at its start and no record held, as after each game.
void ResetTableScroll();
// Holds the row `step` rows below the one held (above for a negative step), within the
// ranked rows; with none held, the first. The keys' way of choosing a record.
void StepHeldRow(int step);
// No table ranked or drawn and no pop-up, as at the start of a run (for tests).
void ResetScoreTableState();

// Adds `fp` to the score of the game in progress, if any, and starts a pop-up showing it at
// (fx, fy).
void Gimme(int fp, int fx, int fy, int fr, int fg, int fb);
// Draws and ages the floating score pop-ups; each rises 30 pixels and fades out over
// 120 frames.
void DrawScores();

// 1 when bit fbp - 1 of fbi is set (fbp counts from 1), else 0.
int GetFlag(int fbi, int fbp);
// `fi` with bit fp - 1 set to fv and bits 31 and 32 (counting from 1) cleared.
int SetFlag(int fi, int fp, int fv);

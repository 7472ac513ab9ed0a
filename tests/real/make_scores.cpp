// Writes "nuscores.dat" in the current folder with a full Easy table (30 games, long names,
// scores up to nine digits) through the game's own score writer, so a test of the real game
// can show the widest table a player can have.
//   make_scores
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "functions/scores.h"
#include "main/reset.h"

int main() {
  ResetAllState();
  GetUniqueKey();
  LoadScores();
  ScoreList table;
  for (int n = 1; n <= 30; ++n) {
    auto r = std::make_shared<Scores>();
    r->Name = n % 3 == 0 ? "Wwwwwwwwwwwwwwwwwwwwwwww" : "Player " + std::to_string(n);
    r->Score = n == 1 ? 999999999 : 1000 * n * n;
    r->Timestamp = 1000000 + n * 86400;
    r->Best[kCompletedSlot] = n % 2;
    table.push_back(r);
  }
  ReplaceRecords(std::move(table));
  if (!SaveScores()) {
    std::fprintf(stderr, "make_scores: could not write nuscores.dat\n");
    return 1;
  }
  return 0;
}

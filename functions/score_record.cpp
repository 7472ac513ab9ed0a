// The score record's text: the fields and Best values joined by "|", and the reading of a
// record line back. Kept apart from the score file and free of the platform's window, input
// and audio so that the score server shares it with the game.
#include <climits>

#include "functions/score_keys.h"
#include "functions/scores.h"
#include "functions/text.h"

namespace {

// The 32-bit fields keep the absolute value of the number read.
int AbsInt(const std::string& s) {
  const int64_t v = ToInt64(s);
  if (v > INT_MAX || v < -static_cast<int64_t>(INT_MAX)) return INT_MAX;
  return static_cast<int>(v < 0 ? -v : v);
}

}  // namespace

ScoreRef ParseRecord(const std::string& text) {
  size_t marker = text.find(BestMarker);
  std::string fields = text.substr(0, marker);
  std::string best =
      marker == std::string::npos ? "" : text.substr(marker + std::string_view(BestMarker).size());
  if (fields.find('|') == std::string::npos) return nullptr;
  auto r = std::make_shared<Scores>();
  r->Score = ToInt64(SplitText(fields, "|", 1));
  r->Name = Trim(SplitText(fields, "|", 2));
  r->Badges = AbsInt(SplitText(fields, "|", 3));
  r->Timestamp = ToInt64(SplitText(fields, "|", 4));
  r->Level = AbsInt(SplitText(fields, "|", 5));
  r->GameMode = AbsInt(SplitText(fields, "|", 6));
  r->GameFlags = AbsInt(SplitText(fields, "|", 7));
  r->Quit = AbsInt(SplitText(fields, "|", 8));
  for (int k = 1; k <= kBestSlots; ++k) r->Best[k] = AbsInt(SplitText(best, "|", k));
  return r;
}

int Scores::Compare(const Scores& other) const {
  if (Timestamp > other.Timestamp) return -1;
  if (Timestamp < other.Timestamp) return 1;
  return 0;
}

void SortScores(ScoreList& list) {
  list.sort([](const ScoreRef& a, const ScoreRef& b) { return a->Compare(*b) < 0; });
}

std::string RecordFields(const Scores& r) {
  return std::to_string(r.Score) + "|" + r.Name + "|" + std::to_string(r.Badges) + "|" +
         std::to_string(r.Timestamp) + "|" + std::to_string(r.Level) + "|" +
         std::to_string(r.GameMode) + "|" + std::to_string(r.GameFlags) + "|" +
         std::to_string(r.Quit);
}

std::string BestValues(const Scores& r, const std::string& separator) {
  std::string out;
  for (int k = 1; k <= kBestSlots; ++k) {
    if (k > 1) out += separator;
    out += std::to_string(r.Best[k]);
  }
  return out;
}

std::string RecordText(const Scores& r) { return RecordFields(r) + BestMarker + BestValues(r); }


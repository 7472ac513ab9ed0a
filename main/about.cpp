// The About text of the title screen.
#include "main/about.h"

namespace {

struct AboutText {
  // Slot 0 stays unused because lines count from 1. At most 98 lines fit, since DrawCredits also
  // reads the slot after the last one.
  std::string Credit[100];
  // The next free slot, not the number of lines stored.
  int credits = 1;
};
AboutText About;

}  // namespace

// The index is not checked, and the reference points into About, so a later store or reset changes
// the text behind it.
const std::string& Credit(int n) {
  return About.Credit[n];
}

int credits() {
  return About.credits;
}

void ResetCredits() {
  About = AboutText{};
}

void StoreCredits() {
  static const char* const lines[] = {
      "A Game by Orlund",
      "No web site yet: see the README",
      "",
      "-=-=--=-=-=-=-=-=-=-=-",
      "Instructions",
      "",
      "This is a quickly made game,",
      "with very simple rules.",
      "You'll find the video of",
      "me making this game, at",
      "Vimeo",
      "",
      "Search for Orlund",
      "",
      "I'd paste a URL here",
      "but unlike in Spaceballs",
      "I haven't yet finished this",
      "video, and they haven't",
      "yet invented pre-video stuff.",
      "-=-=--=-=-=-=-=-=-=-=-",
      "",
      "Credits",
      "",
      "Game",
      "Made with Trellic",
      "using Orlund's Framework",
      "",
      "Graphics",
      // The faces shipped under the four font file names (licences in Common/).
      "Font : Open Sans by Steve Matteson",
      "Font : Lato by Lukasz Dziedzic",
      "Font : Roboto Condensed by Christian Robertson",
      "Font : Leckerli One by Gesine Todt",
      "All other graphics by Orlund",
      "",
      "Sound",
      "Title Music by Orlund",
      "Sound Effects by Orlund",
  };
  // Starting again at 1 makes a repeated call overwrite the same slots instead of appending a
  // second copy.
  About.credits = 1;
  for (const char* line : lines) About.Credit[About.credits++] = line;
}

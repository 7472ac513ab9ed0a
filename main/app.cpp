// The game's identity and the About text.
#include "main/app.h"

#include "main/about.h"
#include "platform/files.h"

AppState App;

std::string GameFolder() {
  const std::string digits = "000" + std::to_string(App.GameWeek);
  return digits.substr(digits.size() - 3) + "/";
}

bool EnterGameFolder() {
  // Remembered rather than guessed from the path later: a game folder reached through a
  // link, or a start folder that happens to carry the game folder's name, would mislead.
  const std::string files = platform::CurrentDir();
  if (!platform::ChangeDir(GameFolder())) return false;
  App.FilesFolder = files;
  return true;
}

void InFilesFolder(const std::function<void()>& work) {
  const std::string here = platform::CurrentDir();
  const bool moved = !App.FilesFolder.empty() && platform::ChangeDir(App.FilesFolder);
  work();
  if (moved) platform::ChangeDir(here);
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
  App.credits = 1;
  for (const char* line : lines) App.Credit[App.credits++] = line;
}

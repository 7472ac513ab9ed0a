// The web pages' requests: their paths read, the store's rows made into the data the pages
// render (server/web/pages.h), and the whole reply. The game's own requests never come here.
#pragma once
#include <string>
#include <string_view>

#include "server/store/store.h"

namespace scored {

// True for a path of the web pages (without its leading slashes): "" (the front page),
// "week/...", "player/..." and "day/...".
bool IsWebPath(std::string_view path);

// The whole reply to a GET of web page `path` (as IsWebPath takes it) with `query`;
// `current_week` is the one the game plays, `today` the server's day (YYYYMMDD). A page, a 404
// page, or 503 with `failed` set when the database could not be read.
std::string WebReply(Store& store, int current_week, int today, std::string_view path,
                     std::string_view query, bool* failed);

}  // namespace scored

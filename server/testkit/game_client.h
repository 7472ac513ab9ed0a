// Talking to the score server as the game does: the same request bytes (lines ended by bare
// line feeds, a target starting with two slashes), the same messages, and the same reading
// of the reply body.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "functions/scores.h"

namespace scored::testkit {

struct Reply {
  int status = 0;    // of the status line; 0 when there was no reply
  std::string raw;   // everything the server sent
  std::string body;  // the body as the game extracts it
};

// A socket connected to 127.0.0.1:`port`, from `source` (another loopback address such as
// "127.0.0.2") when given; -1 when the connection failed.
int Connect(int port, const char* source = nullptr);

// Sends `bytes` to 127.0.0.1:`port` and reads until the server closes (`timeout_ms` in all at
// most). The connection comes from `source` when given.
std::string Exchange(int port, const std::string& bytes, const char* source = nullptr,
                     int timeout_ms = 10000);

// "GET /" + `get` + " HTTP/1.0" and the game's two header lines: `get` is the text the game
// passes to its HTTP client, such as LoginGet(...), so the target starts with two slashes.
Reply GameGet(int port, const std::string& get, const char* source = nullptr,
              int timeout_ms = 10000);

// Sends `form` as the game posts a form to "/" + `page` (its POST head with Content-Length and
// Content-Type, the form, then CR LF) and reads the reply.
Reply GamePost(int port, const std::string& page, const std::string& form,
               const char* source = nullptr, int timeout_ms = 10000);

// The body as the game takes it from a reply (ReplyLines, then ReplyBody).
std::string GameBody(const std::string& raw);

// The names and scores of a table's body, best first, as the game reads them; none for the
// "no table" page.
using TableRows = std::vector<std::pair<std::string, int64_t>>;
TableRows RankedRows(const std::string& body);

// A record of `name` scoring `score`, its game ended at `stamp`; everything else as a game
// on Easy writes it.
Scores NamedRecord(const std::string& name, int64_t score, int64_t stamp);
// The record text of an upload: the fields, "|", the best-list marker, "|", the Best values.
std::string UploadRecordText(const Scores& r);
// The texts the game passes to its HTTP client for a login, an upload and a table.
std::string LoginGet(int week, const std::string& name, const std::string& password);
std::string UploadGet(int week, const std::string& name, const std::string& password,
                      const Scores& r);
std::string TableGet(int week, int64_t key);
// The page and the form of a verified upload: the upload message and `replay` in hexadecimal.
inline constexpr char kVerifiedPage[] = "/quorbit/verify.php";
std::string VerifiedForm(int week, const std::string& name, const std::string& password,
                         const Scores& r, const std::string& replay);
std::string HexBytes(const std::string& bytes);
// The page and the form of a daily upload (Day=YYYYMMDD), and the path of a day's table.
inline constexpr char kDailyPage[] = "/quorbit/daily.php";
std::string DailyForm(int day, const std::string& name, const std::string& password,
                      const Scores& r, const std::string& replay);
std::string DailyTableGet(int day);
// Message 2 and 3 themselves (the scrambled hex), for building bad requests from good ones.
std::string LoginInput(const std::string& name, const std::string& password);
std::string UploadInput(const std::string& name, const std::string& password,
                        const std::string& record_text);

}  // namespace scored::testkit

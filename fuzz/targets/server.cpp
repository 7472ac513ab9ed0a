// Fuzz target for the score server's reading of requests: the request head as it comes off
// the wire (whole and in pieces), the scrambled login and upload messages, the verified
// and the daily upload's forms with the replay's digits and the day, and, scrambled here as the game would so that the
// checks are passed, the account and the record text inside them.
#include <algorithm>
#include <string>

#include "functions/score_keys.h"
#include "game/daily_date.h"
#include "fuzz/targets/input.h"
#include "fuzz/targets/targets.h"
#include "server/api/protocol.h"
#include "server/net/http_head.h"

namespace fuzz {

namespace {

// The head reader: its end found alike whatever pieces the bytes come in, and a head it takes
// is a GET of a path, with query values that are whole parameters.
void FuzzHead(const std::string& bytes, size_t piece) {
  const size_t end = scored::HeadEnd(bytes);
  if (end > bytes.size()) Fail("server: a head ends past its bytes");
  size_t from = 0, found = 0;
  for (size_t n = 0; n < bytes.size() && found == 0;) {
    n = std::min(bytes.size(), n + piece);
    const std::string_view part(bytes.data(), n);
    found = scored::HeadEnd(part, from);
    from = scored::HeadScanFrom(part);
  }
  if (found != end) Fail("server: a head's end depends on the pieces it came in");
  scored::RequestHead head;
  if (end == 0 || scored::ReadHead(std::string_view(bytes).substr(0, end), &head) != 0) return;
  if ((head.method != "GET" && head.method != "POST") || head.path.empty() || head.path[0] != '/')
    Fail("server: a head was taken that is no GET or POST of a path");
  if (head.content_length > scored::kMaxBodyBytes || (head.method == "GET" && head.content_length != 0))
    Fail("server: a body was taken past its limit, or for a GET");
  if (head.path.find('?') != std::string_view::npos || head.query.find(' ') != std::string_view::npos)
    Fail("server: a target was split wrongly");
  if (head.forwarded_for.find(',') != std::string_view::npos ||
      (!head.forwarded_for.empty() && head.forwarded_for.front() == ' '))
    Fail("server: an X-Forwarded-For address kept more than its last entry");
  if (std::optional<std::string_view> host = scored::ForwardedHost(head.forwarded_for)) {
    if (host->empty() || host->find('%') != std::string_view::npos ||
        head.forwarded_for.find(*host) == std::string_view::npos)
      Fail("server: an X-Forwarded-For entry's address is not a zone-less part of it");
  }
  for (const char* name : {"input", "Input", "week"}) {
    auto value = scored::QueryValue(head.query, name);
    if (value && value->find('&') != std::string_view::npos)
      Fail("server: a query value runs into the next parameter");
  }
}

}  // namespace

int FuzzServer(const uint8_t* data, size_t size) {
  Input in(data, size);
  const std::string name = in.Text(24);
  const std::string password = in.Text(16);
  const std::string text = in.Rest();
  // The size of the pieces the head comes in, chosen by the lengths read first.
  const size_t piece = 1 + (name.size() * 17 + password.size()) % 64;

  FuzzHead(text, piece);

  scored::ReadLogin(text);
  scored::ReadUpload(text);
  // A verified upload's form, and its replay's digits.
  if (auto form = scored::ReadVerifiedForm(text)) {
    if (auto replay = scored::ReadReplayHex(form->replay_hex)) {
      if (replay->size() > scored::kMaxVerifiedReplayBytes || 2 * replay->size() != form->replay_hex.size())
        Fail("server: a replay's digits gave bytes of the wrong size");
    }
  }
  // A daily upload's form: a day taken is a real day of eight digits, whose date text reads
  // back to it.
  if (auto form = scored::ReadDailyForm(text)) {
    int day = 0;
    if (scored::ReadDay(form->day, &day)) {
      int back = 0;
      if (form->day.size() != 8 || !ParseDailyDate(DailyDateText(day), back) || back != day)
        Fail("server: a daily upload's day is no real day written YYYYMMDD");
    }
    if (form->replay_hex.find('&') != std::string_view::npos)
      Fail("server: a daily upload's replay runs into the next field");
  }
  std::string error;
  if (auto motd = scored::ReadMotd(text, &error)) {
    if (motd->size() > scored::kMaxMotdLines) Fail("server: more message lines than the game shows");
    if (scored::LoginReply(false, *motd).find("\n\n") != std::string::npos)
      Fail("server: an empty line inside the login reply would cut it short");
  }

  const std::string block = Scramble(name + "|" + password, RegKey);
  auto login = scored::ReadLogin(Scramble(name + "|" + block));
  if (name.find('|') == std::string::npos &&
      (!login || login->name != name || login->password != password))
    Fail("server: a login message made as the game makes it did not read back");

  auto record = scored::ReadRecordText(text, name);
  auto upload = scored::ReadUpload(Scramble(name + "|" + block + "|" + text));
  if (record.has_value() != upload.has_value())
    Fail("server: the upload and its record text were judged differently");
  if (record) {
    if (!scored::NameAllowed(record->Name) || record->Name != name)
      Fail("server: a record was taken under a name that is not the account's");
    if (record->GameMode < 0 || record->GameMode > 2 || scored::TableKey(*record) < 0)
      Fail("server: a record outside the tables was taken");
    const std::string lines = scored::TableLines(*record);
    const size_t feed = lines.find('\n');
    ScoreRef back = ParseRecord(lines.substr(0, feed) + BestMarker + lines.substr(feed + 1));
    if (!back || RecordText(*back) != RecordText(*record))
      Fail("server: a stored record does not read back as it was sent");
  }
  return 0;
}

}  // namespace fuzz

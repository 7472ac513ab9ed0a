// Fuzz target for the score server's reading of requests: the scrambled login and upload
// messages as they come off the wire, and, scrambled here as the game would so that the
// checks are passed, the account and the record text inside them.
#include <string>

#include "functions/score_keys.h"
#include "fuzz/targets/input.h"
#include "fuzz/targets/targets.h"
#include "server/protocol.h"

namespace fuzz {

int FuzzServer(const uint8_t* data, size_t size) {
  Input in(data, size);
  const std::string name = in.Text(24);
  const std::string password = in.Text(16);
  const std::string text = in.Rest();

  scored::ReadLogin(text);
  scored::ReadUpload(text);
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

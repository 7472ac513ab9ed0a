// Fuzz target for what the score server sends back: the raw reply through the line joining,
// the status line and the body extraction (as lines, and as the bytes of a replay), then the
// table and login readers; also the URL codec and the server address of the setup file.
#include <string>

#include "functions/http_client.h"
#include "functions/online_messages.h"
#include "functions/server_calls.h"
#include "fuzz/targets/input.h"
#include "fuzz/targets/targets.h"

namespace fuzz {

int FuzzOnline(const uint8_t* data, size_t size) {
  Input in(data, size);
  const std::string address = in.Text(64);
  const std::string raw = in.Rest();
  std::string host;
  int port = 0;
  if (ParseServerAddress(address, host, port) && (port < 1 || port > 65535 || host.empty()))
    Fail("online: an accepted server address without a host or port");
  const std::string lines = ReplyLines(raw);
  if (lines.find('\r') != std::string::npos) Fail("online: a carriage return in the reply");
  const int status = ReplyStatus(lines);
  if (status < 0 || status > 999) Fail("online: a status of more than three digits");
  for (const std::string& body : {ReplyBody(lines), lines}) {
    const auto table = ReadScoreTable(body);
    if (table.size() > static_cast<size_t>(kOnlineTableSize)) Fail("online: more than 30 records");
    for (const Scores& r : table)
      if (r.GameMode >= 0) Fail("online: a fetched record with a local GameMode");
    TableMissing(body);
    if (ReadLoginReply(body).lines.size() > 19) Fail("online: more than 19 lines of the day");
  }
  if (ReplyBytesBody(raw).size() > raw.size()) Fail("online: a replay body longer than its reply");
  if (Thttp::UrlDecode(Thttp::UrlEncode(raw)) != raw) Fail("online: UrlDecode(UrlEncode(x)) != x");
  Thttp::UrlDecode(raw);
  return 0;
}

}  // namespace fuzz

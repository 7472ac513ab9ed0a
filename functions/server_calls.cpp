// The score server's requests.
#include "functions/server_calls.h"

#include <cstring>
#include <functional>

#include "functions/account.h"
#include "functions/http_client.h"
#include "functions/setup_file.h"
#include "state/app.h"
#include "state/debug_log.h"

namespace {

// Shared by all requests: Request and the senders overwrite it, so LastServerCall,
// ServerAcknowledged and ServerLacksRequest must be asked before the next request starts.
ServerCallState LastCall;

constexpr size_t kMinAccountLength = 4;

// The account-field characters the server's paths and messages can't carry.
constexpr char kAccountUnsafe[] = "*\"'-+&?{}[]~#\\/:;";

std::string Clean(std::string field) {
  // strchr also finds the terminating zero of its list, so a zero byte is ruled out first.
  // Characters are replaced one for one, so the length the senders test afterwards is unchanged:
  // "a:b/c" becomes "a_b_c".
  for (char& c : field)
    if (c != '\0' && std::strchr(kAccountUnsafe, c)) c = '_';
  return field;
}

bool AccountTooShort() {
  return Account.RegName.size() < kMinAccountLength || Account.RegPass.size() < kMinAccountLength;
}

// `what` names the request in the log; the request itself carries the account, so it is
// never logged. `send` makes the request on the open connection and returns the reply, as
// lines (Get, Post) or bytes (GetBytes).
std::string Call(const std::function<std::string(Thttp&)>& send, const std::string& what) {
  auto& call = LastCall;
  call = ServerCallState{};
  Thttp http;
  std::string reply;
  if (http.Open(ScoreServer(), 0) == 1) {
    call.reached = true;
    reply = send(http);
    http.Close();
  }
  call.failure = http.failure.reason;
  if (call.failure.empty())
    call.status = ReplyStatus(ReplyLines(reply.substr(0, reply.find('\n'))));
  if (!call.failure.empty()) {
    Debug("Score server " + ScoreServer() + " (" + what +
          "): " + (call.reached ? "" : "not reached, ") + call.failure);
  }
  return reply;
}

std::string Request(const std::function<std::string(Thttp&)>& send, const std::string& what) {
  return ReplyBody(Call(send, what));
}

std::string Request(const std::string& get, const std::string& what) {
  return Request([&](Thttp& http) { return http.Get(get); }, what);
}

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(2 * bytes.size());
  for (char c : bytes) {
    // char may be signed; without the cast a byte of 128 or more could shift to a negative index.
    // Byte 175 gives "AF".
    const auto b = static_cast<unsigned char>(c);
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

}  // namespace

const ServerCallState& LastServerCall() {
  return LastCall;
}

bool ServerAcknowledged() {
  return LastCall.failure.empty() && LastCall.status >= 200 && LastCall.status < 300;
}

bool ServerLacksRequest() {
  return LastCall.failure.empty() && (LastCall.status == 404 || LastCall.status == 405);
}

void CleanAccount() {
  SetRegName(Clean(Account.RegName));
  SetRegPass(Clean(Account.RegPass));
}

std::string ServerSend2(const std::string& ftxt) {
  CleanAccount();
  // Cleared before the length test, so a refused account does not leave the previous request's
  // status for callers to read.
  LastCall = ServerCallState{};
  if (AccountTooShort()) return kWrongPassword;
  return Request("/quorbit/login.php?week=" + std::to_string(GameWeek()) + "&input=" + ftxt,
                 "login");
}

std::string ServerSend(const std::string& ftxt) {
  CleanAccount();
  LastCall = ServerCallState{};
  if (AccountTooShort()) return kWrongPassword;
  return Request("/quorbit/scores.php?Week=" + std::to_string(GameWeek()) + "&Input=" + ftxt,
                 "upload");
}

namespace {

// An upload with the replay of its game, for the server to replay before it ranks the score:
// a form post of `key` = `value`, the upload message and the replay as hexadecimal digits.
std::string SendWithReplay(const std::string& page, const std::string& key,
                           const std::string& value, const std::string& ftxt,
                           const std::string& replay, const std::string& what) {
  CleanAccount();
  LastCall = ServerCallState{};
  if (AccountTooShort()) return kWrongPassword;
  return Request(
      [&](Thttp& http) {
        return http.Post(page, {key, "Input", "Replay"}, {value, ftxt, Hex(replay)});
      },
      what);
}

std::string DailyPath(int day) {
  return "/quorbit/daily/" + std::to_string(day);
}

}  // namespace

std::string ServerSendVerified(const std::string& ftxt, const std::string& replay) {
  return SendWithReplay("/quorbit/verify.php", "Week", std::to_string(GameWeek()), ftxt, replay,
                        "verified upload");
}

std::string ServerSendDaily(int day, const std::string& ftxt, const std::string& replay) {
  return SendWithReplay("/quorbit/daily.php", "Day", std::to_string(day), ftxt, replay,
                        "daily upload");
}

std::string ServerGetDaily(int day) {
  CleanAccount();
  return Request(DailyPath(day) + ".txt", "daily table " + std::to_string(day));
}

std::string ServerGetDailyLeader(int day) {
  CleanAccount();
  const std::string path = DailyPath(day) + "/leader.rpl";
  const std::string reply =
      Call([&](Thttp& http) { return http.GetBytes(path); }, "daily leader " + std::to_string(day));
  return ServerAcknowledged() ? ReplyBytesBody(reply) : "";
}

std::string ServerGet(int mode) {
  CleanAccount();
  // No length test here: the path carries only the week and the mode, so a short account can still
  // fetch a table.
  return Request(
      "/quorbit/tables/" + std::to_string(GameWeek()) + "/" + std::to_string(mode) + ".txt",
      "table " + std::to_string(mode));
}

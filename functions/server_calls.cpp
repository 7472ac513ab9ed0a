// The score server's requests.
#include "functions/server_calls.h"

#include <cstring>

#include "functions/http_client.h"
#include "state/app.h"

namespace {

constexpr size_t kMinAccountLength = 4;

// The account-field characters the server's paths and messages can't carry.
constexpr char kAccountUnsafe[] = "*\"'-+&?{}[]~#\\/:;";

void Clean(std::string& field) {
  for (char& c : field)
    if (c != '\0' && std::strchr(kAccountUnsafe, c)) c = '_';
}

bool AccountTooShort() {
  return App.RegName.size() < kMinAccountLength || App.RegPass.size() < kMinAccountLength;
}

std::string Request(const std::string& get) {
  Thttp http;
  std::string reply;
  if (http.Open(App.ScoreServer, 0) == 1) {
    reply = http.Get(get);
    http.Close();
  }
  return ReplyBody(reply);
}

}  // namespace

void CleanAccount() {
  Clean(App.RegName);
  Clean(App.RegPass);
}

std::string ServerSend2(const std::string& ftxt) {
  CleanAccount();
  if (AccountTooShort()) return kWrongPassword;
  return Request("/quorbit/login.php?week=" + std::to_string(App.GameWeek) + "&input=" + ftxt);
}

std::string ServerSend(const std::string& ftxt) {
  CleanAccount();
  if (AccountTooShort()) return kWrongPassword;
  return Request("/quorbit/scores.php?Week=" + std::to_string(App.GameWeek) + "&Input=" + ftxt);
}

std::string ServerGet(int mode) {
  CleanAccount();
  return Request("/quorbit/tables/" + std::to_string(App.GameWeek) + "/" + std::to_string(mode) +
                 ".txt");
}

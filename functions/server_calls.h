// The requests to the score server (log in, upload a score with or without the replay of its
// game, fetch a table; the daily run's upload, table and leader's replay) and the cleaning of
// the account fields that goes with them. The server is ScoreServer().
#pragma once
#include <string>

#include "functions/http_reply.h"

// What the login and upload senders answer, without any request, for an account name or
// password shorter than 4 characters.
inline constexpr char kWrongPassword[] = "WRONG PASSWORD";

// What the latest of the three requests came to beyond its body; a request the senders
// refuse themselves leaves it all empty.
struct ServerCallState {
  bool reached = false;  // connected to the server
  int status = 0;        // the reply's HTTP status, 0 without a whole reply
  std::string failure;   // why the server was not reached or its reply is cut; "" when whole
};

const ServerCallState& LastServerCall();

// The server answered, acknowledging the request with a 2xx status.
bool ServerAcknowledged();
// The server answered that it has no such request (404 or 405): a server older than the
// request.
bool ServerLacksRequest();

// Replaces each of * " ' - + & ? { } [ ] ~ # \ / : ; in RegName and RegPass by "_".
void CleanAccount();

// Each cleans the account, makes its request and returns the reply's body: empty when the
// server can't be reached, "WRONG PASSWORD" from the first two for a too-short account.
// A request that falls short says which server and why in the debug log.
std::string ServerSend2(const std::string& ftxt);  // log in
std::string ServerSend(const std::string& ftxt);   // upload a score
std::string ServerGet(int mode);                   // fetch table `mode`
// Uploads a score with `replay`, the bytes of its game's replay, for the server to replay
// before it ranks the score: a form post of the week, the upload message and the replay as
// hexadecimal digits. Answers as ServerSend.
std::string ServerSendVerified(const std::string& ftxt, const std::string& replay);

// The daily run's table of `day` (YYYYMMDD) on the server. The upload goes with its replay as
// the verified one does, of the day instead of the week; answers as ServerSend.
std::string ServerSendDaily(int day, const std::string& ftxt, const std::string& replay);
// The day's best 30, in the weekly tables' format (ReadScoreTable); a 404 when it is empty.
std::string ServerGetDaily(int day);
// The replay's bytes of the day's leader (its first-ranked record); nothing when the server
// has none (404), the reply is cut (at the client's limit, see platform/network.h) or it says
// it is longer than what came.
std::string ServerGetDailyLeader(int day);

// The messages the online panel sends to the score server and the readers of the replies
// it gets back. Plain text in and out, no network: the server's own tests read tables with
// the same reader.
#pragma once
#include <string>
#include <vector>

#include "functions/scores.h"


// Scramble(RegName + "|" + RegPass, RegKey).
std::string AccountBlock();
// The log-in message: Scramble(RegName + "|" + account block) with the game key.
std::string LoginMessage();
// The upload message for `r`: Scramble(RegName + "|" + account block + "|" + record text)
// with the game key; the record text is the score-file line with "|" on both sides of the
// best-list marker.
std::string UploadMessage(const Scores& r);

// A log-in reply body: a success begins with "Password Correct" or "Welcome!"; its second
// "|"-field holds the message of the day, one line per line feed.
struct LoginReply {
  bool ok = false;
  std::string motd;                // the second field as sent
  std::vector<std::string> lines;  // its lines up to the first empty one, trimmed, at most 19
};
LoginReply ReadLoginReply(const std::string& body);

// The server has no such table: the reply holds "<HEAD>" in any letter case.
bool TableMissing(const std::string& body);

// The records of a table reply: pairs of lines (eight fields, then the Best values), read
// for the first kOnlineTableSize pairs; a pair counts only when its first line holds "|". Fields that are
// missing or not numbers read as 0, numbers too large for their field as its largest value.
// Every record comes back as one of the online table of difficulty d: GameMode -(d + 1),
// never 0 or more.
std::vector<Scores> ReadScoreTable(const std::string& body);

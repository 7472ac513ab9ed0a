// Reading a score server's reply: the lines as the HTTP client hands them on, and the body
// the game takes from them. Free of the platform, so the score server's test kit reads
// replies exactly as the game does.
#pragma once
#include <string>

// The reply as Get returns it: a line ends at a line feed or a zero byte, carriage returns
// are dropped, the lines are joined with a line feed after each and the last one is taken
// off again (an empty reply gives an empty text).
std::string ReplyLines(const std::string& raw);

// The status of a reply as ReplyLines gives it: the three digits after "HTTP/1.x " on its
// first line; 0 when that line is not such a status line.
int ReplyStatus(const std::string& reply);

// The body of a reply: the text between its first empty line and the next one (a third
// empty line starts collecting again).
std::string ReplyBody(const std::string& reply);

// The body of a raw reply (bytes as they came): everything after the first empty line of the
// head (CR LF CR LF, or LF LF). Nothing when the reply has no such line, or when it says it
// is longer (Content-Length) than what came: a body cut short is no body.
std::string ReplyBytesBody(const std::string& raw);

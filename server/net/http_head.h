// The request head as the game sends it (and as other HTTP/1.x clients do): read from bytes
// that arrive in pieces, lines ended by a bare line feed or by CR LF. Pure text work with no
// I/O, so it is unit-tested and fuzzed; the event loop (server/net/event_loop.h) feeds it.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace scored {

// A head longer than this is refused: the game's longest request (an upload) is under 1 KiB.
inline constexpr size_t kMaxHeadBytes = 4096;

// Where the head ends in `bytes`: just past its empty line (the first line feed followed by a
// line feed or by CR LF); 0 while there is none. Scanning starts at `from`, which may be
// where the previous call left off: bytes before it hold no end.
size_t HeadEnd(std::string_view bytes, size_t from = 0);
// Where the next call of HeadEnd may start once more bytes came after `bytes`.
size_t HeadScanFrom(std::string_view bytes);

// The body a POST may carry at most: the one POST taken is a verified upload with its replay
// (kMaxVerifiedReplayBytes, twice over as hexadecimal, and the upload message).
inline constexpr size_t kMaxBodyBytes = 160 * 1024;

struct RequestHead {
  std::string_view method, path, query, version;  // views into the head's bytes
  size_t content_length = 0;                      // a POST's body, in bytes; 0 for a GET
  // The last entry of the last X-Forwarded-For line, without spaces: the address the nearest
  // proxy saw (earlier entries are the client's to make up). Empty when there is none.
  std::string_view forwarded_for;
  // How many X-Forwarded-For lines the head has: with more than one, which is the proxy's
  // can't be told.
  int forwarded_for_lines = 0;
};

// The address in an X-Forwarded-For entry as the forms proxies write it: "192.0.2.1",
// "192.0.2.1:5000", "2001:db8::1", "[2001:db8::1]", "[2001:db8::1]:5000", each possibly in
// double quotes, and an IPv6 address's zone ("fe80::1%eth0") left out. The text returned is
// not checked to be an address; nothing for an entry of none of these forms.
std::optional<std::string_view> ForwardedHost(std::string_view entry);

// Reads a complete head: the request line ("METHOD TARGET HTTP/1.x", single spaces, a target
// starting with "/"), then header lines "Name: value". Ranges, encodings and the like are not
// looked at: every reply is whole. 0 when it is a GET, or a POST with one Content-Length of at
// most kMaxBodyBytes, that the server may answer; otherwise the status to refuse it with: 400
// for a malformed head, an HTTP/1.1 request without one Host line or a Transfer-Encoding,
// 405 for another method, 411 for a POST without its length, 413 for one too long, 505 for
// another HTTP version.
int ReadHead(std::string_view head, RequestHead* out);

// The one value of `name` in a query ("a=1&b=2"), as it stands (no %-decoding: the game sends
// digits and hexadecimal only); nothing when it is missing or given more than once.
std::optional<std::string_view> QueryValue(std::string_view query, std::string_view name);

// A whole reply that closes the connection: status line, Content-Type, Content-Length.
std::string HttpReply(int status, std::string_view content_type, std::string_view body);
// An HttpReply of plain text.
std::string PlainReply(int status, const std::string& text);

}  // namespace scored

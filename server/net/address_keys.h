// The client addresses the per-address limits count: a connection's address as a key, with
// IPv6 clients counted by their /64, and the numeric addresses of the command line and of a
// proxy's X-Forwarded-For line in one form.
#pragma once
#include <sys/socket.h>

#include <optional>
#include <string>
#include <string_view>

namespace scored {

// What the per-address limits count a client under: an IPv4 address as text ("127.0.0.2"), an
// IPv6 address by its /64 ("2001:db8:1:2::/64"), since one IPv6 client usually holds a whole
// /64. An IPv4 address in IPv6 form (::ffff:127.0.0.2) counts as the IPv4 address.
std::string AddressKey(const sockaddr* address);

// A numeric IPv4 or IPv6 address as text in one form ("::ffff:10.0.0.1" is "10.0.0.1"); nothing
// when `text` is no numeric address.
std::optional<std::string> ExactAddress(std::string_view text);

// The ExactAddress of a socket's address, whole (no /64): "?" for another family.
std::string PeerAddress(const sockaddr* address);

// The AddressKey of a numeric address given as text; nothing when it is none.
std::optional<std::string> KeyOfText(std::string_view text);

}  // namespace scored

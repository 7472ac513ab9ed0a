// Client addresses as the limits count them.
#include "server/net/address_keys.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace scored {

std::string AddressKey(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    return text;
  }
  if (address->sa_family != AF_INET6) return "?";
  in6_addr a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
  if (IN6_IS_ADDR_V4MAPPED(&a)) {
    inet_ntop(AF_INET, &a.s6_addr[12], text, sizeof text);
    return text;
  }
  std::memset(&a.s6_addr[8], 0, 8);
  inet_ntop(AF_INET6, &a, text, sizeof text);
  return std::string(text) + "/64";
}

std::optional<std::string> ExactAddress(std::string_view text) {
  const std::string copy(text);
  in_addr v4{};
  in6_addr v6{};
  char out[INET6_ADDRSTRLEN] = "";
  if (inet_pton(AF_INET, copy.c_str(), &v4) == 1) return inet_ntop(AF_INET, &v4, out, sizeof out);
  if (inet_pton(AF_INET6, copy.c_str(), &v6) != 1) return std::nullopt;
  if (IN6_IS_ADDR_V4MAPPED(&v6)) return inet_ntop(AF_INET, &v6.s6_addr[12], out, sizeof out);
  return inet_ntop(AF_INET6, &v6, out, sizeof out);
}

std::string PeerAddress(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  } else if (address->sa_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
              sizeof text);
  }
  return ExactAddress(text).value_or("?");
}

std::optional<std::string> KeyOfText(std::string_view text) {
  std::optional<std::string> exact = ExactAddress(text);
  if (!exact) return std::nullopt;
  sockaddr_storage address{};
  if (inet_pton(AF_INET, exact->c_str(), &reinterpret_cast<sockaddr_in*>(&address)->sin_addr) ==
      1) {
    address.ss_family = AF_INET;
  } else {
    inet_pton(AF_INET6, exact->c_str(), &reinterpret_cast<sockaddr_in6*>(&address)->sin6_addr);
    address.ss_family = AF_INET6;
  }
  return AddressKey(reinterpret_cast<sockaddr*>(&address));
}

}  // namespace scored

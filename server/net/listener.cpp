// Looking up, binding and listening on the server's address, each failure with its reason.
#include "server/net/listener.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "server/net/address_keys.h"

namespace scored {

namespace {

constexpr int kListenQueue = 4096;

// A socket listening on `a`, or -1 with errno set by the call that failed.
int ListenOn(const addrinfo& a) {
  int fd = socket(a.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Address reuse for quick restarts, but no port sharing with a second server.
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  if (bind(fd, a.ai_addr, a.ai_addrlen) == 0 && listen(fd, kListenQueue) == 0) return fd;
  const int error = errno;
  close(fd);
  errno = error;
  return -1;
}

}  // namespace

int OpenListener(const std::string& address, int port, int* bound_port, std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (int rc = getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found)) {
    *error = rc == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(rc);
    return -1;
  }
  int fd = -1;
  // Why each address found failed, named by the address when there are several.
  std::vector<std::pair<std::string, std::string>> failures;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ListenOn(*a);
    if (fd < 0) failures.emplace_back(PeerAddress(a->ai_addr), std::strerror(errno));
  }
  freeaddrinfo(found);
  if (fd < 0) {
    error->clear();
    for (const auto& [where, why] : failures) {
      if (!error->empty()) *error += "; ";
      *error += failures.size() > 1 ? where + ": " + why : why;
    }
    return -1;
  }
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    *error = std::strerror(errno);
    close(fd);
    return -1;
  }
  *bound_port = ntohs(bound.ss_family == AF_INET6
                          ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                          : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  return fd;
}

}  // namespace scored

// The score server's event loop in this process: a listening socket that breaks while it
// serves ends the loop with the reason, where the loop used to spin on the failing accept.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "server/net/event_loop.h"

namespace {

// The descriptor of this process listening on `port`, or -1.
int ListeningOn(int port) {
  for (int fd = 0; fd < 1024; ++fd) {
    int listening = 0;
    socklen_t size = sizeof listening;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
        address.sin_family == AF_INET && ntohs(address.sin_port) == port) {
      return fd;
    }
  }
  return -1;
}

TEST(ServerEventLoop, ABrokenListeningSocketEndsTheLoopWithItsReason) {
  scored::ConnectionLimits limits;
  limits.threads = 1;
  scored::Connections loop(
      limits, [](scored::Request&) -> std::optional<std::string> { return std::nullopt; },
      [](scored::Request&) { return scored::PlainReply(200, "ok"); });
  std::string error;
  const int port = loop.Bind("127.0.0.1", 0, &error);
  ASSERT_GT(port, 0) << error;
  const int listening = ListeningOn(port);
  ASSERT_GE(listening, 0);
  std::string why;
  std::future<bool> served = std::async(std::launch::async, [&] { return loop.Run(&why); });
  while (!loop.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Shut down, the socket listens no more: every accept on it fails with EINVAL.
  ASSERT_EQ(shutdown(listening, SHUT_RD), 0) << std::strerror(errno);
  const bool ended = served.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
  if (!ended) loop.Stop();
  EXPECT_TRUE(ended) << "the loop still ran 2 s after its listening socket broke";
  EXPECT_FALSE(served.get());
  EXPECT_EQ(why, std::string("accept: ") + std::strerror(EINVAL));
  EXPECT_FALSE(loop.Running());
}

}  // namespace

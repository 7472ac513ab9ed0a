// A scripted HTTP server on the loopback address, for the score client's tests: it answers
// each request with the reply scripted for its path, or misbehaves in one of the ways a
// hostile or broken server can. Runs on its own thread, one connection at a time.
#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

class ScriptServer {
 public:
  enum class Mode {
    kReply,        // reads the request, sends the scripted reply, closes
    kSilent,       // accepts and never answers nor closes
    kFlood,        // answers with 10 MB and more, as long as the client reads
    kCloseAtOnce,  // accepts and closes without reading
    kTrickle,      // the scripted reply in 1-byte pieces
  };

  explicit ScriptServer(Mode mode = Mode::kReply);
  ~ScriptServer();
  ScriptServer(const ScriptServer&) = delete;
  ScriptServer& operator=(const ScriptServer&) = delete;

  int port() const { return port_; }
  // "127.0.0.1:PORT", as the setup file names a server.
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  // The reply (raw bytes, status line and headers included) for a request whose first
  // line holds `path_part`; the first match in the order given wins. No match: an empty
  // reply.
  void Answer(const std::string& path_part, const std::string& reply);
  // A plain 200 reply around `body`, with CR LF line ends.
  static std::string Ok(const std::string& body);

  // The requests read so far, byte for byte, and the connections accepted.
  std::vector<std::string> Requests();
  int Accepted() const { return accepted_; }
  // Requests whose first line holds `path_part`.
  int Count(const std::string& path_part);

 private:
  void Serve();
  void Handle(int fd);
  std::string ReadRequest(int fd);
  void Send(int fd, const std::string& bytes, size_t piece);
  bool Stopping() const { return stop_; }

  Mode mode_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::mutex m_;
  std::vector<std::pair<std::string, std::string>> answers_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace testing_support

// A minimal HTTP/1.0 client: one request per connection, the reply read until the server
// closes (or the network layer's limits end the wait, see platform/network.h).
#pragma once
#include <string>
#include <vector>

#include "functions/http_reply.h"
#include "platform/failure.h"

// "HOST" or "HOST:PORT" (port 80 when left out): a host name of letters, digits, dots and
// hyphens, or a numeric address (an IPv6 one in brackets), and a port from 1 to 65535.
// False, leaving `host` and `port` alone, for anything else.
bool ParseServerAddress(const std::string& text, std::string& host, int& port);

class Thttp {
 public:
  int sock = 0;  // the connection (a platform handle, 0 for none); it is also the stream
  std::string host;
  std::string agent = "TrellThttp/1.0";
  int autoClose = 0;
  // Why the latest Open or request fell short (see platform/network.h); an empty reason
  // when it did not. A request that was answered with nothing at all falls short too.
  platform::Failure failure;

  Thttp() = default;
  ~Thttp() { Close(); }
  Thttp(const Thttp&) = delete;
  Thttp& operator=(const Thttp&) = delete;

  // Connects to `host` ("NAME" or "NAME:PORT", see ParseServerAddress). 1 when connected,
  // else 0 with nothing left open.
  int Open(const std::string& host, int autoClose);
  // "GET /" + `get`: the whole reply (status line, headers, body), its lines joined by line
  // feeds, carriage returns dropped. Empty when not connected.
  std::string Get(const std::string& get);
  // "GET /" + `get`: the reply's bytes as they came, for a body that is not text (a replay).
  std::string GetBytes(const std::string& get);
  // A form post of `keys` = `values`; the reply as for Get.
  std::string Post(const std::string& page, const std::vector<std::string>& keys,
                   const std::vector<std::string>& values);
  int Close();

  static std::string UrlEncode(const std::string& url);
  // "%" and two uppercase hexadecimal digits become that character; a "%" not followed by
  // two such digits stays as it is.
  static std::string UrlDecode(const std::string& url);

 private:
  std::string Exchange(const std::string& request);
  std::string ExchangeBytes(const std::string& request);
  static std::string GetRequest(const std::string& get, const std::string& host,
                                const std::string& agent);
};

// The score server's endpoints: the login, the classic and the verified upload and the tables
// the game calls, over the connections of server/net/event_loop.h. One request per
// connection, as the game makes them.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "server/api/metrics.h"
#include "server/net/event_loop.h"
#include "state/app.h"
#include "server/net/rate_limit.h"
#include "server/store/accounts.h"
#include "server/store/store.h"
#include "server/verify/replay_checker.h"

namespace scored {

struct ServerConfig {
  std::string listen = "127.0.0.1";
  int port = 0;  // 0: any free port
  int week = kCatalogueNumber;
  std::vector<std::string> motd;
  double rate = 20;  // requests per second per address, bursts of twice that; 0: no limit
  int threads = 16;
  std::string trust_proxy;  // the load balancer's address (ConnectionLimits::trusted_proxy)
  // Verified uploads: replayed on their workers within `replays`. With `verified_only`, only
  // verified records are ranked and a classic upload is refused.
  bool verified_only = false;
  ReplayLimits replays;
  // The addresses (ExactAddress) that may read /metrics and /healthz; others get 403.
  std::vector<std::string> metrics_from = {"127.0.0.1", "::1"};
  // The day (YYYYMMDD) the daily uploads take as today instead of the UTC clock's: for tests
  // of the days open to uploads (--today). 0: the clock.
  int today = 0;
};

class ScoreServer {
 public:
  ScoreServer(Store& store, Accounts& accounts, const ServerConfig& config);
  ~ScoreServer();
  // Binds the listening socket; the port it got, or -1 with the reason in `error`.
  int Bind(std::string* error);
  // Serves until Stop; false, with the reason in `error`, when it could not start or its
  // event loop failed (Connections::Run).
  bool Run(std::string* error);
  // True from the moment Run serves until it stops.
  bool Running() const;
  // Run returns once the requests already read are answered (within 2 s): replay checks
  // still running are ended and answered 503. Before Run, Run then returns at once.
  void Stop();

 private:
  // The reply to a request on its worker, counted in metrics_.
  std::string Serve(Request& request);
  std::string Answer(const Request& request, std::string_view path);
  // /metrics and /healthz, for the addresses of ServerConfig::metrics_from.
  std::string Operator(const Request& request, std::string_view path);
  // A read or write the database failed: counted, and answered 503.
  std::string Unavailable();
  std::string Login(const Request& request);
  std::string Upload(const Request& request);
  // The upload with the replay of its game: ranked as verified once the replay plays to it.
  std::string VerifiedUpload(const Request& request);
  // The upload of a daily run's record with its replay, for the day's table.
  std::string DailyUpload(const Request& request);
  // The shared end of both: the account checked, the replay (hex digits) played within the
  // checks' bounds, and the record kept in table `key` of `week` once the replay proves it
  // for `day` (0: a week's table).
  std::string Proven(const Request& request, const scored::Upload& upload,
                     std::string_view replay_hex, int week, int64_t key, int day);
  // The checks of the account both uploads make: an error reply, or nothing when it passes.
  std::optional<std::string> CheckUploader(const Request& request, const Account& account);
  // Stores the upload in table `key` of `week`; a verified one with its replay's bytes, kept by
  // their digest (ReplayDigest).
  std::string Keep(const scored::Upload& upload, int week, int64_t key, bool verified,
                   const std::string& replay = "");
  std::string Table(std::string_view week, std::string_view key);
  // quorbit/daily/DAY.txt and quorbit/daily/DAY/leader.rpl, `rest` the part after daily/.
  std::string Daily(std::string_view rest);
  // Today by the server's clock (or ServerConfig::today), as YYYYMMDD.
  int Today() const;
  bool WeekIs(std::optional<std::string_view> week) const;
  // The slow password hash is what a flood of made-up logins would cost: an address gets a
  // tenth of its request rate of those.
  bool MayHash(const Request& request, const Account& account);
  std::string CheckFailed(Accounts::Result result);
  // The refusal of an account an operator banned, with the reason given; nothing when it is
  // not banned.
  std::optional<std::string> Banned(const std::string& name);

  Store& store_;
  Accounts& accounts_;
  ServerConfig config_;
  Metrics metrics_;
  RateLimiter limiter_;
  RateLimiter hash_limiter_;
  ReplayChecker replays_;
  Connections connections_;
};

}  // namespace scored

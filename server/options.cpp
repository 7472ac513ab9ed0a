// The score server's command line.
#include "server/options.h"

#include "game/daily_date.h"
#include "server/api/protocol.h"
#include "server/net/address_keys.h"

namespace scored {

std::optional<Options> ReadOptions(const std::vector<std::string>& args, std::string* error) {
  Options o;
  bool have_port = false;
  bool have_checks = false;  // --replay-checks given
  bool have_metrics_from = false;  // the first --metrics-from replaces the default
  bool have_registrations = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
      return o;
    }
    if (a == "--verified-only") {
      o.server.verified_only = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      *error = a.rfind("--", 0) == 0 ? a + " needs a value" : "unknown argument " + a;
      return std::nullopt;
    }
    const std::string& v = args[++i];
    int64_t n = 0;
    auto number = [&](int64_t lo, int64_t hi) {
      if (ReadDecimal(v, lo, hi, &n)) return true;
      *error = a + " takes a number from " + std::to_string(lo) + " to " + std::to_string(hi);
      return false;
    };
    if (a == "--db") {
      o.db = v;
    } else if (a == "--motd") {
      o.motd_file = v;
    } else if (a == "--trust-proxy") {
      if (!ExactAddress(v)) {
        *error = "--trust-proxy takes a numeric IPv4 or IPv6 address";
        return std::nullopt;
      }
      o.server.trust_proxy = v;
    } else if (a == "--metrics-from") {
      std::optional<std::string> address = ExactAddress(v);
      if (!address) {
        *error = "--metrics-from takes a numeric IPv4 or IPv6 address";
        return std::nullopt;
      }
      if (!have_metrics_from) o.server.metrics_from.clear();
      have_metrics_from = true;
      o.server.metrics_from.push_back(*address);
    } else if (a == "--listen") {
      o.server.listen = v;
    } else if (a == "--port") {
      if (!number(0, 65535)) return std::nullopt;
      o.server.port = static_cast<int>(n);
      have_port = true;
    } else if (a == "--week") {
      if (!number(0, 999999)) return std::nullopt;
      o.server.week = static_cast<int>(n);
    } else if (a == "--today") {
      if (!ParseDailyDate(v, o.server.today)) {
        *error = "--today takes a day written YYYY-MM-DD";
        return std::nullopt;
      }
    } else if (a == "--rate") {
      if (!number(0, 1000000)) return std::nullopt;
      o.server.rate = static_cast<double>(n);
    } else if (a == "--replay-checks") {
      if (!number(1, 256)) return std::nullopt;
      o.server.replays.concurrent = static_cast<int>(n);
      have_checks = true;
    } else if (a == "--accounts-per-address") {
      if (!number(0, 1000000)) return std::nullopt;
      o.registrations_per_day = static_cast<int>(n);
      have_registrations = true;
    } else if (a == "--threads") {
      if (!number(1, 256)) return std::nullopt;
      o.server.threads = static_cast<int>(n);
    } else {
      *error = "unknown argument " + a;
      return std::nullopt;
    }
  }
  if (o.db.empty() || !have_port) {
    *error = "--db and --port are needed";
    return std::nullopt;
  }
  // --rate 0 turns the limits per address off, and this one with them unless it is given.
  if (!have_registrations) o.registrations_per_day = o.server.rate > 0 ? kDefaultRegistrations : 0;
  // A check runs on its upload's worker: more checks than workers would never run at once.
  if (!have_checks) {
    o.server.replays.concurrent = o.server.threads;
  } else if (o.server.replays.concurrent > o.server.threads) {
    *error = "--replay-checks can't be more than --threads";
    return std::nullopt;
  }
  return o;
}

}  // namespace scored

// The score server's command line.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "server/api/endpoints.h"

namespace scored {

struct Options {
  std::string db;
  std::string motd_file;  // empty: no message of the day
  ServerConfig server;
  // Accounts one client address may register a day (StoreSettings::registrations_per_day):
  // kDefaultRegistrations, or none capped with --rate 0, unless given.
  int registrations_per_day = 0;
  // When set, ReadOptions has returned before checking the required options, so db may be empty:
  // test this first.
  bool help = false;
};

inline constexpr int kDefaultRegistrations = 10;

inline constexpr char kUsage[] =
    "Usage: vornic-scored --db FILE|URI --port N [--listen ADDRESS] [--motd FILE] [--week W]\n"
    "                     [--rate N] [--threads N] [--trust-proxy ADDRESS]\n"
    "                     [--verified-only] [--replay-checks N] [--metrics-from ADDRESS]\n"
    "                     [--accounts-per-address N] [--today YYYY-MM-DD]\n"
    "       vornic-scored admin --db FILE|URI COMMAND ...  (vornic-scored admin --help)\n"
    "The score server of the game's online panel.\n"
    "  --db FILE         the SQLite database of accounts and scores (created if missing)\n"
    "  --db URI          a PostgreSQL database (postgresql://...), which several servers may\n"
    "                    share; keep the password out of it (~/.pgpass or PGPASSFILE)\n"
    "  --port N          the TCP port; 0 picks a free one (printed at start)\n"
    "  --listen ADDRESS  the address to listen on (default 127.0.0.1, this machine only)\n"
    "  --motd FILE       the message of the day, at most 19 lines\n"
    "  --week W          the game's catalogue number to serve (default " VORNIC_CATALOGUE_TEXT ")\n"
    "  --rate N          requests per second per client address (IPv6: per /64), bursts of 2N\n"
    "                    and 8 connections open at once (default 20;\n"
    "                    0 turns the limit off)\n"
    "  --threads N       worker threads (default 16)\n"
    "  --trust-proxy ADDRESS  the load balancer's address: on its connections the limits\n"
    "                    count the last address of X-Forwarded-For, not the balancer's\n"
    "  --verified-only   rank only scores proven by the replay of their game; a classic\n"
    "                    upload is refused\n"
    "  --replay-checks N replays checked at once, each on its upload's worker thread;\n"
    "                    at most --threads (default: --threads)\n"
    "  --metrics-from ADDRESS  an address that may read /metrics and /healthz (repeatable;\n"
    "                    default 127.0.0.1 and ::1); others get 403\n"
    "  --accounts-per-address N  accounts one address (IPv6: /64) may register in 24 hours,\n"
    "                    through any server of the database (default 10; 0: no cap;\n"
    "                    with --rate 0 no cap unless given)\n"
    "  --today YYYY-MM-DD  for tests: the day taken as today for the daily uploads, in place\n"
    "                    of the UTC clock's\n"
    "  --help            this text\n";

// Reads the arguments (without the program name); nothing, with the reason in `error`, when
// they are wrong.
std::optional<Options> ReadOptions(const std::vector<std::string>& args, std::string* error);

}  // namespace scored

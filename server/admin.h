// vornic-scored admin: the operator's commands on the database of running servers (bans,
// records taken down, the accounts, a backup, the audit of every action, the tables of keys
// no longer served).
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace scored {

inline constexpr char kAdminUsage[] =
    "Usage: vornic-scored admin --db FILE|URI COMMAND [--reason TEXT]\n"
    "  ban NAME --reason TEXT       take the account's records out of every table and refuse\n"
    "                               its logins and uploads, with the reason\n"
    "  unban NAME [--reason TEXT]   let it log in and upload again\n"
    "  remove-record NAME TIMESTAMP --reason TEXT\n"
    "                               take one record (its time stamp) out of its table\n"
    "  list-accounts [PATTERN]      the accounts whose names hold PATTERN (at most 1000)\n"
    "  backup FILE                  a copy of the SQLite file, made while it is served\n"
    "  audit                        every action above, with its time and reason\n"
    "  prune [--reason TEXT]        remove the tables of keys no game plays (older servers')\n"
    "                               and the daily tables more than 400 days old\n"
    "The reason: 1 to 200 printable characters. Running servers serve every change from\n"
    "their next request.\n";

// Runs the command in `args` (what follows "admin"); the exit status. What it did goes to
// `out`, errors to `err`.
int RunAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace scored

// The score server's endpoints: the request's target routed to the login, the upload or a
// table, each answered with a whole reply.
#include "server/api/endpoints.h"

#include <algorithm>
#include <ctime>
#include <iostream>

#include "game/daily_date.h"
#include "server/api/protocol.h"
#include "server/verify/replay_digest.h"
#include "server/web/site.h"
#include "server/wipe.h"

namespace scored {

namespace {

using Clock = std::chrono::steady_clock;

// One address may hold this many connections while the rate limit is on: a household or
// an office behind one router still gets a 503 reply, not silence, past it.
constexpr int kConnectionsPerAddress = 8;

// What the game recognises as "no table for that key": any reply holding <HEAD>.
constexpr char kNotFoundPage[] =
    "<HTML><HEAD><TITLE>404 Not Found</TITLE></HEAD><BODY>Not found.</BODY></HTML>";

std::string NotFound() { return HttpReply(404, "text/html", kNotFoundPage); }

// What a classic upload gets from a server that ranks verified records only: the game shows
// it as "Upload refused: ...".
constexpr char kVerifiedOnly[] = "this server ranks only scores proven by a replay: update the game";

// What a verified upload gets when its replay ranks another account's record already: the
// first upload of a replay holds it.
constexpr char kReplayTaken[] =
    "score not proven: this replay is already ranked for another player";

// What a daily record gets without its replay, or sent as a week's upload: a daily table ranks
// proven records only.
constexpr char kDailyNeedsReplay[] = "a daily score needs the replay of its game";

constexpr std::string_view kScoresPage = "quorbit/scores.php", kVerifyPage = "quorbit/verify.php";
constexpr std::string_view kDailyPage = "quorbit/daily.php", kDaily = "quorbit/daily/";
constexpr std::string_view kLeader = "/leader.rpl", kText = ".txt";
constexpr std::string_view kLoginPage = "quorbit/login.php", kTables = "quorbit/tables/";
constexpr std::string_view kMetricsPath = "metrics", kHealthPath = "healthz";

// The request's path without its leading slashes: the game writes two, a hand-made request one.
std::string_view Path(const Request& request) {
  std::string_view path = request.fields.path;
  path.remove_prefix(std::min(path.find_first_not_of('/'), path.size()));
  return path;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

Endpoint EndpointOf(std::string_view path) {
  if (path == kLoginPage) return Endpoint::kLogin;
  if (path == kScoresPage) return Endpoint::kUpload;
  if (path == kVerifyPage) return Endpoint::kVerify;
  if (path == kDailyPage) return Endpoint::kDaily;
  if (path.substr(0, kTables.size()) == kTables || path.substr(0, kDaily.size()) == kDaily) {
    return Endpoint::kTable;
  }
  if (path == kMetricsPath) return Endpoint::kMetrics;
  if (path == kHealthPath) return Endpoint::kHealth;
  if (IsWebPath(path)) return Endpoint::kPage;
  return Endpoint::kOther;
}

Verdict VerdictOf(ReplayChecker::Outcome outcome) {
  switch (outcome) {
    case ReplayChecker::Outcome::kBusy: return Verdict::kBusy;
    case ReplayChecker::Outcome::kClientBusy: return Verdict::kClientBusy;
    case ReplayChecker::Outcome::kStopping: return Verdict::kStopping;
    case ReplayChecker::Outcome::kFailed: return Verdict::kFailed;
    case ReplayChecker::Outcome::kRefused: return Verdict::kRefused;
    case ReplayChecker::Outcome::kPlayed: break;
  }
  return Verdict::kProven;
}

ConnectionLimits Limits(const ServerConfig& config) {
  ConnectionLimits limits;
  limits.threads = config.threads;
  limits.heavy_workers = std::max(1, config.threads / 2);
  limits.per_address = config.rate > 0 ? kConnectionsPerAddress : 0;
  limits.bodies_per_client = config.rate > 0 ? limits.bodies_per_client : 0;
  limits.trusted_proxy = config.trust_proxy;
  return limits;
}

}  // namespace

ScoreServer::ScoreServer(Store& store, Accounts& accounts, const ServerConfig& config)
    : store_(store),
      accounts_(accounts),
      config_(config),
      limiter_(config.rate, 2 * config.rate),
      // A burst of at least one check, so that any rate lets a player log in.
      hash_limiter_(config.rate / 10, std::max(1.0, config.rate / 2)),
      replays_(config.week, config.replays),
      connections_(
          Limits(config),
          [this](Request& request) -> std::optional<std::string> {
            const std::string_view path = Path(request);
            if (!limiter_.Allow(request.address)) {
              metrics_.Answered(EndpointOf(path), 429, Clock::now() - request.complete);
              return PlainReply(429, "too many requests");
            }
            // Uploads wait for the database's writer or for a replay check.
            request.heavy = path == kScoresPage || path == kVerifyPage || path == kDailyPage;
            return std::nullopt;
          },
          [this](Request& request) { return Serve(request); }) {
  connections_.OnRefused([this](int status) {
    metrics_.Answered(Endpoint::kUnread, status, std::chrono::nanoseconds(0));
  });
}

ScoreServer::~ScoreServer() = default;

int ScoreServer::Bind(std::string* error) {
  return connections_.Bind(config_.listen, config_.port, error);
}

bool ScoreServer::Run(std::string* error) { return connections_.Run(error); }

bool ScoreServer::Running() const { return connections_.Running(); }

void ScoreServer::Stop() {
  replays_.Stop();
  connections_.Stop();
}

std::string ScoreServer::Serve(Request& request) {
  const std::string_view path = Path(request);
  std::string reply = Answer(request, path);
  metrics_.Answered(EndpointOf(path), ReplyStatus(reply), Clock::now() - request.complete);
  return reply;
}

std::string ScoreServer::Unavailable() {
  metrics_.StoreFailed();
  // A PostgreSQL server down, a full disk: the game may try again later.
  return PlainReply(503, "database unavailable");
}

std::string ScoreServer::Answer(const Request& request, std::string_view path) {
  // The verified and daily uploads post their replays; every other request is a GET.
  const bool post = request.fields.method == "POST";
  if (path == kVerifyPage || path == kDailyPage) {
    if (!post) return PlainReply(405, "method not allowed");
    return path == kVerifyPage ? VerifiedUpload(request) : DailyUpload(request);
  }
  if (post) return PlainReply(405, "method not allowed");
  if (path == kMetricsPath || path == kHealthPath) return Operator(request, path);
  if (IsWebPath(path)) {
    bool failed = false;
    std::string reply = WebReply(store_, config_.week, Today(), path, request.fields.query, &failed);
    if (failed) metrics_.StoreFailed();
    return reply;
  }
  if (path == kLoginPage) return Login(request);
  if (path == kScoresPage) return Upload(request);
  if (path.substr(0, kDaily.size()) == kDaily) return Daily(path.substr(kDaily.size()));
  if (path.substr(0, kTables.size()) == kTables && path.size() > kTables.size() + kText.size() &&
      path.substr(path.size() - kText.size()) == kText) {
    std::string_view rest = path.substr(kTables.size(), path.size() - kTables.size() - kText.size());
    const size_t slash = rest.find('/');
    if (slash != std::string_view::npos) return Table(rest.substr(0, slash), rest.substr(slash + 1));
  }
  return NotFound();
}

std::string ScoreServer::Operator(const Request& request, std::string_view path) {
  const auto& allowed = config_.metrics_from;
  if (std::find(allowed.begin(), allowed.end(), request.peer) == allowed.end()) {
    return PlainReply(403, "forbidden: see --metrics-from");
  }
  if (path == kMetricsPath) {
    const Connections::Figures figures = connections_.Counted();
    return HttpReply(200, "text/plain; version=0.0.4; charset=utf-8", metrics_.Text(figures));
  }
  return store_.Answers() ? PlainReply(200, "ok") : Unavailable();
}

bool ScoreServer::WeekIs(std::optional<std::string_view> week) const {
  int64_t w = 0;
  return week && ReadDecimal(*week, 0, INT32_MAX, &w) && w == config_.week;
}

bool ScoreServer::MayHash(const Request& request, const Account& account) {
  return accounts_.Remembered(account) || hash_limiter_.Allow(request.address);
}

std::string ScoreServer::CheckFailed(Accounts::Result result) {
  switch (result) {
    case Accounts::Result::kLocked: return PlainReply(429, "too many wrong passwords: wait a minute");
    case Accounts::Result::kBusy: return PlainReply(503, "server busy");
    case Accounts::Result::kFailed: return Unavailable();
    case Accounts::Result::kCapped:
      return PlainReply(429, "too many accounts registered from this address today");
    default: return PlainReply(403, kWrongPassword);
  }
}

std::string ScoreServer::Login(const Request& request) {
  const std::string_view query = request.fields.query;
  std::optional<std::string_view> input = QueryValue(query, "input");
  std::optional<Account> account;
  if (WeekIs(QueryValue(query, "week")) && input) account = ReadLogin(*input);
  if (!account) return PlainReply(400, kWrongPassword);
  WipeAtEnd wipe{account->password};
  if (!MayHash(request, *account)) return PlainReply(429, "too many requests");
  const Accounts::Result result = accounts_.Check(*account, true, request.address);
  if (result != Accounts::Result::kWelcome && result != Accounts::Result::kCorrect) {
    return CheckFailed(result);
  }
  if (std::optional<std::string> banned = Banned(account->name)) return *banned;
  return PlainReply(200, LoginReply(result == Accounts::Result::kWelcome, config_.motd));
}

std::optional<std::string> ScoreServer::Banned(const std::string& name) {
  bool failed = false;
  std::optional<std::string> reason = store_.BanReason(name, &failed);
  if (failed) return Unavailable();
  if (reason) return PlainReply(403, "account banned: " + *reason);
  return std::nullopt;
}

std::optional<std::string> ScoreServer::CheckUploader(const Request& request,
                                                      const Account& account) {
  if (!MayHash(request, account)) return PlainReply(429, "too many requests");
  Accounts::Result result = accounts_.Check(account, false, request.address);
  if (result != Accounts::Result::kWelcome && result != Accounts::Result::kCorrect) {
    return CheckFailed(result);
  }
  return Banned(account.name);
}

std::string ScoreServer::Keep(const scored::Upload& upload, int week, int64_t key, bool verified,
                              const std::string& replay) {
  switch (store_.AddScore(week, key, upload.record, upload.account.name, verified,
                          replay.empty() ? "" : ReplayDigest(replay), replay)) {
    case Store::Stored::kRanked: return PlainReply(200, "Score Saved");
    case Store::Stored::kNotRanked: return PlainReply(200, "Score Saved (not in the top 30)");
    case Store::Stored::kTaken: return PlainReply(403, kReplayTaken);
    case Store::Stored::kBusy: return PlainReply(503, "server busy: try again");
    case Store::Stored::kFailed: break;
  }
  return Unavailable();
}

std::string ScoreServer::Upload(const Request& request) {
  const std::string_view query = request.fields.query;
  std::optional<std::string_view> input = QueryValue(query, "Input");
  std::optional<scored::Upload> upload;
  if (WeekIs(QueryValue(query, "Week")) && input) upload = ReadUpload(*input);
  if (!upload) return PlainReply(400, "bad score");
  WipeAtEnd wipe{upload->account.password};
  if (upload->record.GameMode == kDailyTableMode) return PlainReply(403, kDailyNeedsReplay);
  if (config_.verified_only) return PlainReply(403, kVerifiedOnly);
  if (std::optional<std::string> refused = CheckUploader(request, upload->account)) return *refused;
  return Keep(*upload, config_.week, TableKey(upload->record), false);
}

std::string ScoreServer::VerifiedUpload(const Request& request) {
  std::optional<VerifiedForm> form = ReadVerifiedForm(request.body);
  std::optional<scored::Upload> upload;
  if (form && WeekIs(form->week)) upload = ReadUpload(form->input);
  if (!upload) return PlainReply(400, "bad score");
  WipeAtEnd wipe{upload->account.password};
  if (upload->record.GameMode == kDailyTableMode) return PlainReply(403, kDailyNeedsReplay);
  return Proven(request, *upload, form->replay_hex, config_.week, TableKey(upload->record), 0);
}

int ScoreServer::Today() const {
  constexpr int64_t kDaySeconds = 86400;
  if (config_.today != 0) return config_.today;
  return DailyDateOfDays(static_cast<int64_t>(std::time(nullptr)) / kDaySeconds);
}

std::string ScoreServer::DailyUpload(const Request& request) {
  std::optional<DailyForm> form = ReadDailyForm(request.body);
  std::optional<scored::Upload> upload;
  if (form) upload = ReadUpload(form->input);
  if (!upload) return PlainReply(400, "bad score");
  WipeAtEnd wipe{upload->account.password};
  int day = 0;
  if (!ReadDay(form->day, &day)) return PlainReply(400, "bad day: not a date written YYYYMMDD");
  const Scores& record = upload->record;
  if (record.GameMode != kDailyTableMode || record.Level != day) {
    return PlainReply(400, "bad score: not a record of the daily run of " + DailyDateText(day));
  }
  if (form->replay_hex.empty()) return PlainReply(403, kDailyNeedsReplay);
  // Yesterday, today and tomorrow are open: somewhere on Earth it is each of them.
  const int64_t after_today = DailyDaysOf(day) - DailyDaysOf(Today());
  if (after_today < -1) return PlainReply(403, "the daily run of " + DailyDateText(day) + " is closed");
  if (after_today > 1) {
    return PlainReply(403, "the daily run of " + DailyDateText(day) + " has not begun");
  }
  return Proven(request, *upload, form->replay_hex, kDailyWeek, day, day);
}

std::string ScoreServer::Proven(const Request& request, const scored::Upload& upload,
                                std::string_view replay_hex, int week, int64_t key, int day) {
  std::optional<std::string> replay = ReadReplayHex(replay_hex);
  if (!replay) {
    return PlainReply(400, "bad replay: not hexadecimal, or larger than " +
                               std::to_string(kMaxVerifiedReplayBytes / 1024) + " KiB");
  }
  if (std::optional<std::string> refused = CheckUploader(request, upload.account)) return *refused;
  // The client's address and its account each hold one check and one waiting place at most.
  const ReplayChecker::Verdict verdict =
      replays_.Check(*replay, {"address " + request.address, "account " + upload.account.name});
  const std::string unproven = verdict.outcome == ReplayChecker::Outcome::kPlayed
                                   ? Disproof(verdict.facts, upload.record, config_.week, day)
                                   : "";
  metrics_.Checked(unproven.empty() ? VerdictOf(verdict.outcome) : Verdict::kNotProven);
  switch (verdict.outcome) {
    case ReplayChecker::Outcome::kBusy: return PlainReply(503, "server busy: try again");
    case ReplayChecker::Outcome::kClientBusy:
      return PlainReply(503, "server busy: your other uploads are still being checked");
    case ReplayChecker::Outcome::kStopping: return PlainReply(503, "server stopping: try again");
    case ReplayChecker::Outcome::kFailed:
      std::cerr << "vornic-scored: a replay check failed: " + verdict.reason + "\n";
      return PlainReply(500, "server error: the replay could not be checked");
    case ReplayChecker::Outcome::kRefused:
      return PlainReply(400, "replay refused: " + verdict.reason);
    case ReplayChecker::Outcome::kPlayed: break;
  }
  if (!unproven.empty()) return PlainReply(403, "score not proven: " + unproven);
  return Keep(upload, week, key, true, *replay);
}

std::string ScoreServer::Table(std::string_view week, std::string_view key) {
  int64_t k = 0;
  if (!WeekIs(week) || !ReadDecimal(key, 0, kMaxTableKey, &k)) return NotFound();
  bool failed = false;
  std::optional<std::string> text = store_.TableText(config_.week, k, &failed);
  if (failed) return Unavailable();
  if (!text) return NotFound();
  return PlainReply(200, *text);
}

std::string ScoreServer::Daily(std::string_view rest) {
  constexpr size_t kDayDigits = 8;
  const bool leader = EndsWith(rest, kLeader);
  int day = 0;
  if ((!leader && !EndsWith(rest, kText)) ||
      rest.size() != kDayDigits + (leader ? kLeader : kText).size() ||
      !ReadDay(rest.substr(0, kDayDigits), &day)) {
    return NotFound();
  }
  bool failed = false;
  if (!leader) {
    std::optional<std::string> text = store_.TableText(kDailyWeek, day, &failed);
    if (failed) return Unavailable();
    return text ? PlainReply(200, *text) : NotFound();
  }
  // The first-ranked row's digest, then its replay's bytes.
  const std::string week = std::to_string(kDailyWeek), key = std::to_string(day);
  Store::Rows first, bytes;
  constexpr size_t kDigestColumn = 3;
  if (!store_.ReadRows(Store::Read::kTableRows, {week, key, "0", "1"}, &first) ||
      (!first.empty() && first[0].size() > kDigestColumn &&
       !store_.ReadRows(Store::Read::kReplay, {week, key, first[0][kDigestColumn]}, &bytes))) {
    return Unavailable();
  }
  std::optional<std::string> replay;
  if (!bytes.empty() && !bytes[0].empty()) replay = ReadReplayHex(bytes[0][0]);
  return replay ? HttpReply(200, "application/octet-stream", *replay) : NotFound();
}

}  // namespace scored

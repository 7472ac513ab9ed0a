// Account checks: passwords are kept only as libsodium password hashes. A name and password
// that passed the full check once are remembered in memory (the name with a keyed hash of
// the password, never the password), so the uploads of a playing account do not pay for the
// slow hash again.
//
// The slow hash is what an attacker can make the server spend: at most two run at once and
// four wait; past that a check is refused at once as busy. Wrong passwords of one account are
// limited (10, then one every 6 s), except from the address that last logged in to it, so
// that a guesser elsewhere can't lock its player out. A name with no account is checked
// against a dummy hash, taking as long as a wrong password.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "server/api/protocol.h"
#include "server/net/rate_limit.h"
#include "server/store/store.h"

namespace scored {

class Accounts {
 public:
  // Calls sodium_init; the store must outlive this.
  explicit Accounts(Store& store);

  enum class Result { kWelcome, kCorrect, kWrong, kLocked, kBusy, kFailed, kCapped };
  // The right password of a known account: kCorrect. An unknown name when `may_register`:
  // registered (kWelcome) if the name and password are allowed. kLocked when the account has
  // had too many wrong passwords lately and `address` (the client's AddressKey) is not the
  // one that last logged in to it; kBusy when too many checks are waiting; kFailed when the
  // database could not be read or written; kCapped when `address` has registered the accounts
  // it may today; kWrong for everything else.
  Result Check(const Account& account, bool may_register, const std::string& address);
  // True when Check would answer from the memo, without the slow hash.
  bool Remembered(const Account& account);

 private:
  std::string MemoKey(const Account& account) const;
  bool Remembered(const std::string& key);
  void Remember(const std::string& key, const std::string& name, const std::string& address);
  bool LastLoggedInFrom(const std::string& name, const std::string& address);
  bool EnterHashing();
  void LeaveHashing();

  Store& store_;
  unsigned char memo_key_[32];  // random at every start
  std::string dummy_hash_;      // of a random password, for names without an account
  std::mutex memo_mutex_;       // guards memo_ and last_address_
  std::unordered_set<std::string> memo_;
  std::unordered_map<std::string, std::string> last_address_;  // by account name
  RateLimiter failures_;        // wrong passwords, by account name
  // The slow hash takes 64 MiB and a core's worth of time.
  std::mutex hashing_mutex_;
  std::condition_variable hashing_done_;
  int hashing_ = 0, admitted_ = 0;  // running; running or waiting
};

}  // namespace scored

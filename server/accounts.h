// Account checks: passwords are kept only as libsodium password hashes. A name and password
// that passed the full check once are remembered in memory (the name with a keyed hash of
// the password, never the password), so the uploads of a playing account do not pay for the
// slow hash again.
#pragma once
#include <cstddef>
#include <mutex>
#include <semaphore>
#include <string>
#include <unordered_set>

#include "server/protocol.h"
#include "server/store.h"

namespace scored {

class Accounts {
 public:
  // Calls sodium_init; the store must outlive this.
  explicit Accounts(Store& store);

  enum class Result { kWelcome, kCorrect, kWrong, kFailed };
  // The right password of a known account: kCorrect. An unknown name when `may_register`:
  // registered (kWelcome) if the name and password are allowed. kFailed when the database
  // could not be written; kWrong for everything else.
  Result Check(const Account& account, bool may_register);
  // True when Check would answer from the memo, without the slow hash.
  bool Remembered(const Account& account);

 private:
  std::string MemoKey(const Account& account) const;
  bool Remembered(const std::string& key);
  void Remember(const std::string& key);

  Store& store_;
  unsigned char memo_key_[32];  // random at every start
  std::mutex memo_mutex_;
  std::unordered_set<std::string> memo_;
  // The slow hash takes 64 MiB and a core's worth of time: at most two at once.
  std::counting_semaphore<2> hashing_{2};
};

}  // namespace scored

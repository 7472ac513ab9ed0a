// Account checks with libsodium's password hash and the memo of verified accounts.
#include "server/accounts.h"

#include <sodium.h>

#include <cstdlib>

namespace scored {

namespace {

constexpr size_t kMaxRemembered = 100000;

}  // namespace

Accounts::Accounts(Store& store) : store_(store) {
  if (sodium_init() < 0) std::abort();  // no safe random numbers: nothing can be served
  randombytes_buf(memo_key_, sizeof memo_key_);
}

std::string Accounts::MemoKey(const Account& account) const {
  unsigned char digest[crypto_generichash_BYTES];
  // A different password gives a different digest, so it misses the memo and goes through the full
  // check.
  crypto_generichash(digest, sizeof digest,
                     reinterpret_cast<const unsigned char*>(account.password.data()),
                     account.password.size(), memo_key_, sizeof memo_key_);
  // A name can't hold a zero byte, so the two parts can't run into each other.
  return account.name + '\0' + std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

bool Accounts::Remembered(const std::string& key) {
  std::lock_guard<std::mutex> lock(memo_mutex_);
  return memo_.count(key) > 0;
}

bool Accounts::Remembered(const Account& account) { return Remembered(MemoKey(account)); }

void Accounts::Remember(const std::string& key) {
  std::lock_guard<std::mutex> lock(memo_mutex_);
  if (memo_.size() >= kMaxRemembered) memo_.clear();
  memo_.insert(key);
}

Accounts::Result Accounts::Check(const Account& account, bool may_register) {
  const std::string key = MemoKey(account);
  if (Remembered(key)) return Result::kCorrect;
  std::optional<std::string> hash = store_.AccountHash(account.name);
  if (!hash) {
    if (!may_register || !NameAllowed(account.name) || !PasswordAllowed(account.password)) {
      return Result::kWrong;
    }
    char made[crypto_pwhash_STRBYTES];
    hashing_.acquire();
    int rc = crypto_pwhash_str(made, account.password.data(), account.password.size(),
                               crypto_pwhash_OPSLIMIT_INTERACTIVE,
                               crypto_pwhash_MEMLIMIT_INTERACTIVE);
    hashing_.release();
    if (rc != 0) return Result::kFailed;
    bool failed = false;
    if (store_.CreateAccount(account.name, made, &failed)) {
      Remember(key);
      return Result::kWelcome;
    }
    if (failed) return Result::kFailed;
    // Registered by another request meanwhile: check against that account.
    hash = store_.AccountHash(account.name);
    if (!hash) return Result::kFailed;
  }
  hashing_.acquire();
  bool right = crypto_pwhash_str_verify(hash->c_str(), account.password.data(),
                                        account.password.size()) == 0;
  hashing_.release();
  if (!right) return Result::kWrong;
  Remember(key);
  return Result::kCorrect;
}

}  // namespace scored

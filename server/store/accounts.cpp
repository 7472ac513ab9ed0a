// Account checks with libsodium's password hash and the memo of verified accounts.
#include "server/store/accounts.h"

#include <sodium.h>

#include <cstdlib>

namespace scored {

namespace {

constexpr size_t kMaxRemembered = 100000;
constexpr int kRunningHashes = 2;
constexpr int kWaitingHashes = 4;
constexpr double kFreeFailures = 10;
constexpr double kFailuresPerSecond = 1.0 / 6;

std::string HashOf(const char* password, size_t length) {
  char made[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(made, password, length, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    return "";
  }
  return made;
}

}  // namespace

Accounts::Accounts(Store& store) : store_(store), failures_(kFailuresPerSecond, kFreeFailures) {
  if (sodium_init() < 0) std::abort();  // no safe random numbers: nothing can be served
  randombytes_buf(memo_key_, sizeof memo_key_);
  unsigned char nothing[16];
  randombytes_buf(nothing, sizeof nothing);
  dummy_hash_ = HashOf(reinterpret_cast<const char*>(nothing), sizeof nothing);
  if (dummy_hash_.empty()) std::abort();
}

std::string Accounts::MemoKey(const Account& account) const {
  unsigned char digest[crypto_generichash_BYTES];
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

void Accounts::Remember(const std::string& key, const std::string& name,
                        const std::string& address) {
  std::lock_guard<std::mutex> lock(memo_mutex_);
  if (memo_.size() >= kMaxRemembered) memo_.clear();
  memo_.insert(key);
  if (last_address_.size() >= kMaxRemembered) last_address_.clear();
  last_address_[name] = address;
}

bool Accounts::LastLoggedInFrom(const std::string& name, const std::string& address) {
  std::lock_guard<std::mutex> lock(memo_mutex_);
  auto it = last_address_.find(name);
  return it != last_address_.end() && it->second == address;
}

bool Accounts::EnterHashing() {
  std::unique_lock<std::mutex> lock(hashing_mutex_);
  if (admitted_ >= kRunningHashes + kWaitingHashes) return false;
  ++admitted_;
  hashing_done_.wait(lock, [&] { return hashing_ < kRunningHashes; });
  ++hashing_;
  return true;
}

void Accounts::LeaveHashing() {
  {
    std::lock_guard<std::mutex> lock(hashing_mutex_);
    --hashing_;
    --admitted_;
  }
  hashing_done_.notify_one();
}

Accounts::Result Accounts::Check(const Account& account, bool may_register,
                                 const std::string& address) {
  const std::string key = MemoKey(account);
  if (Remembered(key)) {
    Remember(key, account.name, address);
    return Result::kCorrect;
  }
  if (!LastLoggedInFrom(account.name, address) && !failures_.Ready(account.name)) {
    return Result::kLocked;
  }
  if (!EnterHashing()) return Result::kBusy;
  struct Leave {
    Accounts* accounts;
    ~Leave() { accounts->LeaveHashing(); }
  } leave{this};

  bool unreadable = false;
  std::optional<std::string> hash = store_.AccountHash(account.name, &unreadable);
  if (unreadable) return Result::kFailed;
  if (!hash && may_register && NameAllowed(account.name) && PasswordAllowed(account.password)) {
    const std::string made = HashOf(account.password.data(), account.password.size());
    if (made.empty()) return Result::kFailed;
    bool failed = false, capped = false;
    if (store_.CreateAccount(account.name, made, &failed, address, &capped)) {
      Remember(key, account.name, address);
      return Result::kWelcome;
    }
    if (failed) return Result::kFailed;
    if (capped) return Result::kCapped;
    // Registered by another request meanwhile: check against that account.
    hash = store_.AccountHash(account.name, &unreadable);
    if (!hash) return Result::kFailed;
  }
  const std::string& against = hash ? *hash : dummy_hash_;
  const bool right = crypto_pwhash_str_verify(against.c_str(), account.password.data(),
                                              account.password.size()) == 0;
  if (!right || !hash) {
    failures_.Allow(account.name);  // takes one of the account's tries
    return Result::kWrong;
  }
  Remember(key, account.name, address);
  return Result::kCorrect;
}

}  // namespace scored

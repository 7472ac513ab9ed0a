// The score server's account checks, rate limit and command line.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

#include "server/net/rate_limit.h"
#include "server/options.h"
#include "server/store/accounts.h"
#include "state/app.h"
#include "temp_dir.h"

namespace {

// Drives the account checks, the rate limiter and the option parser through their public calls.
// The fixture opens a database in its own temporary directory for each test, so an account
// registered in one test is unknown to the next; if opening fails, the fatal assertion in SetUp
// keeps the test body from running. Accounts objects built on one store share its saved hashes,
// which lets a test play a server restart. The limiter tests pass in the time themselves and so
// need no sleeping.
class ServerAccounts : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    store = scored::Store::Open(dir_.File("a.db"), {}, &error);
    ASSERT_TRUE(store) << error;
  }
  // Members are destroyed in reverse order, so the store goes before the directory that holds its
  // file. Keep this one declared first.
  server_test::TempDir dir_;
  std::unique_ptr<scored::Store> store;
};

TEST_F(ServerAccounts, RegisterThenLogInWithoutKeepingThePassword) {
  {
    scored::Accounts accounts(*store);
    using R = scored::Accounts::Result;
    EXPECT_EQ(accounts.Check({"Anna", "open sesame"}, false, "10.0.0.1"), R::kWrong);  // uploads don't register
    EXPECT_FALSE(store->AccountHash("Anna"));
    EXPECT_EQ(accounts.Check({"Anna", "open sesame"}, true, "10.0.0.1"), R::kWelcome);
    EXPECT_EQ(accounts.Check({"Anna", "open sesame"}, true, "10.0.0.1"), R::kCorrect);
    EXPECT_EQ(accounts.Check({"Anna", "open sesam"}, true, "10.0.0.1"), R::kWrong);
    // Names are case-sensitive: "anna" has no account here, and passing false keeps the check from
    // registering one.
    EXPECT_EQ(accounts.Check({"anna", "open sesame"}, false, "10.0.0.1"), R::kWrong);
    EXPECT_EQ(accounts.Check({"Ann", "open sesame"}, true, "10.0.0.1"), R::kWrong);      // name too short
    EXPECT_EQ(accounts.Check({"Bobby", "abc"}, true, "10.0.0.1"), R::kWrong);            // password too short
    EXPECT_EQ(accounts.Check({"Bo-by", "abcd"}, true, "10.0.0.1"), R::kWrong);           // a replaced character
    EXPECT_FALSE(store->AccountHash("Bobby"));
  }
  std::optional<std::string> hash = store->AccountHash("Anna");
  ASSERT_TRUE(hash);
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(hash->rfind("$argon2id$", 0), 0u);
  EXPECT_EQ(hash->find("open sesame"), std::string::npos);
  // A fresh start has no memo: the full check against the stored hash.
  scored::Accounts restarted(*store);
  EXPECT_EQ(restarted.Check({"Anna", "open sesame"}, false, "10.0.0.1"), scored::Accounts::Result::kCorrect);
  EXPECT_EQ(restarted.Check({"Anna", "wrong one"}, false, "10.0.0.1"), scored::Accounts::Result::kWrong);
}

// A guesser elsewhere gets ten wrong passwords, then one every 6 s; the address that last
// logged in to the account is not locked out by that.
TEST_F(ServerAccounts, WrongPasswordsSlowGuessingButNotTheLastAddress) {
  scored::Accounts accounts(*store);
  using R = scored::Accounts::Result;
  ASSERT_EQ(accounts.Check({"Anna", "open sesame"}, true, "10.0.0.1"), R::kWelcome);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(accounts.Check({"Anna", "guess " + std::to_string(i)}, true, "10.0.0.9"), R::kWrong);
  }
  // Guesses 0 to 9 used up the ten tries. This eleventh has to come before the 6 s that earn
  // another one, so the loop must not be slowed down.
  EXPECT_EQ(accounts.Check({"Anna", "guess 10"}, true, "10.0.0.9"), R::kLocked);
  // An address that has not guessed yet is locked too: wrong passwords are counted against the
  // account, not the sender.
  EXPECT_EQ(accounts.Check({"Anna", "guess 10"}, true, "10.0.0.8"), R::kLocked);
  EXPECT_EQ(accounts.Check({"Anna", "typo"}, true, "10.0.0.1"), R::kWrong);
  EXPECT_EQ(accounts.Check({"Anna", "open sesame"}, true, "10.0.0.1"), R::kCorrect);
  // Names without an account are limited alike, so the lock tells nothing either.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(accounts.Check({"Nobody", "x"}, false, "10.0.0.9"), R::kWrong);
  EXPECT_EQ(accounts.Check({"Nobody", "x"}, false, "10.0.0.9"), R::kLocked);
}

// Two checks run and four wait; more at once are refused as busy straight away.
TEST_F(ServerAccounts, ChecksPastTheQueueAreBusy) {
  scored::Accounts accounts(*store);
  // Holds the threads until all 12 have arrived, so that the checks overlap; started one by one,
  // they might never fill the queue.
  std::latch start(12);
  std::atomic<int> wrong{0}, busy{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 12; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      // Each thread uses a name of its own, so the limit on wrong passwords per name plays no part
      // in the result.
      auto r = accounts.Check({"Name_" + std::to_string(i), "pass"}, false, "10.0.0.1");
      ++(r == scored::Accounts::Result::kBusy ? busy : wrong);
    });
  }
  for (std::thread& t : threads) t.join();
  // Two running and four waiting make six checks that must be let in. A check that ends early
  // frees a place for a late thread, so the number can be higher but not lower.
  EXPECT_GE(wrong, 6);
  EXPECT_GE(busy, 1);
  EXPECT_EQ(wrong + busy, 12);
}

TEST(ServerRateLimit, BurstThenSteadyRatePerAddress) {
  // Two tokens a second, at most four saved up: four calls at the same instant pass and the fifth
  // fails. After 500 ms, 0.5 s x 2 gives back one token.
  scored::RateLimiter limiter(2, 4);
  auto t = scored::RateLimiter::Clock::now();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(limiter.Allow("10.0.0.1", t));
  EXPECT_FALSE(limiter.Allow("10.0.0.1", t));
  EXPECT_TRUE(limiter.Allow("10.0.0.2", t));
  t += std::chrono::milliseconds(500);  // one token back
  // Ready only looks: the single token is still there for the Allow after it, and once that has
  // taken it both calls say no.
  EXPECT_TRUE(limiter.Ready("10.0.0.1", t));
  EXPECT_TRUE(limiter.Allow("10.0.0.1", t));
  EXPECT_FALSE(limiter.Ready("10.0.0.1", t));
  EXPECT_FALSE(limiter.Allow("10.0.0.1", t));
  // A rate of 0 turns the limit off, even with a burst of 0.
  scored::RateLimiter off(0, 0);
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(off.Allow("10.0.0.1", t));
}

TEST(ServerRateLimit, ManyAddressesStayBounded) {
  scored::RateLimiter limiter(1, 1);
  auto t = scored::RateLimiter::Clock::now();
  // Each address is new and has its one token, so all pass at one instant. However the limiter
  // bounds its memory, a newcomer must not be refused for it.
  for (int i = 0; i < 30000; ++i) EXPECT_TRUE(limiter.Allow(std::to_string(i), t));
  EXPECT_TRUE(limiter.Allow("fresh", t));
}

TEST(ServerOptions, CommandLine) {
  std::string error;
  auto o = scored::ReadOptions({"--db", "s.db", "--port", "8080", "--listen", "0.0.0.0", "--motd",
                                "m.txt", "--week", "7", "--rate", "0", "--threads", "4"},
                               &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->db, "s.db");
  EXPECT_EQ(o->server.port, 8080);
  EXPECT_EQ(o->server.listen, "0.0.0.0");
  EXPECT_EQ(o->motd_file, "m.txt");
  EXPECT_EQ(o->server.week, 7);
  EXPECT_EQ(o->server.rate, 0);
  EXPECT_EQ(o->server.threads, 4);
  auto defaults = scored::ReadOptions({"--port", "0", "--db", "s.db"}, &error);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->server.listen, "127.0.0.1");
  EXPECT_EQ(defaults->server.week, kCatalogueNumber);
  EXPECT_FALSE(defaults->server.verified_only);
  EXPECT_EQ(defaults->server.replays.concurrent, 16);
  // --verified-only takes no value: what follows it is the next option.
  auto verified = scored::ReadOptions(
      {"--verified-only", "--db", "s.db", "--replay-checks", "3", "--port", "0"}, &error);
  ASSERT_TRUE(verified) << error;
  EXPECT_TRUE(verified->server.verified_only);
  EXPECT_EQ(verified->server.replays.concurrent, 3);
  // A check runs on its upload's worker: by default one per worker, and never more.
  for (const auto& [threads, checks] : {std::pair{"1", 1}, {"3", 3}, {"256", 256}}) {
    auto few = scored::ReadOptions({"--db", "s.db", "--port", "0", "--threads", threads}, &error);
    ASSERT_TRUE(few) << error;
    EXPECT_EQ(few->server.replays.concurrent, checks) << threads;
  }
  auto as_many = scored::ReadOptions(
      {"--db", "s.db", "--port", "0", "--threads", "4", "--replay-checks", "4"}, &error);
  ASSERT_TRUE(as_many) << error;
  EXPECT_EQ(as_many->server.replays.concurrent, 4);
  EXPECT_TRUE(scored::ReadOptions({"--help"}, &error)->help);
  // The cap on registrations per address: 10 by default, off with the other per-address
  // limits (--rate 0) unless given.
  const struct {
    std::vector<std::string> extra;
    int cap;
  } caps[] = {
      {{}, scored::kDefaultRegistrations},
      {{"--rate", "0"}, 0},
      {{"--rate", "0", "--accounts-per-address", "3"}, 3},
      {{"--accounts-per-address", "0"}, 0},
      {{"--accounts-per-address", "1000000"}, 1000000},
  };
  for (const auto& c : caps) {
    std::vector<std::string> args = {"--db", "s.db", "--port", "0"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    auto capped = scored::ReadOptions(args, &error);
    ASSERT_TRUE(capped) << error;
    EXPECT_EQ(capped->registrations_per_day, c.cap) << c.extra.size();
  }
  const std::vector<std::vector<std::string>> bad = {
      {"--db", "s.db", "--port", "80", "--accounts-per-address", "-1"},
      {"--db", "s.db", "--port", "80", "--accounts-per-address", "many"},
      {},
      {"--db", "s.db"},
      {"--port", "80"},
      {"--db", "s.db", "--port", "65536"},
      {"--db", "s.db", "--port", "-1"},
      {"--db", "s.db", "--port", "80x"},
      {"--db", "s.db", "--port", "80", "--threads", "0"},
      {"--db", "s.db", "--port", "80", "--frobnicate", "1"},
      {"--db", "s.db", "--port"},
      {"--db", "s.db", "--port", "80", "--replay-checks", "0"},
      {"--db", "s.db", "--port", "80", "--threads", "4", "--replay-checks", "5"},
      {"--db", "s.db", "--port", "80", "--verified-only", "1"},
  };
  for (const auto& args : bad) EXPECT_FALSE(scored::ReadOptions(args, &error)) << args.size();
}

}  // namespace

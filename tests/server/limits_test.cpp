// The score server's account checks, rate limit and command line.
#include <gtest/gtest.h>

#include "server/accounts.h"
#include "server/options.h"
#include "server/rate_limit.h"
#include "temp_dir.h"

namespace {

TEST(ServerAccounts, RegisterThenLogInWithoutKeepingThePassword) {
  server_test::TempDir dir;
  std::string error;
  auto store = scored::Store::Open(dir.File("a.db"), &error);
  ASSERT_TRUE(store) << error;
  {
    scored::Accounts accounts(*store);
    using R = scored::Accounts::Result;
    EXPECT_EQ(accounts.Check({"Anna", "open sesame"}, false), R::kWrong);  // uploads don't register
    EXPECT_FALSE(store->AccountHash("Anna"));
    EXPECT_EQ(accounts.Check({"Anna", "open sesame"}, true), R::kWelcome);
    EXPECT_EQ(accounts.Check({"Anna", "open sesame"}, true), R::kCorrect);
    EXPECT_EQ(accounts.Check({"Anna", "open sesam"}, true), R::kWrong);
    EXPECT_EQ(accounts.Check({"anna", "open sesame"}, false), R::kWrong);
    EXPECT_EQ(accounts.Check({"Ann", "open sesame"}, true), R::kWrong);      // name too short
    EXPECT_EQ(accounts.Check({"Bobby", "abc"}, true), R::kWrong);            // password too short
    EXPECT_EQ(accounts.Check({"Bo-by", "abcd"}, true), R::kWrong);           // a replaced character
    EXPECT_FALSE(store->AccountHash("Bobby"));
  }
  std::optional<std::string> hash = store->AccountHash("Anna");
  ASSERT_TRUE(hash);
  EXPECT_EQ(hash->rfind("$argon2id$", 0), 0u);
  EXPECT_EQ(hash->find("open sesame"), std::string::npos);
  // A fresh start has no memo: the full check against the stored hash.
  scored::Accounts restarted(*store);
  EXPECT_EQ(restarted.Check({"Anna", "open sesame"}, false), scored::Accounts::Result::kCorrect);
  EXPECT_EQ(restarted.Check({"Anna", "wrong one"}, false), scored::Accounts::Result::kWrong);
}

TEST(ServerRateLimit, BurstThenSteadyRatePerAddress) {
  scored::RateLimiter limiter(2, 4);
  auto t = scored::RateLimiter::Clock::now();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(limiter.Allow("10.0.0.1", t));
  EXPECT_FALSE(limiter.Allow("10.0.0.1", t));
  EXPECT_TRUE(limiter.Allow("10.0.0.2", t));
  t += std::chrono::milliseconds(500);  // one token back
  EXPECT_TRUE(limiter.Allow("10.0.0.1", t));
  EXPECT_FALSE(limiter.Allow("10.0.0.1", t));
  scored::RateLimiter off(0, 0);
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(off.Allow("10.0.0.1", t));
}

TEST(ServerRateLimit, ManyAddressesStayBounded) {
  scored::RateLimiter limiter(1, 1);
  auto t = scored::RateLimiter::Clock::now();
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
  EXPECT_EQ(defaults->server.week, 117);
  EXPECT_TRUE(scored::ReadOptions({"--help"}, &error)->help);
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--db", "s.db"},
      {"--port", "80"},
      {"--db", "s.db", "--port", "65536"},
      {"--db", "s.db", "--port", "-1"},
      {"--db", "s.db", "--port", "80x"},
      {"--db", "s.db", "--port", "80", "--threads", "0"},
      {"--db", "s.db", "--port", "80", "--frobnicate", "1"},
      {"--db", "s.db", "--port"},
  };
  for (const auto& args : bad) EXPECT_FALSE(scored::ReadOptions(args, &error)) << args.size();
}

}  // namespace

// The random generator: its fixed sequence, its seeds and the range of Rand.
#include "state/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRandomState(); }
  void TearDown() override { ResetRandomState(); }
};

TEST_F(RandomTest, GeneratorFollowsTheFixedSequence) {
  SeedRnd(1);
  const int expected[] = {1, 3, 6, 1, 1};
  for (int e : expected) EXPECT_EQ(Rand(1, 6), e);

  // Two steps from seed 1: 48271, then 48271^2 mod (2^31 - 1) = 182605794.
  SeedRnd(1);
  const double r = Rnd();
  // Both states enter with their low two bits cleared: 48271 - 3 and 182605794 - 2. Dividing by
  // powers of two is exact here, so the doubles can be compared for equality.
  EXPECT_EQ(r, (48268.0 + 182605792.0 / 134217728.0) / 536870912.0);
  EXPECT_EQ(Rng.s, 182605794);
}

TEST_F(RandomTest, DegenerateSeedsFallBackToTheStartValue) {
  // -1 has the low 31 bits 2147483647, which is 0 modulo 2^31 - 1; multiplying would never leave
  // 0.
  for (int64_t seed : {int64_t{0}, int64_t{2147483647}, int64_t{-1}, int64_t{4660}}) {
    SeedRnd(seed);
    EXPECT_EQ(Rng.s, 4660) << seed;
  }
  EXPECT_EQ(RandomState{}.s, 4660);
  // Only the low 31 bits count.
  SeedRnd(int64_t{1} << 31 | 77);
  EXPECT_EQ(Rng.s, 77);
}

TEST_F(RandomTest, RandStaysInRangeWhicheverWayRoundTheBoundsAre) {
  struct Case {
    int lo, hi;
  };
  const Case cases[] = {{1, 6}, {6, 1}, {0, 5}, {-3, 3}, {3, -3}, {7, 7}};
  for (const Case& c : cases) {
    const int least = std::min(c.lo, c.hi), most = std::max(c.lo, c.hi);
    bool seen[16] = {};
    SeedRnd(12345);
    for (int i = 0; i < 2000; ++i) {
      const int v = Rand(c.lo, c.hi);
      // These must stop the test before v indexes seen.
      ASSERT_GE(v, least) << c.lo << ".." << c.hi;
      ASSERT_LE(v, most) << c.lo << ".." << c.hi;
      seen[v - least] = true;
    }
    for (int v = least; v <= most; ++v) EXPECT_TRUE(seen[v - least]) << v << " never drawn";
  }
  SeedRnd(99);
  for (int i = 0; i < 1000; ++i) {
    const int wide = Rand(INT_MIN, INT_MAX);
    (void)wide;  // the whole int range must not overflow (checked by the sanitizer build)
    EXPECT_EQ(Rand(INT_MAX, INT_MAX), INT_MAX);
  }
}

TEST_F(RandomTest, EveryRandTakesTwoSteps) {
  SeedRnd(4242);
  Rnd();
  const int64_t after_real = Rng.s;
  SeedRnd(4242);
  Rand(10, 1);
  // Swapped bounds must not change the step count either.
  EXPECT_EQ(Rng.s, after_real);
}

}  // namespace

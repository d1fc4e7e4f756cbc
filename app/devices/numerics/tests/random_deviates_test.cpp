/*
 * Tests the uniform and Gaussian generators by replaying their draws step by step and by checking
 * sample means over long runs. The caller holds the seed, but the generators also keep state
 * between calls, so each test that draws deviates resets that state first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/devices/numerics/random_deviates.h"

namespace {

TEST(RandomDeviates, minimal_standard_step_meets_the_published_check) {
    // Park and Miller (1988): from seed 1, the 10,000th value is 1043618065.
    int32_t seed = 1;
    for (int i = 0; i < 10000; ++i)
        seed = MinimalStandardStep(seed);
    EXPECT_EQ(seed, 1043618065);
}

TEST(RandomDeviates, uniform_from_seed_zero_starts_at_one_and_stays_inside_the_open_interval) {
    ResetRandomDeviates();
    int32_t seed = 0;
    const double first = UniformDeviate(seed);
    // Initialisation from seed 1: 40 table draws, then one more step.
    int32_t expected = 1;
    for (int i = 0; i < 41; ++i)
        expected = MinimalStandardStep(expected);
    // Seed 0 is treated like seed 1, and the caller's seed holds the generator's state after the
    // 41 steps.
    EXPECT_EQ(seed, expected);
    EXPECT_GT(first, 0.0);
    double smallest = 1.0, largest = 0.0, sum = 0.0;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        const double u = UniformDeviate(seed);
        smallest = std::min(smallest, u);
        largest = std::max(largest, u);
        sum += u;
    }
    EXPECT_GT(smallest, 0.0);
    EXPECT_LE(largest, 0.99999988);
    // The mean of 200000 draws has a standard deviation of about 0.00065, well inside this limit.
    EXPECT_NEAR(sum / n, 0.5, 0.005);
}

TEST(RandomDeviates, two_gaussian_calls_return_the_two_deviates_of_one_pair) {
    ResetRandomDeviates();
    int32_t seed = 0;
    const double g1 = GaussianDeviate(seed);
    const int32_t seedAfterPair = seed;
    const double g2 = GaussianDeviate(seed);
    EXPECT_EQ(seed, seedAfterPair); // the saved deviate draws nothing

    // Replays the same uniform draws, so the pair can be worked out by hand.
    ResetRandomDeviates();
    seed = 0;
    double v1, v2, q;
    do {
        // v1 must be drawn before v2, in separate statements, or the two results below would swap.
        v1 = 2.0 * UniformDeviate(seed) - 1.0;
        v2 = 2.0 * UniformDeviate(seed) - 1.0;
        q = v1 * v1 + v2 * v2;
    } while (q >= 1.0 || q == 0.0);
    // The loop rejected q = 0, which would break both the logarithm and the division.
    const double f = std::sqrt(-2.0 * std::log(q) / q);
    EXPECT_EQ(g1, v2 * f);
    EXPECT_EQ(g2, v1 * f);
}

TEST(RandomDeviates, gaussian_has_mean_zero_and_variance_one) {
    ResetRandomDeviates();
    int32_t seed = -7;
    double sum = 0.0, squares = 0.0;
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        const double g = GaussianDeviate(seed);
        sum += g;
        squares += g * g;
    }
    // The standard deviations of these two averages are about 0.003 and 0.0045, so 0.02 leaves
    // ample room.
    EXPECT_NEAR(sum / n, 0.0, 0.02);
    EXPECT_NEAR(squares / n, 1.0, 0.02);
}

} // namespace

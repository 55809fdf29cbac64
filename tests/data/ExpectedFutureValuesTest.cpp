/*
 * Compares ExpectedFutureValues with sums computed here. For a maturity of M months it gives, for
 * each month t from 0 to M, the scenario mean of the zero-coupon bond's value relative to its
 * starting price, and the same mean for a fund rolled over at the one-month spot rate. The first
 * test demands identical bits on any thread count, so the per-scenario terms must be added in
 * scenario order. The second checks a flat curve against its closed form.
 */
#include "data/ExpectedFutureValues.h"
#include "data/RandomStream.h"
#include "data/ScenarioSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Scenarios of wandering, sometimes inverted bond-rate curves.
std::unique_ptr<ScenarioSetClass> WanderingSet(int scenarios, int months)
{
    // Each scenario draws from its own stream seeded 40 + s. The level is pulled 5% a month toward
    // 0.03 and the slope 10% toward 0.01, and the ten nodes run from level to level + slope. At
    // the start node 9 is 0.03 + 0.01 = 0.04, and a negative slope inverts the curve.
    auto set = std::make_unique<ScenarioSetClass>(scenarios, months);
    for (int s = 0; s < scenarios; ++s) {
        RandomStreamClass stream(40 + s);
        double level = 0.03, slope = 0.01;
        for (int t = 0; t <= months; ++t) {
            level += 0.05 * (0.03 - level) + 0.003 * stream.Normal();
            slope += 0.1 * (0.01 - slope) + 0.002 * stream.Normal();
            for (int i = 0; i < 10; ++i) set->scenarios[s]->rate[i][t] = level + slope * (i / 9.0);
        }
    }
    return set;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    // Compared bit for bit with memcmp, so unlike == it tells 0.0 from -0.0 and lets a NaN match
    // itself.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

} // namespace

// Against whole curves built scenario by scenario and added in order: maturities of fewer than four
// months, of a whole number of fours and not, and of 30 years, whose terms read every node.
TEST(ExpectedFutureValues, TheSameBitsOnOneTwoAndEightThreadsAsScenarioByScenarioSums)
{
    const struct {
        int scenarios, months, M;
    } cases[] = {{3 * 256 + 41, 30, 24}, {3 * 256 + 41, 30, 3}, {300, 30, 1}, {300, 30, 30}, {300, 360, 360},
                 {40, 365, 359}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scenarios << " scenarios, maturity " << c.M << " months");
        const int M = c.M, scenarios = c.scenarios;
        const auto set = WanderingSet(scenarios, c.months);
        // P0 is the month-0 price of the M-month zero, read from the first scenario's month-0
        // curve.
        const double P0 = std::pow(1.0 + set->scenarios[0]->CurveAt(0).SpotRateAt(M / 12.0), -M / 12.0);
        std::vector<double> zc(M + 1, 0.0), mm(M + 1, 0.0);
        for (int s = 0; s < scenarios; ++s) {
            double w = 1.0;
            for (int t = 1; t <= M; ++t) {
                YieldCurveClass C = set->scenarios[s]->CurveAt(t);
                // The price at t of the bond with M - t months left, divided by P0.
                zc[t] += std::pow(1.0 + C.SpotRateAt((M - t) / 12.0), (t - M) / 12.0) / P0;
                // The fund grows by one month of the one-month spot rate at each step.
                w *= std::pow(1.0 + C.SpotRateAt(1.0 / 12.0), 1.0 / 12.0);
                mm[t] += w;
            }
        }
        // At month 0 each scenario contributes exactly 1, so the sums are the scenario count and
        // the means are 1.
        zc[0] = mm[0] = scenarios;
        for (int t = 0; t <= M; ++t) {
            zc[t] /= scenarios;
            mm[t] /= scenarios;
        }
        for (int threads : {1, 2, 8}) {
            SCOPED_TRACE(threads);
            const ExpectedFutureValueLines lines = ExpectedFutureValues(*set, M, threads);
            EXPECT_TRUE(SameBits(lines.zeroCoupon, zc));
            EXPECT_TRUE(SameBits(lines.moneyMarket, mm));
        }
    }
}

TEST(ExpectedFutureValues, OnAFlatCurveTheBondAndTheFundGrowAlike)
{
    // Every month of every scenario the same flat bond curve: both grow as (1 + spot)^(t / 12).
    const int M = 120;
    auto set = std::make_unique<ScenarioSetClass>(300, M);
    for (auto& scenario : set->scenarios)
        for (int i = 0; i < 10; ++i)
            for (int t = 0; t <= M; ++t) scenario->rate[i][t] = 0.04;
    // A 0.04 par rate paid half-yearly gives an annual spot of 1.02^2 - 1 = 0.0404, so at t = 12
    // both lines should be 1.0404.
    const double spot = std::pow(1.0 + 0.04 / 2.0, 2.0) - 1.0;
    const ExpectedFutureValueLines lines = ExpectedFutureValues(*set, M, 4);
    ASSERT_EQ(lines.zeroCoupon.size(), static_cast<std::size_t>(M + 1));
    EXPECT_EQ(lines.zeroCoupon[0], 1.0);
    EXPECT_EQ(lines.moneyMarket[0], 1.0);
    for (int t = 1; t <= M; ++t) {
        const double expected = std::pow(1.0 + spot, t / 12.0);
        EXPECT_NEAR(lines.zeroCoupon[t], expected, 1e-12 * expected) << t;
        EXPECT_NEAR(lines.moneyMarket[t], expected, 1e-12 * expected) << t;
    }
}

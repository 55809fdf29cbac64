#include "data/Scenario.h"
#include "data/YieldCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

// The rate read at a maturity node is the curve's own interpolation there, bit for bit, for bond rates and
// for spot rates, with signed zeros and neighbours that are not numbers or not finite.
TEST(IntScenario, ParYieldAtANodeIsTheCurvesRateThereBitForBit)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        double rates[10];
    } cases[] = {
        {"rising curve", {0.01, 0.012, 0.015, 0.02, 0.024, 0.03, 0.033, 0.036, 0.04, 0.041}},
        {"falling, negative", {0.02, 0.01, 0.0, -0.001, -0.003, -0.004, -0.005, -0.006, -0.007, -0.0075}},
        {"signed zeros", {-0.0, 0.0, -0.0, -0.01, -0.0, 0.01, 0.0, -0.0, -0.0, 0.0}},
        {"a rate that is not a number", {0.01, 0.02, nan, 0.03, 0.03, inf, 0.03, -inf, 0.04, nan}},
    };
    for (const auto& c : cases) {
        for (bool spot : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (spot ? ", spot rates" : ", bond rates"));
            IntScenarioClass scenario(3);
            scenario.spotRates = spot;
            for (int i = 0; i < 10; ++i) {
                scenario.rate[i][2] = c.rates[i];
                scenario.rate[i][1] = 0.5 * c.rates[i];
            }
            for (int t : {1, 2})
                for (int i = 0; i < 10; ++i) {
                    const double expected = scenario.CurveAt(t).ParYieldAt(MaturityYears[i]);
                    EXPECT_TRUE(SameBits(scenario.ParYieldAtNode(t, i), expected))
                        << "t " << t << " node " << i << ": " << scenario.ParYieldAtNode(t, i) << " against " << expected;
                }
        }
    }
    IntScenarioClass scenario(3);
    EXPECT_THROW(scenario.ParYieldAtNode(4, 0), std::out_of_range);
    EXPECT_THROW(scenario.ParYieldAtNode(-1, 0), std::out_of_range);
    EXPECT_THROW(scenario.ParYieldAtNode(0, 10), std::out_of_range);
}

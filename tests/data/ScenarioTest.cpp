#include "data/Scenario.h"
#include "data/YieldCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN(), kInf = std::numeric_limits<double>::infinity();

const struct {
    const char* what;
    double rates[10];
} kCurves[] = {
    {"rising curve", {0.01, 0.012, 0.015, 0.02, 0.024, 0.03, 0.033, 0.036, 0.04, 0.041}},
    {"falling, negative", {0.02, 0.01, 0.0, -0.001, -0.003, -0.004, -0.005, -0.006, -0.007, -0.0075}},
    {"signed zeros", {-0.0, 0.0, -0.0, -0.01, -0.0, 0.01, 0.0, -0.0, -0.0, 0.0}},
    {"a rate that is not a number", {0.01, 0.02, kNaN, 0.03, 0.03, kInf, 0.03, -kInf, 0.04, kNaN}},
    {"rates whose discount factors turn negative", {0.5, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0}},
};

} // namespace

// The rate read at a maturity node is the curve's own interpolation there, bit for bit, for bond rates and
// for spot rates, with signed zeros and neighbours that are not numbers or not finite.
TEST(IntScenario, ParYieldAtANodeIsTheCurvesRateThereBitForBit)
{
    for (const auto& c : kCurves) {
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

// A spot rate read without the whole curve is the curve's own, bit for bit: at and between every node, off
// both ends, for a term that is not a number, and at every term the consistency page asks of a 30-year bond.
TEST(IntScenario, SpotRateAtATermIsTheCurvesSpotRateBitForBit)
{
    std::vector<double> terms = {-1.0, 0.0, 1.0 / 12.0, 0.2499, 29.999, 30.0, 31.0, kInf, -kInf, kNaN};
    for (double node : MaturityYears) terms.insert(terms.end(), {node, node + 0.1, std::nextafter(node, 0.0)});
    for (int t = 0; t <= 360; ++t) terms.push_back((360 - t) / 12.0);
    for (const auto& c : kCurves) {
        for (bool spot : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (spot ? ", spot rates" : ", bond rates"));
            IntScenarioClass scenario(1);
            scenario.spotRates = spot;
            for (int i = 0; i < 10; ++i) scenario.rate[i][1] = c.rates[i];
            for (double years : terms) {
                const double expected = scenario.CurveAt(1).SpotRateAt(years);
                EXPECT_TRUE(SameBits(scenario.SpotRateAt(1, years), expected))
                    << "at " << years << " years: " << scenario.SpotRateAt(1, years) << " against " << expected;
            }
        }
    }
    IntScenarioClass scenario(3);
    EXPECT_THROW(scenario.SpotRateAt(4, 1.0), std::out_of_range);
    EXPECT_THROW(scenario.SpotRateAt(-1, 1.0), std::out_of_range);
}

// Four curves side by side give each the rate it gets alone, whatever its neighbours hold and ask.
TEST(IntScenario, FourSpotRatesSideBySideAreEachCurvesOwn)
{
    const int curves = static_cast<int>(std::size(kCurves));
    const double terms[] = {0.0, 0.25, 1.5, 7.0, 12.5, 29.99, 30.0, kNaN, 0.1, 20.0, 3.0, 0.5};
    const int termCount = static_cast<int>(std::size(terms));
    for (bool spot : {false, true}) {
        SCOPED_TRACE(spot ? "spot rates" : "bond rates");
        IntScenarioClass scenario(curves + 3);
        scenario.spotRates = spot;
        for (int t = 0; t < curves + 4; ++t)
            for (int i = 0; i < 10; ++i) scenario.rate[i][t] = kCurves[t % curves].rates[i];
        for (int t = 0; t + 3 <= curves + 3; ++t)
            for (int shift = 0; shift < termCount; ++shift) {
                double years[4], rates[4];
                for (int j = 0; j < 4; ++j) years[j] = terms[(shift + 5 * j) % termCount];
                scenario.FourSpotRatesAt(t, years, rates);
                for (int j = 0; j < 4; ++j) {
                    const double expected = scenario.CurveAt(t + j).SpotRateAt(years[j]);
                    EXPECT_TRUE(SameBits(rates[j], expected))
                        << "point " << t + j << " at " << years[j] << " years: " << rates[j] << " against " << expected;
                }
            }
        double years[4] = {1, 1, 1, 1}, rates[4];
        EXPECT_THROW(scenario.FourSpotRatesAt(curves + 1, years, rates), std::out_of_range);
        EXPECT_THROW(scenario.FourSpotRatesAt(-1, years, rates), std::out_of_range);
    }
}

/*
 * Checks the fixed-income fund generators. NextReturn takes this month's and next month's yield
 * curves and a spread shock, moves the fund's spreadState and returns the month's return, while
 * the static Duration turns a maturity and a yield into a duration. The tests use flat curves so
 * that each fund's yield is a single number.
 */
#include "models/funds/VM20FixedFundGenerator.h"

#include <gtest/gtest.h>

#include <cmath>

#include <memory>

namespace {

// Builds a curve with the same par yield at all ten points, so every maturity reads y.
YieldCurveClass FlatPar(double y)
{
    double par[10];
    for (double& p : par) p = y;
    YieldCurveClass c;
    c.SetParYields(par);
    return c;
}

} // namespace

TEST(VM20FixedFund, LongCorpBondQuietMonthEarnsYieldLessCost)
{
    LongCorpBondGeneratorClass fund;
    const YieldCurveClass c = FlatPar(0.04);
    const double R = fund.NextReturn(c, c, 0.0);
    // spread 0.01493 both ends; cost 0.0012 + 0.0538 * 0.01493
    EXPECT_NEAR(R, (0.05493 - 0.002003234) / 12.0, 1e-15);
    EXPECT_NEAR(R, 0.0044105638, 1e-10);
    // With no shock the spread state stays at its starting value of 1.
    EXPECT_EQ(fund.spreadState, 1.0);
}

TEST(VM20FixedFund, LongCorpBondShockAboveKappaAndPriceEffect)
{
    LongCorpBondGeneratorClass fund;
    const YieldCurveClass c = FlatPar(0.04);
    // With the same curve at both ends the return moves only through the spread: a unit shock
    // lifts the state to 1.10181, the spread grows by exp(0.10181), the duration falls from
    // 13.32633 to 13.14317, and the price loss outweighs the month's yield.
    const double R = fund.NextReturn(c, c, 1.0);
    EXPECT_NEAR(fund.spreadState, 1.10181, 1e-12);
    EXPECT_NEAR(VM20FixedFundGeneratorClass::Duration(23, 0.05493), 13.32633, 5e-6);
    EXPECT_NEAR(VM20FixedFundGeneratorClass::Duration(23, 0.04 + 0.01493 * std::exp(0.10181)), 13.14317, 5e-6);
    EXPECT_NEAR(R, -0.0169506, 5e-8);

    // The next quiet month closes 3% of the distance to 1.
    fund.NextReturn(c, c, 0.0);
    // 1.10181 - 0.03 * 0.10181 = 1.0987557.
    EXPECT_NEAR(fund.spreadState, 1.10181 - 0.03 * 0.10181, 1e-12);
}

TEST(VM20FixedFund, DurationClosedForm)
{
    struct Case {
        double maturity, yield, duration;
    };
    // Maturity 0 gives 0 even at a yield of -0.3, and a yield of 0 gives a finite value that
    // agrees with 0.0002 within the tolerance.
    const Case cases[] = {
        {7, 0.05, 5.991592},   {3, 0.04, 2.856730},    {0.25, 0.02, 0.250622}, {0, 0.05, 0.0},
        {0, -0.3, 0.0},        {30, 0.0, 29.91168},    {7, -0.01, 6.995452},   {30, 0.0002, 29.91168},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(VM20FixedFundGeneratorClass::Duration(c.maturity, c.yield), c.duration, 5e-6)
            << c.maturity << " " << c.yield;
}

TEST(VM20FixedFund, DurationOfWholePeriodsIsTheSumOfWeightedDiscountFactors)
{
    // For whole n the closed form equals (h * sum k d^k + n d^n) / 2, the Macaulay duration in years.
    for (double y : {0.001, 0.03, 0.08}) {
        for (int n : {1, 2, 6, 14, 60}) {
            // h is the half-year yield and d the half-year discount factor, so n periods mean a
            // maturity of n / 2 years.
            const double h = y / 2, d = 1 / (1 + h);
            double sum = 0;
            for (int k = 1; k <= n; ++k) sum += k * std::pow(d, k);
            EXPECT_NEAR(VM20FixedFundGeneratorClass::Duration(n / 2.0, y), (h * sum + n * std::pow(d, n)) / 2,
                        1e-9);
        }
    }
}

TEST(VM20FixedFund, MoneyMarketIgnoresTheShockAndEarnsTheQuarterYield)
{
    const YieldCurveClass now = FlatPar(0.03);
    const YieldCurveClass next = FlatPar(0.032);
    const double duration0 = VM20FixedFundGeneratorClass::Duration(0.25, 0.03);
    const double duration1 = VM20FixedFundGeneratorClass::Duration(0.25, 0.032);
    for (double z : {0.0, 2.5, -3.0}) {
        MoneyMarketGeneratorClass fund;
        // The shock z plays no part. The return is a twelfth of the current yield plus the fall in
        // yield times the average of the start and end durations; here (0.03 - 0.032) times a
        // quarter-year duration gives a small loss.
        EXPECT_DOUBLE_EQ(fund.NextReturn(now, next, z), 0.03 / 12 + (0.03 - 0.032) * (duration0 + duration1) / 2);
    }
}

TEST(VM20FixedFund, SixFundsCarryTheirNamesAndEightParameters)
{
    std::unique_ptr<VM20FixedFundGeneratorClass> funds[] = {
        std::make_unique<MoneyMarketGeneratorClass>(),    std::make_unique<IntermediateGovtGeneratorClass>(),
        std::make_unique<LongCorpBondGeneratorClass>(),   std::make_unique<HighYieldBondGeneratorClass>(),
        std::make_unique<MidCorpBondGeneratorClass>(),    std::make_unique<ShortCorpBondGeneratorClass>()};
    const char* names[] = {"Money market", "Intermediate govt", "Long corp bond",
                           "High yield bond", "Corp bond 5-10", "Corp bond 1-5"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(funds[i]->name, names[i]);
        EXPECT_EQ(funds[i]->parameters->name, names[i]);
        EXPECT_EQ(funds[i]->parameters->Count(), 8);
        EXPECT_EQ(funds[i]->stateVariables->Count(), 0);
        EXPECT_EQ(funds[i]->spreadState, 1.0);
        // timeStep is one twelfth of a year.
        EXPECT_EQ(funds[i]->timeStep, 0.08333333333333333);
    }
}

TEST(VM20FixedFund, LoadParametersReadsEveryNameOfItsList)
{
    // A misspelt name would read 0: give each parameter a distinct value and find it in its field.
    HighYieldBondGeneratorClass fund;
    const double* fields[] = {&fund.maturity, &fund.spreadMean, &fund.spreadReversion, &fund.spreadVol,
                              &fund.costMin,  &fund.kappa,      &fund.spreadMultBelowKappa,
                              &fund.spreadMultAboveKappa};
    for (int i = 0; i < 8; ++i) fund.parameters->At(i)->SetValue(0.0101 * (i + 1));
    // A state of 3 shows that LoadParameters puts the spread state back to 1.
    fund.spreadState = 3.0;
    fund.LoadParameters();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(*fields[i], 0.0101 * (i + 1)) << fund.parameters->At(i)->name;
    EXPECT_EQ(fund.spreadState, 1.0);
}

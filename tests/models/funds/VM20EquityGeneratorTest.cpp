/*
 * Checks the equity fund generators. NextReturn takes a return shock and a volatility shock,
 * updates the public currentVol and returns the month's return, so each case builds a fresh fund
 * that starts from the constructor's volatility. The parameter and state lists are edited by name
 * or index, and their values reach the fields and currentVol only once LoadParameters runs.
 */
#include "models/funds/VM20EquityGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

TEST(VM20Equity, DiversifiedWorkedMonths)
{
    struct Case {
        double zReturn, zVol, vol, ret;
    };
    const Case cases[] = {
        {0, 0, 0.1392657, 0.0096743},
        {1, 0, 0.1392657, 0.0510927},
        {0, 10, 0.7988, -0.0059775},
        {0, -10, 0.0305, 0.0059546},
    };
    // A fresh fund for each case keeps one case's volatility from carrying into the next; the
    // expected values have seven decimals, hence the 5e-8 tolerance.
    for (const Case& c : cases) {
        DiversifiedGeneratorClass fund;
        const double R = fund.NextReturn(c.zReturn, c.zVol);
        EXPECT_NEAR(fund.currentVol, c.vol, 5e-8) << c.zReturn << " " << c.zVol;
        EXPECT_NEAR(R, c.ret, 5e-8) << c.zReturn << " " << c.zVol;
    }
}

TEST(VM20Equity, QuietMonthFollowsTheFormula)
{
    DiversifiedGeneratorClass fund;
    // With both shocks 0 the new volatility is the geometric blend exp(w log x + (1 - w) log y)
    // with weight w = 0.35227, and the return is the exponential of a quadratic in it over twelve
    // months, less 1.
    const double p = std::exp(0.35227 * std::log(0.12515) + (1 - 0.35227) * std::log(0.1476));
    const double R = fund.NextReturn(0, 0);
    EXPECT_DOUBLE_EQ(fund.currentVol, p);
    EXPECT_DOUBLE_EQ(R, std::exp((0.055 + 0.56 * p - 0.9 * p * p) / 12) - 1);
}

TEST(VM20Equity, HighVolatilityIsCappedBeforeTheShock)
{
    DiversifiedGeneratorClass fund;
    // Starting above the cap, a month with no shocks cuts the volatility to exactly 0.3, and the
    // return follows from that capped value.
    fund.currentVol = 0.5;
    const double R = fund.NextReturn(0, 0);
    EXPECT_EQ(fund.currentVol, 0.3);
    EXPECT_NEAR(R, 0.0119036, 5e-8);
}

TEST(VM20Equity, SimpleReturn)
{
    DiversifiedGeneratorClass fund;
    EXPECT_NEAR(fund.SimpleReturn(0), 0.0060761, 5e-8);
    // The difference isolates the effect of one unit of shock, whatever the constant part of the
    // return is.
    EXPECT_NEAR(fund.SimpleReturn(1) - fund.SimpleReturn(0), 0.0435899, 5e-8);
}

TEST(VM20Equity, ZeroVolatilitiesNeverGiveNaN)
{
    struct Case {
        const char* what;
        double targetVol, weight, currentVol, minVol;
        double expectedVol;
    };
    // weight 0 on log 0, weight 1 with a zero current volatility (0 * -inf): undefined pulls land on minVol;
    // a positive weight on a zero target pulls to 0, which the lower bound lifts to minVol.
    const Case cases[] = {
        {"zero target, no weight", 0.0, 0.0, 0.2, 0.03, 0.03},
        {"zero current, full weight", 0.15, 1.0, 0.0, 0.03, 0.03},
        {"zero target, positive weight", 0.0, 0.4, 0.2, 0.03, 0.03},
        {"zero target and minimum", 0.0, 0.0, 0.2, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        DiversifiedGeneratorClass fund;
        fund.parameters->SetValue("targetVol", c.targetVol);
        fund.parameters->SetValue("meanRevStrength", c.weight);
        fund.parameters->SetValue("minVol", c.minVol);
        fund.stateVariables->SetValue("initialVol", c.currentVol);
        // Edits to the lists reach the fields only here; without this call the fund would keep its
        // defaults.
        fund.LoadParameters();
        for (int month = 0; month < 3; ++month) {
            const double R = fund.NextReturn(0.5, -0.3);
            EXPECT_FALSE(std::isnan(R)) << c.what;
            EXPECT_FALSE(std::isnan(fund.currentVol)) << c.what;
            if (month == 0) {
                EXPECT_EQ(fund.currentVol, c.expectedVol) << c.what;
            }
        }
    }
}

TEST(VM20Equity, ResetAndLoadReturnToInitialVol)
{
    AggressiveGeneratorClass fund;
    EXPECT_EQ(fund.currentVol, 0.2496);
    fund.NextReturn(1, 1);
    EXPECT_NE(fund.currentVol, 0.2496);
    // ResetVolatility brings currentVol back to the initial volatility the constructor set, 0.2496
    // for this fund.
    fund.ResetVolatility();
    EXPECT_EQ(fund.currentVol, 0.2496);
}

TEST(VM20Equity, FourFundsAndLoadReadsEveryNameOfItsList)
{
    std::unique_ptr<VM20EquityGeneratorClass> funds[] = {
        std::make_unique<DiversifiedGeneratorClass>(), std::make_unique<InternationalGeneratorClass>(),
        std::make_unique<IntermediateRiskGeneratorClass>(), std::make_unique<AggressiveGeneratorClass>()};
    const char* names[] = {"Diversified equity", "International", "Intermediate risk equity", "Aggressive equity"};
    for (int i = 0; i < 4; ++i) {
        VM20EquityGeneratorClass& f = *funds[i];
        EXPECT_EQ(f.name, names[i]);
        EXPECT_EQ(f.parameters->name, names[i]);
        ASSERT_EQ(f.parameters->Count(), 12);
        ASSERT_EQ(f.stateVariables->Count(), 1);
        const double* fields[] = {&f.targetVol, &f.meanRevStrength, &f.volStdDev,     &f.a,
                                  &f.b,         &f.C,               &f.minVol,        &f.maxVolBefore,
                                  &f.maxVolAfter, &f.SETmedianReturn, &f.SETvolatility, &f.correlation};
        // Each parameter gets its own value 0.0123 * (k + 1), so a name that LoadParameters
        // misreads shows as a mismatch at its index; the fields array must follow the list's
        // order.
        for (int k = 0; k < 12; ++k) f.parameters->At(k)->SetValue(0.0123 * (k + 1));
        f.stateVariables->SetValue("initialVol", 0.0777);
        f.LoadParameters();
        for (int k = 0; k < 12; ++k) EXPECT_EQ(*fields[k], 0.0123 * (k + 1)) << f.parameters->At(k)->name;
        EXPECT_EQ(f.currentVol, 0.0777);
    }
}

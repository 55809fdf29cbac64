/*
 * Tests the DMR short-rate generator. They cover its default construction (model name, parameter
 * and starting-rate lists in order, fund order and kinds), the way LoadParameters turns annual
 * values into monthly fields, and the piecewise-linear volatility by rate level. They also check
 * each part of the monthly Step and how the three parts follow one another. Fields are read by
 * LoadParameters from the parameter list, so every test that changes a parameter calls
 * LoadParameters again before stepping.
 */
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/funds/VM20EquityGenerator.h"
#include "models/funds/VM20FixedFundGenerator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Loads the parameters on construction and lets a test place the state (short rate r,
// mean-reversion point m, volatility multiple v) directly before calling a single step.
struct LoadedModel : DMR_ShortRate_IntGenerator {
    LoadedModel() { LoadParameters(); }
    void SetState(double r0, double m0, double v0)
    {
        r = r0;
        m = m0;
        v = v0;
    }
};

} // namespace

TEST(DMRModel, FreshModel)
{
    DMR_ShortRate_IntGenerator g;
    EXPECT_EQ(g.name, "Short Rate DMR / SLV");
    EXPECT_EQ(g.source, "Startup");
    EXPECT_EQ(g.seed, 123);
    EXPECT_EQ(g.numEquityFunds, 4);
    EXPECT_EQ(g.numFixedFunds, 6);
    EXPECT_EQ(g.curveDatabase, nullptr);
    EXPECT_EQ(g.parameters->name, "Int rates");
    // The order matters: the test further down assigns values and expected fields by these same
    // indices.
    const char* names[22] = {"Ult. mean rev. point", "Rev. to ult. mean", "MRP vol at 2%", "MRP vol at 6%",
                             "MRP vol at 14%", "MRP floor", "MRP low stretch", "MRP high stretch",
                             "Zero rev. point", "Rev. to current mean", "Rev. low stretch", "Rev. high stretch",
                             "Vol at 2%", "Vol at 6%", "Vol at 14%", "Zero vol point", "Mean of vol multiple",
                             "Vol of vol multiple", "Rev. to vol multiple mean", "Correlation of shocks",
                             "Market price of risk", "Short rate floor"};
    ASSERT_EQ(g.parameters->Count(), 22);
    for (int i = 0; i < 22; ++i) EXPECT_EQ(g.parameters->At(i)->name, names[i]);
    const char* rates[10] = {"3 month rate", "6 month rate", "1 year rate",  "2 year rate",  "3 year rate",
                             "5 year rate",  "7 year rate",  "10 year rate", "20 year rate", "30 year rate"};
    const double starts[10] = {0.001, 0.001, 0.001, 0.0013, 0.0017, 0.0036, 0.0065, 0.0093, 0.0145, 0.0165};
    ASSERT_EQ(g.stateVariables->Count(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(g.stateVariables->At(i)->name, rates[i]);
        EXPECT_EQ(g.stateVariables->At(i)->value, starts[i]);
        EXPECT_EQ(g.stateVariables->At(i)->min, -0.01);
        EXPECT_EQ(g.stateVariables->At(i)->max, 0.2);
    }
    const char* fundOrder[10] = {"Diversified equity", "International", "Intermediate risk equity",
                                 "Aggressive equity", "Money market", "Intermediate govt", "Long corp bond",
                                 "High yield bond", "Corp bond 5-10", "Corp bond 1-5"};
    ASSERT_EQ(g.funds.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(g.fundGenerators[i]->name, fundOrder[i]);
        // The name map points at the same generator object as the indexed slot, not at a copy.
        EXPECT_EQ(g.funds.at(fundOrder[i]), g.fundGenerators[i]);
        // The first four slots are equity generators and the last six are fixed-fund generators,
        // matching numEquityFunds and numFixedFunds.
        EXPECT_EQ(dynamic_cast<VM20EquityGeneratorClass*>(g.fundGenerators[i]) != nullptr, i < 4);
        EXPECT_EQ(dynamic_cast<VM20FixedFundGeneratorClass*>(g.fundGenerators[i]) != nullptr, i >= 4);
    }
}

TEST(DMRModel, LoadParametersConvertsToMonthlyValues)
{
    LoadedModel g;
    EXPECT_DOUBLE_EQ(g.revToCurrentMean, 0.01816630009404585);
    EXPECT_DOUBLE_EQ(g.revToUltMean, 0.004157998154890041);
    EXPECT_DOUBLE_EQ(g.revToVolMultipleMean, 0.07225651367144714);
    // The annual 0.012 divided by sqrt(12) gives 0.0034641…, the monthly field.
    EXPECT_DOUBLE_EQ(g.volAt2, 0.0034641016151377548);
    EXPECT_DOUBLE_EQ(g.volOfVolMultiple, 0.07216878364870323);
    EXPECT_EQ(g.parameters->GetValue("Vol at 2%"), 0.012);   // the list keeps the annual value
}

TEST(DMRModel, LoadParametersReadsEveryParameterIntoItsField)
{
    // Distinct values (inside every bound) reveal a misspelt or misplaced name.
    DMR_ShortRate_IntGenerator g;
    const double values[22] = {0.011, 0.012, 0.013, 0.014, 0.015, 0.016, 0.017, 0.018, 0.219, 0.020, 0.021,
                               0.022, 0.023, 0.024, 0.025, -0.026, 0.027, 0.028, 0.029, 0.030, 0.031, 0.032};
    for (int i = 0; i < 22; ++i) g.parameters->At(i)->SetValue(values[i]);
    g.LoadParameters();
    const double s = std::sqrt(12.0);
    // Reversion speeds become monthly as 1 - exp(-x / 12), while volatilities are divided by
    // sqrt(12).
    auto monthly = [](double x) { return 1 - std::exp(-x / 12); };
    // Only the three reversion speeds and the seven volatilities (six rate-level ones plus the vol
    // of the vol multiple) are converted; every other value is copied unchanged.
    const double expected[22] = {0.011,          monthly(0.012), 0.013 / s, 0.014 / s, 0.015 / s, 0.016,
                                 0.017,          0.018,          0.219,     monthly(0.020), 0.021, 0.022,
                                 0.023 / s,      0.024 / s,      0.025 / s, -0.026,    0.027, 0.028 / s,
                                 monthly(0.029), 0.030,          0.031,     0.032};
    const double fields[22] = {g.ultMeanRevPoint,  g.revToUltMean,       g.mrpVolAt2,         g.mrpVolAt6,
                               g.mrpVolAt14,       g.mrpFloor,           g.mrpLowStretch,     g.mrpHighStretch,
                               g.zeroRevPoint,     g.revToCurrentMean,   g.revLowStretch,     g.revHighStretch,
                               g.volAt2,           g.volAt6,             g.volAt14,           g.zeroVolPoint,
                               g.meanOfVolMultiple, g.volOfVolMultiple,  g.revToVolMultipleMean,
                               g.correlationOfShocks, g.marketPriceOfRisk, g.shortRateFloor};
    for (int i = 0; i < 22; ++i) EXPECT_DOUBLE_EQ(fields[i], expected[i]) << g.parameters->At(i)->name;
}

TEST(DMRModel, MissingParameterLoadsAsZero)
{
    // The constructor has already loaded nonzero values, so zeros after the reload show that a
    // missing name overwrites the field rather than keeping the old value.
    LoadedModel g;
    auto& params = g.parameters->params;
    for (const char* gone : {"Rev. to current mean", "Vol at 6%", "Ult. mean rev. point"})
        std::erase_if(params, [&](const auto& p) { return p->name == gone; });
    g.LoadParameters();
    EXPECT_EQ(g.revToCurrentMean, 0.0);
    EXPECT_EQ(g.volAt6, 0.0);
    EXPECT_EQ(g.ultMeanRevPoint, 0.0);
}

TEST(DMRModel, VolatilityByLevel)
{
    LoadedModel g;
    const double s2 = g.volAt2, s6 = g.volAt6, s14 = g.volAt14, Zv = g.zeroVolPoint;
    struct Case {
        double x, vol;
    };
    // Nodes give their own volatility; above 14% the value stays flat; between nodes it is linear.
    // Below 2% the line runs through (Zv, 0) and (0.02, s2), so at Zv - 0.01 it gives -0.01 * s2 /
    // (0.02 - Zv), a negative volatility.
    const Case cases[] = {{0.02, s2},        {0.06, s6},          {0.14, s14},
                          {0.5, s14},        {0.04, (s2 + s6) / 2}, {0.10, (s6 + s14) / 2},
                          {Zv, 0.0},         {Zv - 0.01, -0.01 * s2 / (0.02 - Zv)}};
    for (const Case& c : cases) EXPECT_NEAR(g.VolAt(c.x), c.vol, 1e-17) << c.x;
    // The mean-reversion point uses its own three volatilities and the "MRP floor" as zero point.
    EXPECT_NEAR(g.MrpVolAt(0.14), g.mrpVolAt14, 1e-17);
    EXPECT_NEAR(g.MrpVolAt(g.mrpFloor), 0.0, 1e-17);
    EXPECT_NEAR(g.MrpVolAt(0.04), (g.mrpVolAt2 + g.mrpVolAt6) / 2, 1e-17);
}

TEST(DMRModel, WorkedQuietMonth)
{
    LoadedModel g;
    g.SetState(0.03, 0.04, 1.0);
    const double z[3] = {0, 0, 0};
    // With every shock zero, only the drift terms move r and m.
    g.Step(z);
    EXPECT_DOUBLE_EQ(g.r, 0.030100923889411366);
    EXPECT_EQ(g.v, 1.0);
    EXPECT_DOUBLE_EQ(g.m, 0.04003118498616168);
}

TEST(DMRModel, ShortRateReversionStretch)
{
    LoadedModel g;
    const double U = g.ultMeanRevPoint, a = g.revToCurrentMean;
    struct Case {
        double r, m, k;
    };
    // The stretch k multiplies the reversion when the rate sits on the side of the point away from
    // the ultimate point U, and divides it when the rate sits on the same side or at the point.
    // For example, a point of 0.06 above U with a rate of 0.03 uses 1.05.
    const Case cases[] = {
        {0.03, 0.06, 1.05},       // point above U, rate below it: rises with the high stretch
        {0.07, 0.06, 1 / 1.05},   // point above U, rate above it
        {0.06, 0.06, 1 / 1.05},   // rate at the point counts as not below it
        {0.05, 0.03, 1.8},        // point below U, rate above it: falls with the low stretch
        {0.02, 0.03, 1 / 1.8},
        {0.02, U, 1.0},           // point at U: no stretch
        {0.09, U, 1.0},
    };
    for (const Case& c : cases) {
        g.SetState(c.r, c.m, 1.0);
        g.StepShortRate(0.0);
        // With a zero shock the whole move is the stretched pull k * a * (m - r).
        EXPECT_DOUBLE_EQ(g.r, c.r + c.k * a * (c.m - c.r)) << c.r << " " << c.m;
    }
    // The shock scales with exp(v - 1) and the volatility at the opening rate.
    g.SetState(0.04, U, 1.7);
    g.StepShortRate(1.3);
    // With v = 1.7 the shock term is exp(0.7) * VolAt(0.04) * 1.3; m = U keeps k at 1.
    EXPECT_DOUBLE_EQ(g.r, 0.04 + a * (U - 0.04) + std::exp(0.7) * g.VolAt(0.04) * 1.3);
}

TEST(DMRModel, CarriedShortRateIsCappedAtQuarter)
{
    LoadedModel g;
    g.SetState(0.30, 0.30, 1.0);
    // A rate equal to its point has no drift, so the result shows only the cap on 0.30.
    g.StepShortRate(0.0);
    EXPECT_EQ(g.r, 0.25);
}

TEST(DMRModel, MeanReversionPoint)
{
    LoadedModel g;
    // Distinct low and high stretches let each case show which one was applied; the reload copies
    // them into the fields.
    g.parameters->SetValue("MRP low stretch", 2.0);
    g.parameters->SetValue("MRP high stretch", 3.0);
    g.LoadParameters();
    const double U = g.ultMeanRevPoint, a = g.revToUltMean;
    struct Case {
        double r, m, z, L, k;
    };
    // L is the base the point reverts from. A stretch applies only when the shock pushes the point
    // further from U: an up shock above U uses the high stretch, and a down shock below U uses the
    // low stretch.
    const Case cases[] = {
        {0.30, 0.30, 0.0, 0.30, 1.0},    // a high short rate lifts the base: max(0.25, 0.6 - 0.3)
        {0.03, 0.30, 0.5, 0.25, 3.0},    // point capped at 0.25; above U with an up shock: high stretch
        {0.03, 0.30, -0.5, 0.25, 1.0},   // above U with a down shock: no stretch
        {0.01, 0.02, -0.5, 0.02, 2.0},   // below U with a down shock: low stretch
        {0.01, 0.02, 0.5, 0.02, 1.0},
        {0.01, U, 0.5, U, 1.0},          // at U: no stretch either way
        {0.01, U, -0.5, U, 1.0},
    };
    for (const Case& c : cases) {
        g.SetState(c.r, c.m, 1.0);
        g.StepMeanReversionPoint(c.z);
        EXPECT_DOUBLE_EQ(g.m, c.L + a * (U - c.L) + g.MrpVolAt(c.L) * c.z * c.k) << c.r << " " << c.m << " " << c.z;
    }
    // Never below the floor.
    g.SetState(0.0, 0.0, 1.0);
    // A shock of -50 would carry the point far below zero, so only the floor can produce mrpFloor
    // exactly.
    g.StepMeanReversionPoint(-50.0);
    EXPECT_EQ(g.m, g.mrpFloor);
}

TEST(DMRModel, StepOrderShortRateVolMultipleThenPoint)
{
    LoadedModel a, b;
    a.SetState(0.05, 0.035, 1.4);
    b.SetState(0.05, 0.035, 1.4);
    // z[0] drives the short rate, z[1] the mean-reversion point and z[2] the volatility multiple.
    const double z[3] = {0.7, -1.1, 0.4};
    a.Step(z);
    // The short rate is stepped first, with the opening v, and the point is stepped last, after v
    // has moved. Exact equality with Step pins down both the order and the formulas.
    b.StepShortRate(0.7);
    b.v = b.v + (b.meanOfVolMultiple - b.v) * b.revToVolMultipleMean + b.volOfVolMultiple * 0.4;
    b.StepMeanReversionPoint(-1.1);
    EXPECT_EQ(a.r, b.r);
    EXPECT_EQ(a.v, b.v);
    EXPECT_EQ(a.m, b.m);
    LoadedModel c;
    c.SetState(0.05, 0.035, 1.4);
    // StepVolMultiple on its own reproduces the hand-written reversion of v towards its mean plus
    // volOfVolMultiple times the shock.
    c.StepVolMultiple(0.4);
    EXPECT_EQ(c.v, b.v);
}

TEST(DMRModel, CornersOfTheBoundsDoNotStopTheModel)
{
    // A stretch of 0: no reversion where it multiplies, an infinite pull where it divides.
    LoadedModel g;
    g.parameters->SetValue("Rev. high stretch", 0.0);
    g.LoadParameters();
    g.SetState(0.03, 0.06, 1.0);
    // Rate below a point that lies above U takes the high stretch as a multiplier, so 0 leaves r
    // at 0.03.
    g.StepShortRate(0.0);
    EXPECT_EQ(g.r, 0.03);
    g.SetState(0.07, 0.06, 1.0);
    // Rate above the point divides by the stretch, so 0 gives a non-finite rate.
    g.StepShortRate(0.0);
    EXPECT_FALSE(std::isfinite(g.r));

    // An "MRP floor" of 0.02 leaves no width under the lowest piece of the volatility.
    LoadedModel h;
    // A floor equal to the 2% node gives the lowest segment of the point's volatility zero width,
    // so MrpVolAt at 0.02 divides by zero.
    h.parameters->SetValue("MRP floor", 0.02);
    h.LoadParameters();
    h.SetState(0.01, 0.01, 1.0);
    const double z[3] = {0.3, 0.2, 0.1};
    // The test only requires Step to return from a state below the floor.
    h.Step(z);
    EXPECT_FALSE(std::isfinite(h.MrpVolAt(0.02)));
}

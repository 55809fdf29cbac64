#include "models/cir3/CIR3_ShortRate_IntGenerator.h"

#include "data/RandomStream.h"
#include "data/ScenarioSet.h"
#include "data/YieldCurve.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

const char* const kParameterNames[19] = {"RW mean 1", "RW rev 1",  "RW vol 1",  "RW mean 2", "RW rev 2",
                                         "RW vol 2",  "RW mean 3", "RW rev 3",  "RW vol 3",  "RN mean 1",
                                         "RN rev 1",  "RN vol 1",  "RN mean 2", "RN rev 2",  "RN vol 2",
                                         "RN mean 3", "RN rev 3",  "RN vol 3",  "Shift"};

std::string Factor(const char* prefix, int j) { return std::string(prefix) + " " + std::to_string(j + 1); }

// The textbook Cox-Ingersoll-Ross zero-coupon price of one factor, P = Abar exp(-Bbar x), with
// kappa = -ln(1 - rev) and sigma = vol / sqrt(mean) from the annual parameters.
double TextbookPrice(double mean, double rev, double vol, double tau, double x)
{
    const double kappa = -std::log(1.0 - rev);
    const double sigma = vol / std::sqrt(mean);
    const double h = std::sqrt(kappa * kappa + 2.0 * sigma * sigma);
    const double g = std::exp(h * tau) - 1.0;
    const double denominator = 2.0 * h + (kappa + h) * g;
    const double abar = std::pow(2.0 * h * std::exp((kappa + h) * tau / 2.0) / denominator,
                                 2.0 * kappa * mean / (sigma * sigma));
    const double bbar = 2.0 * g / denominator;
    return abar * std::exp(-bbar * x);
}

// The annual-effective spot rate of maturity tau in the model: the price of the sum of three independent
// factors is the product of their prices, and "Shift" is added to the continuously compounded yield.
double TextbookRate(const ParameterListClass& p, const double x[3], double tau)
{
    double price = 1.0;
    for (int j = 0; j < 3; ++j)
        price *= TextbookPrice(p.GetValue(Factor("RN mean", j)), p.GetValue(Factor("RN rev", j)),
                               p.GetValue(Factor("RN vol", j)), tau, x[j]);
    return std::exp(p.GetValue("Shift")) * std::pow(price, -1.0 / tau) - 1.0;
}

void SetParameters(CIR3_ShortRate_IntGenerator& g, std::initializer_list<std::pair<const char*, double>> values)
{
    for (const auto& [name, value] : values) g.parameters->SetValue(name, value);
    g.LoadParameters();
}

}  // namespace

TEST(CIR3Model, ConstructorSetsNamesParametersAndStartingRates)
{
    CIR3_ShortRate_IntGenerator g;
    EXPECT_EQ(g.name, "Cox-Ingersoll-Ross 3-factor");
    EXPECT_EQ(g.source, "Startup");
    EXPECT_EQ(g.seed, 123);
    EXPECT_TRUE(g.UsesStandardMaturities());
    EXPECT_EQ(g.parameters->name, "Int rates");
    ASSERT_EQ(g.parameters->Count(), 19);
    for (int k = 0; k < 19; ++k) EXPECT_EQ(g.parameters->At(k)->name, kParameterNames[k]);
    EXPECT_EQ(g.parameters->Find("RN mean 3")->max, 100.0);
    EXPECT_EQ(g.parameters->Find("Shift")->min, -1.0);
    ASSERT_EQ(g.stateVariables->Count(), 10);
    EXPECT_EQ(g.stateVariables->At(0)->name, "3 month rate");
    EXPECT_EQ(g.stateVariables->At(9)->name, "30 year rate");
    EXPECT_EQ(g.stateVariables->GetValue("30 year rate"), 0.0165);
    EXPECT_EQ(g.stateVariables->At(4)->min, -0.01);
    EXPECT_EQ(g.stateVariables->At(4)->max, 0.2);
}

TEST(CIR3Model, LoadParametersConvertsOnlyTheStepValuesAndNeverTwice)
{
    CIR3_ShortRate_IntGenerator g;
    g.LoadParameters();   // a second load starts again from the list
    EXPECT_DOUBLE_EQ(g.rwRev[0], 1.0 - std::exp(-0.2212 / 12.0));
    EXPECT_DOUBLE_EQ(g.rwVol[0], 0.0054 / std::sqrt(12.0));
    EXPECT_EQ(g.rwMean[0], 0.0457);
    // The closed form reads a reversion as the fraction of the gap closed in a year.
    EXPECT_DOUBLE_EQ(g.rnKappa[0], -std::log(1.0 - 0.99994));
    EXPECT_DOUBLE_EQ(g.rwKappa[0], -std::log(1.0 - 0.2212));
    EXPECT_DOUBLE_EQ(g.rnSigma[2], 0.4218 / std::sqrt(75.6149));
    EXPECT_EQ(g.shift, -0.1276);
}

// The closed form against the textbook price, for the default and for a second parameter set, at states
// from tiny to large factors.
TEST(CIR3Model, CurveMatchesTheTextbookPriceFormula)
{
    CIR3_ShortRate_IntGenerator g;
    const double states[][3] = {{0.01, 0.02, 0.03}, {0.0005, 0.1, 0.002}, {0.2, 0.001, 0.15}};
    for (int set = 0; set < 2; ++set) {
        if (set == 1)
            SetParameters(g, {{"RN mean 1", 0.03}, {"RN rev 1", 0.5}, {"RN vol 1", 0.02}, {"RN mean 2", 0.06},
                              {"RN rev 2", 0.05}, {"RN vol 2", 0.1}, {"RN mean 3", 2.0}, {"RN rev 3", 0.3},
                              {"RN vol 3", 0.05}, {"Shift", 0.01}});
        for (const auto& x : states) {
            const std::vector<double> rates = g.CurveFromState(x);
            ASSERT_EQ(rates.size(), 10u);
            for (int i = 0; i < 10; ++i)
                EXPECT_NEAR(rates[i], TextbookRate(*g.parameters, x, MaturityYears[i]), 1e-12)
                    << "set " << set << " maturity " << MaturityYears[i];
        }
    }
}

// B and A solve the model's Riccati equations: with Bbar = -B, dBbar/dtau = 1 - kappa Bbar - sigma^2 Bbar^2 / 2
// and dA/dtau = -kappa theta Bbar, both 0 at tau = 0. Integrated here with small Runge-Kutta steps.
TEST(CIR3Model, FactorTermsSolveTheRiccatiEquations)
{
    CIR3_ShortRate_IntGenerator g;
    for (int j = 0; j < 3; ++j) {
        const double kappa = g.rnKappa[j], sigma = g.rnSigma[j], kappaTheta = kappa * g.rnMean[j];
        const auto db = [&](double b) { return 1.0 - kappa * b - 0.5 * sigma * sigma * b * b; };
        double bbar = 0.0, a = 0.0, tau = 0.0;
        const double h = 1.0 / 512.0;
        for (const double target : {0.25, 1.0, 7.0, 30.0}) {
            while (tau < target - h / 2) {
                const double k1 = db(bbar), k2 = db(bbar + h / 2 * k1), k3 = db(bbar + h / 2 * k2), k4 = db(bbar + h * k3);
                a += -kappaTheta * h / 6 * (bbar + 2 * (bbar + h / 2 * k1) + 2 * (bbar + h / 2 * k2) + (bbar + h * k3));
                bbar += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
                tau += h;
            }
            g.CalcRiskNeutralAB(target);
            EXPECT_NEAR(g.B[j], -bbar, 1e-9 * (1 + bbar)) << "factor " << j << " tau " << target;
            EXPECT_NEAR(g.A[j], a, 1e-6 * (1 + std::fabs(a))) << "factor " << j << " tau " << target;
        }
    }
}

TEST(CIR3Model, RealWorldCurveUsesTheRealWorldConstants)
{
    CIR3_ShortRate_IntGenerator g;
    const double x[3] = {0.01, 0.02, 0.03};
    for (int j = 0; j < 3; ++j) g.curveState[j] = x[j];
    const std::vector<double> rates = g.RealWorldCurve();
    for (int i = 0; i < 10; ++i) {
        double price = 1.0;
        for (int j = 0; j < 3; ++j)
            price *= TextbookPrice(g.parameters->GetValue(Factor("RW mean", j)), g.parameters->GetValue(Factor("RW rev", j)),
                                   g.parameters->GetValue(Factor("RW vol", j)), MaturityYears[i], x[j]);
        EXPECT_NEAR(rates[i], std::exp(g.shift) * std::pow(price, -1.0 / MaturityYears[i]) - 1.0, 1e-12);
    }
}

TEST(CIR3Model, AStateWithAFactorAtOrBelowZeroOrNotANumberHasTheZeroCurve)
{
    CIR3_ShortRate_IntGenerator g;
    const double states[][3] = {{0.01, 0.0, 0.02}, {-0.01, 0.02, 0.02}, {0.01, 0.02, std::nan("")}};
    for (const auto& x : states) {
        for (int j = 0; j < 3; ++j) g.curveState[j] = x[j];
        for (double r : g.RiskNeutralCurve()) EXPECT_EQ(r, 0.0);
        for (double r : g.RealWorldCurve()) EXPECT_EQ(r, 0.0);
    }
}

TEST(CIR3Model, CurveFromStateLeavesCurveStateAsItWas)
{
    CIR3_ShortRate_IntGenerator g;
    const double kept[3] = {0.011, -0.5, 0.033};
    for (int j = 0; j < 3; ++j) g.curveState[j] = kept[j];
    const double x[3] = {0.02, 0.03, 0.04};
    const std::vector<double> rates = g.CurveFromState(x);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(g.curveState[j], kept[j]);
    for (int j = 0; j < 3; ++j) g.curveState[j] = x[j];
    EXPECT_EQ(g.RiskNeutralCurve(), rates);
}

// Values that leave the closed form or the step undefined are refused when generating, with the
// parameter's name in the message; loading them does not throw.
TEST(CIR3Model, UndefiningParameterValuesAreRefusedWhenGenerating)
{
    const struct {
        const char* name;
        double value;
    } cases[] = {{"RN rev 1", 1.0}, {"RN mean 2", 0.0}, {"RN vol 3", 0.0}, {"RW mean 1", 0.0}};
    for (const auto& c : cases) {
        CIR3_ShortRate_IntGenerator g;
        g.parameters->SetValue(c.name, c.value);
        EXPECT_NO_THROW(g.LoadParameters());
        EXPECT_NE(g.ParameterProblem().find(c.name), std::string::npos) << g.ParameterProblem();
        try {
            g.GenerateScenarios(1, 12);
            ADD_FAILURE() << c.name << " was not refused";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
        }
    }
    // A parameter missing from the list reads as 0.
    CIR3_ShortRate_IntGenerator g;
    g.parameters->Clear();
    g.LoadParameters();
    EXPECT_THROW(g.GenerateScenarios(1, 12), std::invalid_argument);
    CIR3_ShortRate_IntGenerator defaults;
    EXPECT_EQ(defaults.ParameterProblem(), "");
}

// With no real-world volatility the factors move deterministically, x_t = mean + (x_0 - mean)(1 - a)^t with
// the monthly fraction a = 1 - exp(-rev / 12), so every month's rates can be computed here: the model
// curve at x_t plus the starting misfit fading by (24 - t) / 24 until month 23.
TEST(CIR3Model, GenerationStepsTheFactorsAndFadesTheMisfitOverTwoYears)
{
    CIR3_ShortRate_IntGenerator g;
    g.parameters->SetValue("RW vol 1", 0.0);
    g.parameters->SetValue("RW vol 2", 0.0);
    g.parameters->SetValue("RW vol 3", 0.0);
    const double start[10] = {0.045, 0.046, 0.047, 0.048, 0.049, 0.05, 0.051, 0.052, 0.053, 0.054};
    for (int i = 0; i < 10; ++i) g.stateVariables->At(i)->SetValue(start[i]);
    auto set = g.GenerateScenarios(2, 36);
    ASSERT_EQ(set->numScenarios, 2);
    ASSERT_EQ(set->numPeriods, 36);
    EXPECT_EQ(g.seed, 125);
    const double* x0 = g.startState;
    for (int j = 0; j < 3; ++j) EXPECT_GT(x0[j], 0.0);

    // Month 0: the model curve at the fitted state plus the misfit of bond yields.
    YieldCurveClass model0;
    double rates0[10];
    for (int i = 0; i < 10; ++i) rates0[i] = TextbookRate(*g.parameters, x0, MaturityYears[i]);
    model0.SetSpotRates(rates0);
    const IntScenarioClass& s0 = *set->scenarios[0];
    EXPECT_TRUE(s0.spotRates);
    double misfit[10];
    for (int i = 0; i < 10; ++i) {
        misfit[i] = start[i] - model0.GetParYield(i);
        EXPECT_NEAR(s0.rate[i][0], rates0[i] + misfit[i], 1e-12);
    }
    for (int t : {1, 12, 23, 24, 36}) {
        double x[3];
        for (int j = 0; j < 3; ++j) {
            const double mean = g.parameters->GetValue(Factor("RW mean", j));
            const double a = 1.0 - std::exp(-g.parameters->GetValue(Factor("RW rev", j)) / 12.0);
            x[j] = mean + (x0[j] - mean) * std::pow(1.0 - a, t);
        }
        const double fade = t < 24 ? (24.0 - t) / 24.0 : 0.0;
        for (int i = 0; i < 10; ++i)
            for (const auto& s : set->scenarios)
                EXPECT_NEAR(s->rate[i][t], TextbookRate(*g.parameters, x, MaturityYears[i]) + misfit[i] * fade, 1e-11)
                    << "month " << t << " maturity " << i;
    }
}

// Scenario s is seeded with 124 + s; its first month takes three normal draws of that stream.
TEST(CIR3Model, TheFirstStepUsesTheScenariosOwnSeedAndTheSquareRootVolatility)
{
    CIR3_ShortRate_IntGenerator g;
    auto set = g.GenerateScenarios(3, 12);
    for (int s = 0; s < 3; ++s) {
        RandomStreamClass stream(static_cast<std::uint64_t>(124 + s));
        double x[3];
        for (int j = 0; j < 3; ++j) {
            const double z = stream.Normal();
            const double mean = g.parameters->GetValue(Factor("RW mean", j));
            const double a = 1.0 - std::exp(-g.parameters->GetValue(Factor("RW rev", j)) / 12.0);
            const double vol = g.parameters->GetValue(Factor("RW vol", j)) / std::sqrt(12.0);
            x[j] = g.startState[j] + (mean - g.startState[j]) * a + vol * std::sqrt(g.startState[j] / mean) * z;
        }
        YieldCurveClass model0;
        model0.SetSpotRates(g.CurveFromState(g.startState).data());
        for (int i = 0; i < 10; ++i) {
            const double misfit = g.stateVariables->At(i)->value - model0.GetParYield(i);
            EXPECT_NEAR(set->scenarios[s]->rate[i][1], TextbookRate(*g.parameters, x, MaturityYears[i]) + misfit * 23.0 / 24.0,
                        1e-11);
        }
    }
}

TEST(CIR3Model, RunsAreRepeatableAndAShortRunIsTheStartOfALongerOne)
{
    CIR3_ShortRate_IntGenerator g;
    auto a = g.GenerateScenarios(4, 24);
    auto b = g.GenerateScenarios(4, 24);
    auto longer = g.GenerateScenarios(7, 24);
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < 10; ++i)
            for (int t = 0; t <= 24; ++t) {
                EXPECT_EQ(a->scenarios[s]->rate[i][t], b->scenarios[s]->rate[i][t]);
                EXPECT_EQ(a->scenarios[s]->rate[i][t], longer->scenarios[s]->rate[i][t]);
            }
    EXPECT_NE(a->scenarios[0]->rate[5][24], a->scenarios[1]->rate[5][24]);
}

TEST(CIR3Model, NoPeriodsGivesTheStartingMonthOnly)
{
    CIR3_ShortRate_IntGenerator g;
    auto set = g.GenerateScenarios(1, 0);
    ASSERT_EQ(set->scenarios.size(), 1u);
    EXPECT_EQ(set->scenarios[0]->numPoints, 1);
    // After conversion to bond yields the two short maturities, whose bond yields are the spot rates
    // themselves, reproduce the starting curve; the misfit is a difference of bond yields.
    set->ConvertSpotToParYields();
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(set->scenarios[0]->rate[i][0], g.stateVariables->At(i)->value, 1e-15);
}

// A factor stepped below zero must not poison the months after it: the square root is truncated at zero,
// the month's curve is all zeros, and the factor recovers through its reversion.
TEST(CIR3Model, AFactorSteppedBelowZeroGivesZeroCurvesNotNumbersThatAreNot)
{
    CIR3_ShortRate_IntGenerator g;
    g.parameters->SetValue("RW vol 1", 1.0);
    g.parameters->SetValue("RW vol 2", 1.0);
    g.parameters->SetValue("RW mean 1", 0.001);
    auto set = g.GenerateScenarios(10, 120);
    int zeroMonths = 0;
    for (const auto& s : set->scenarios)
        for (int t = 24; t <= 120; ++t) {
            bool allZero = true;
            for (int i = 0; i < 10; ++i) {
                ASSERT_TRUE(std::isfinite(s->rate[i][t])) << "month " << t;
                allZero = allZero && s->rate[i][t] == 0.0;
            }
            zeroMonths += allZero;
        }
    EXPECT_GT(zeroMonths, 0);
    set->ConvertSpotToParYields();
    for (const auto& s : set->scenarios)
        for (int i = 0; i < 10; ++i)
            for (int t = 0; t <= 120; ++t) ASSERT_TRUE(std::isfinite(s->rate[i][t]));
}

TEST(CIR3Model, ProgressFollowsTheScenariosAndEndsAtZero)
{
    CIR3_ShortRate_IntGenerator g;
    RecordingProgressBar bar;
    g.scenarioProgress = &bar;
    auto set = g.GenerateScenarios(120, 12);
    EXPECT_EQ(bar.max, 120);
    EXPECT_EQ(bar.positions, (std::vector<int>{0, 50, 100, 0}));
}

// The fast generation against the straightforward sequential order, bit for bit.
#include "data/ScenarioSet.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/StateVariableFitter.h"
#include "models/funds/VM20EquityGenerator.h"
#include "models/funds/VM20FixedFundGenerator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// A grid of curves that bend with the state, with steps that are not binary fractions; the model's own
// paths leave it at times, so clamping is exercised too.
std::unique_ptr<StateVariableFitterClass> CurvedGrid()
{
    const double min[3] = {-0.05, -0.01, 0.0}, max[3] = {0.25, 0.21, 2.0}, step[3] = {0.03, 0.055, 0.5};
    return GridOfCurves(min, max, step, [](const double x[3], double spot[10]) {
        for (int k = 0; k < 10; ++k)
            spot[k] = 0.01 + 0.7 * x[0] * std::exp(-k / 4.0) + 0.3 * x[1] * (1 - std::exp(-k / 3.0)) +
                      0.002 * x[2] * std::sin(k);
    });
}

bool SameBits(const double* a, const double* b, int n) { return std::memcmp(a, b, sizeof(double) * n) == 0; }

// Everything a run leaves in its set and in its generator.
void ExpectSameRun(const ScenarioSetClass& a, const DMR_ShortRate_IntGenerator& ga, const ScenarioSetClass& b,
                   const DMR_ShortRate_IntGenerator& gb)
{
    ASSERT_EQ(a.numScenarios, b.numScenarios);
    ASSERT_EQ(a.fundNames, b.fundNames);
    const int points = a.numPeriods + 1;
    for (int s = 0; s < a.numScenarios; ++s) {
        EXPECT_EQ(a.scenarios[s]->spotRates, b.scenarios[s]->spotRates);
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(SameBits(a.scenarios[s]->rate[i], b.scenarios[s]->rate[i], points)) << s << " rate " << i;
        for (const auto& [fund, scenarios] : a.fundScenarios) {
            const FundScenarioClass& x = *scenarios[s];
            const FundScenarioClass& y = *b.fundScenarios.at(fund)[s];
            ASSERT_TRUE(SameBits(x.periodReturn, y.periodReturn, points)) << fund << " " << s;
            ASSERT_TRUE(SameBits(x.cumulative, y.cumulative, points)) << fund << " " << s;
        }
    }
    EXPECT_EQ(ga.seed, gb.seed);
    EXPECT_TRUE(SameBits(ga.startState, gb.startState, 3));
    const double endA[3] = {ga.r, ga.m, ga.v}, endB[3] = {gb.r, gb.m, gb.v};
    EXPECT_TRUE(SameBits(endA, endB, 3));
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(static_cast<VM20EquityGeneratorClass*>(ga.fundGenerators[j])->currentVol,
                  static_cast<VM20EquityGeneratorClass*>(gb.fundGenerators[j])->currentVol);
    for (int j = 4; j < 10; ++j)
        EXPECT_EQ(static_cast<VM20FixedFundGeneratorClass*>(ga.fundGenerators[j])->spreadState,
                  static_cast<VM20FixedFundGeneratorClass*>(gb.fundGenerators[j])->spreadState);
}

} // namespace

TEST(DMRStraightforward, FastGenerationIsBitIdenticalOnOneAndEightThreads)
{
    auto grid = CurvedGrid();
    // Starting rates away from every node, so the misfit is not zero; odd months leave a normal pending at
    // each equity reseed; more scenarios than one block of eight threads.
    const double start[10] = {0.031, 0.032, 0.034, 0.037, 0.04, 0.044, 0.047, 0.05, 0.053, 0.054};
    for (int months : {37, 30}) {
        DMR_ShortRate_IntGenerator reference, one, eight;
        for (DMR_ShortRate_IntGenerator* g : {&reference, &one, &eight}) {
            g->curveDatabase = grid.get();
            for (int i = 0; i < 10; ++i) g->stateVariables->SetValue(DMR_ShortRate_IntGenerator::kStartingRateNames[i], start[i]);
        }
        one.generationThreads = 1;
        eight.generationThreads = 8;
        const int scenarios = months == 37 ? 230 : 20;
        auto expected = reference.GenerateScenariosStraightforward(scenarios, months);
        auto fromOne = one.GenerateScenarios(scenarios, months);
        auto fromEight = eight.GenerateScenarios(scenarios, months);
        ExpectSameRun(*expected, reference, *fromOne, one);
        ExpectSameRun(*expected, reference, *fromEight, eight);
    }
}

TEST(DMRStraightforward, FastBondFundMonthsEqualWholeMonths)
{
    // A run of months that carries each month's end into the next gives NextReturn's digits.
    YieldCurveClass a, b, c;
    const double s0[10] = {0.02, 0.021, 0.023, 0.026, 0.028, 0.031, 0.033, 0.035, 0.037, 0.038};
    double s1[10], s2[10];
    for (int k = 0; k < 10; ++k) {
        s1[k] = s0[k] + 0.001 * k;
        s2[k] = s0[k] - 0.0007 * k;
    }
    a.SetSpotRates(s0);
    b.SetSpotRates(s1);
    c.SetSpotRates(s2);
    LongCorpBondGeneratorClass whole, carried;
    const double first = whole.NextReturn(a, b, 0.7);
    const double second = whole.NextReturn(b, c, -1.3);
    VM20FixedFundGeneratorClass::YieldAndDuration start = carried.MonthStart(a);
    EXPECT_EQ(carried.NextReturnFrom(start, b, 0.7), first);
    EXPECT_EQ(carried.NextReturnFrom(start, c, -1.3), second);
    EXPECT_EQ(carried.spreadState, whole.spreadState);
}

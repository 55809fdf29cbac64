/*
 * Checks the one-factor short-rate generators, Cox Ingersoll Ross and Black Karasinski, and the
 * file reader's defaults. GenerateScenarios(count, months) fills a scenario set from the parameter
 * and state lists and advances seed by one for each scenario, so a second run continues where the
 * first stopped. LongRate, TermPremiums and RiskNeutralCurve derive a long rate, yearly premiums
 * and a curve from the same lists.
 */
#include "models/onefactor/BKIntGenerator.h"
#include "models/onefactor/CIRIntGenerator.h"
#include "models/ReadFileGenerator.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The default mean reversion point; because the default short rate is also 0.04, the run starts at
// the target.
const double Theta = 0.04;
// 1 - exp(-0.06 / 12) = 0.0049875208 for the default strength of 0.06.
const double A = 1.0 - std::exp(-0.06 / 12.0); // the default monthly reversion

// ReadFileGenerator generates nothing of its own; a test needs a concrete class to look at it.
class ConcreteReadFileGenerator : public ReadFileGenerator {
public:
    std::unique_ptr<ScenarioSetClass> GenerateScenarios(int, int) override { return nullptr; }
};

// Compares every rate slot at every point of count scenarios, taking the point count from a's
// scenarios; ASSERT stops at the first difference.
void ExpectSameRates(const ScenarioSetClass& a, int firstA, const ScenarioSetClass& b, int firstB, int count)
{
    for (int s = 0; s < count; ++s)
        for (int i = 0; i < IntScenarioClass::numRates; ++i)
            for (int t = 0; t < a.scenarios[firstA + s]->numPoints; ++t)
                ASSERT_EQ(a.scenarios[firstA + s]->rate[i][t], b.scenarios[firstB + s]->rate[i][t])
                    << "scenario " << s << " rate " << i << " point " << t;
}

template <class Generator>
void ExpectOneFactorSetUp(const Generator& g, const std::string& name)
{
    EXPECT_EQ(g.name, name);
    EXPECT_EQ(g.parameters->name, name);
    EXPECT_EQ(g.seed, 123);
    ASSERT_EQ(g.parameters->Count(), 3);
    const char* names[3] = {"Mean reversion point", "Volatility", "Mean reversion strength"};
    // Rows of value, minimum and maximum for each parameter, in list order.
    const double values[3][3] = {{0.04, 0.0001, 0.25}, {0.007, 0.0001, 0.1}, {0.06, 0.0, 1.0}};
    for (int i = 0; i < 3; ++i) {
        const ParameterClass* p = g.parameters->At(i);
        EXPECT_EQ(p->name, names[i]);
        EXPECT_EQ(p->value, values[i][0]);
        EXPECT_EQ(p->min, values[i][1]);
        EXPECT_EQ(p->max, values[i][2]);
    }
    ASSERT_EQ(g.stateVariables->Count(), 1);
    EXPECT_EQ(g.stateVariables->At(0)->name, "Short term rate");
    EXPECT_EQ(g.stateVariables->At(0)->value, 0.04);
}

} // namespace

TEST(OneFactorRateGenerators, ConstructionGivesNamesListsAndSeed)
{
    ExpectOneFactorSetUp(CIRIntGenerator(), "Cox Ingersoll Ross interest scenario generator");
    ExpectOneFactorSetUp(BKIntGenerator(), "Black Karasinski interest scenario generator");
    EXPECT_FALSE(CIRIntGenerator().UsesStandardMaturities());

    ConcreteReadFileGenerator reader;
    EXPECT_EQ(reader.name, "File reader scenario generator");
    EXPECT_EQ(reader.parameters->name, "Unnamed generator");
    EXPECT_EQ(reader.parameters->Count(), 0);
    EXPECT_EQ(reader.stateVariables->Count(), 0);
    // The reader starts at seed 0, unlike the rate generators' 123, and has empty lists.
    EXPECT_EQ(reader.seed, 0);
}

TEST(OneFactorRateGenerators, WorkedValuesWithTheDefaults)
{
    CIRIntGenerator cir;
    BKIntGenerator bk;
    EXPECT_NEAR(A, 0.0049875208, 5e-11);
    EXPECT_NEAR(cir.LongRate(0.04), 0.04, 1e-15); // the expected path stays at theta
    EXPECT_NEAR(cir.LongRate(0.02), 0.0283746, 5e-8);
    EXPECT_NEAR(bk.LongRate(0.02), 0.0269859, 5e-8);

    // Term premiums run from year 0 to year 30, so there are 31 values, and year 0 carries none.
    const std::vector<double> tp = cir.TermPremiums();
    ASSERT_EQ(tp.size(), 31u);
    EXPECT_EQ(tp[0], 0.0);
    EXPECT_NEAR(tp[1], 0.0019025, 5e-8);
    EXPECT_NEAR(tp[10], 0.0116978, 5e-8);
    EXPECT_NEAR(tp[30], 0.0136784, 5e-8);
    const std::vector<double> bkTp = bk.TermPremiums(); // r0 = theta: the same f as the CIR model
    for (int n = 0; n <= 30; ++n) EXPECT_NEAR(bkTp[n], tp[n], 1e-17) << n;

    // The curve starts at the short rate of 0.04 and rises to 0.0574934 at year 30.
    const std::vector<double> c = cir.RiskNeutralCurve();
    ASSERT_EQ(c.size(), 31u);
    EXPECT_EQ(c[0], 0.04);
    EXPECT_NEAR(c[1], 0.0418744, 5e-8);
    EXPECT_NEAR(c[10], 0.0492654, 5e-8);
    EXPECT_NEAR(c[30], 0.0574934, 5e-8);
}

TEST(OneFactorRateGenerators, FirstMonthShowsTheMonthlyVolatility)
{
    const double z = ReseededNormalDraws(1, 1, 124)[0][0]; // scenario 0 of a first run uses seed 124
    CIRIntGenerator cir;
    auto cirSet = cir.GenerateScenarios(1, 1);
    const double* R = cirSet->scenarios[0]->GetSeries("1yr rate");
    // r0 = theta: no pull, only the shock sigma_m * sqrt(r0) * z.
    EXPECT_NEAR((R[1] - Theta) / (std::sqrt(Theta) * z), 0.0101036, 5e-8);

    BKIntGenerator bk;
    auto bkSet = bk.GenerateScenarios(1, 1);
    const double* B = bkSet->scenarios[0]->GetSeries("1yr rate");
    // Black Karasinski shocks the log of the rate, so the first month's log change divided by z
    // gives its monthly volatility of 0.0505181, with no pull because the rate starts at theta.
    EXPECT_NEAR((std::log(B[1]) - std::log(Theta)) / z, 0.0505181, 5e-8);
}

TEST(OneFactorRateGenerators, ScenariosCarryTheShortAndLongRateOnly)
{
    CIRIntGenerator cir;
    cir.stateVariables->SetValue("Short term rate", 0.02);
    BKIntGenerator bk;
    bk.parameters->SetValue("Volatility", 0.1);
    for (ScenarioGeneratorClass* g : {static_cast<ScenarioGeneratorClass*>(&cir), static_cast<ScenarioGeneratorClass*>(&bk)}) {
        // Thirteen months give 14 points, the start included.
        auto set = g->GenerateScenarios(4, 13);
        ASSERT_EQ(set->scenarios.size(), 4u);
        EXPECT_TRUE(set->fundNames.empty());
        for (const auto& sc : set->scenarios) {
            ASSERT_EQ(sc->numPoints, 14);
            EXPECT_FALSE(sc->spotRates);
            const double* R = sc->GetSeries("1yr rate");
            const double* L = sc->GetSeries("20yr rate");
            // Point 0 is the starting short rate itself, and each long rate is exactly LongRate of
            // the short rate at that point.
            EXPECT_EQ(R[0], g->stateVariables->GetValue("Short term rate"));
            for (int t = 0; t < 14; ++t) {
                const double longRate = g == &cir ? cir.LongRate(R[t]) : bk.LongRate(R[t]);
                EXPECT_EQ(L[t], longRate);
                EXPECT_GE(R[t], 0.0);
                // Only slots 2 and 8 are left out of this check; every other rate slot must be 0
                // at every point.
                for (int i : {0, 1, 3, 4, 5, 6, 7, 9}) EXPECT_EQ(sc->rate[i][t], 0.0) << i;
            }
        }
    }
    EXPECT_EQ(cir.GenerateScenarios(0, 12)->scenarios.size(), 0u);
}

TEST(OneFactorRateGenerators, RunsArePrefixesAndASecondRunContinuesTheSeedCount)
{
    // An odd number of months leaves a kept normal value at the end of each scenario.
    CIRIntGenerator longRun;
    auto five = longRun.GenerateScenarios(5, 7);
    // The seed starts at 123 and each of the five scenarios uses the next one, 124 to 128.
    EXPECT_EQ(longRun.seed, 128);
    CIRIntGenerator shortRun;
    auto three = shortRun.GenerateScenarios(3, 7);
    ExpectSameRates(*five, 0, *three, 0, 3);

    // After three scenarios shortRun stands at 126, so this run matches a new generator whose seed
    // is set to 126.
    auto next = shortRun.GenerateScenarios(2, 7); // seeds 127 and 128, a fresh stream
    CIRIntGenerator fromSeed;
    fromSeed.seed = 126;
    auto same = fromSeed.GenerateScenarios(2, 7);
    ExpectSameRates(*next, 0, *same, 0, 2);

    BKIntGenerator bkLong, bkShort;
    auto bkFive = bkLong.GenerateScenarios(5, 3);
    auto bkTwo = bkShort.GenerateScenarios(2, 3);
    ExpectSameRates(*bkFive, 0, *bkTwo, 0, 2);
}

TEST(OneFactorRateGenerators, AFlooredCIRRateComesBackAtTheMonthlyPull)
{
    CIRIntGenerator cir;
    cir.parameters->SetValue("Mean reversion point", 0.0001);
    cir.parameters->SetValue("Volatility", 0.1);
    cir.stateVariables->SetValue("Short term rate", 0.0001);
    // A low target with a high volatility drives many paths to the zero floor.
    auto set = cir.GenerateScenarios(20, 24);
    const double a = A;
    int floors = 0;
    for (const auto& sc : set->scenarios) {
        const double* R = sc->GetSeries("1yr rate");
        for (int t = 0; t < 24; ++t)
            if (R[t] == 0.0) {
                ++floors;
                // At 0 the square-root shock vanishes, so the next rate is just the pull A *
                // 0.0001; t + 1 can reach 24, which the 25 points allow.
                EXPECT_EQ(R[t + 1], a * 0.0001);
            }
    }
    // More than ten floors make sure the case was actually met.
    EXPECT_GT(floors, 10);
}

TEST(OneFactorRateGenerators, NoReversionTakesTheLimits)
{
    for (bool cirModel : {true, false}) {
        CIRIntGenerator cir;
        BKIntGenerator bk;
        ScenarioGeneratorClass& g = cirModel ? static_cast<ScenarioGeneratorClass&>(cir) : bk;
        g.stateVariables->SetValue("Short term rate", 0.03);
        g.parameters->SetValue("Mean reversion strength", 1e-7);
        // A strength of nearly zero gives the limit that the exact zero case must match within a
        // relative 1e-5.
        const std::vector<double> nearly = g.TermPremiums();
        g.parameters->SetValue("Mean reversion strength", 0.0);
        const std::vector<double> none = g.TermPremiums();
        for (int n = 1; n <= 30; ++n) {
            ASSERT_TRUE(std::isfinite(none[n])) << n;
            EXPECT_NEAR(none[n], nearly[n], 1e-5 * std::fabs(none[n])) << n;
        }
        // B = 1: the premium of a shock that never fades.
        const double f = cirModel ? std::sqrt(0.03 / Theta) * 0.007 : 0.007 * 0.03 / Theta;
        EXPECT_NEAR(none[10], 0.3 * (std::pow(1.04 / (1.04 + f), -10) - 1.0), 1e-15);
        auto set = g.GenerateScenarios(2, 12);
        // Slot 8 must stay finite at every point even with no reversion.
        for (int t = 0; t <= 12; ++t) EXPECT_TRUE(std::isfinite(set->scenarios[1]->rate[8][t]));
    }

    CIRIntGenerator cir;
    cir.parameters->SetValue("Mean reversion strength", 1e-7);
    const std::vector<double> nearly = cir.RiskNeutralCurve();
    cir.parameters->SetValue("Mean reversion strength", 0.0);
    const std::vector<double> none = cir.RiskNeutralCurve();
    for (int n = 1; n <= 30; ++n) {
        ASSERT_TRUE(std::isfinite(none[n])) << n;
        EXPECT_NEAR(none[n], nearly[n], 1e-7) << n;
    }
}

TEST(OneFactorRateGenerators, ProgressMovesEveryFiftyScenariosAndEndsAtZero)
{
    RecordingProgressBar bar;
    BKIntGenerator bk;
    bk.scenarioProgress = &bar;
    bk.GenerateScenarios(120, 1);
    EXPECT_EQ(bar.Max(), 120);
    // The bar's maximum is the scenario count; its position starts at 0, moves to 50 and 100, and
    // returns to 0 at the end.
    EXPECT_EQ(bar.positions, (std::vector<int>{0, 50, 100, 0}));
}

/*
 * Tests the shared part of the scenario generator base through BareGenerator, a model that
 * generates nothing: a fresh object's defaults, and how ShowProgress moves a progress bar and
 * pumps pending messages. It also tests how SetParameters adopts a new list and clamps its known
 * values to the old list's bounds. A last test checks a fresh fund generator's defaults.
 */
#include "models/funds/FundReturnGenerator.h"
#include "models/ScenarioGenerator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The base alone cannot generate; a minimal model to look at its part.
class BareGenerator : public ScenarioGeneratorClass {
public:
    // Only makes the class concrete; no test here calls it.
    std::unique_ptr<ScenarioSetClass> GenerateScenarios(int, int) override { return nullptr; }
};

} // namespace

TEST(ScenarioGenerator, FreshBasePart)
{
    BareGenerator g;
    EXPECT_EQ(g.name, "Unnamed generator");
    EXPECT_EQ(g.source, "Program default parameters");
    EXPECT_EQ(g.parameters->name, "Unnamed generator");
    EXPECT_EQ(g.parameters->Count(), 0);
    EXPECT_EQ(g.stateVariables->name, "");
    EXPECT_TRUE(g.funds.empty());
    EXPECT_EQ(g.scenarioProgress, nullptr);
    EXPECT_EQ(g.pathProgress, nullptr);
    EXPECT_EQ(g.statusLabel, nullptr);
    EXPECT_FALSE(g.UsesStandardMaturities());
    EXPECT_EQ(g.TermPremiums(), std::vector<double>(31, 0.0));
    EXPECT_EQ(g.RiskNeutralCurve(), std::vector<double>(31, 0.0));
}

TEST(ScenarioGenerator, ShowProgressMovesTheBarOnMultiplesOfFiftyAndPumps)
{
    int pumped = 0;
    // The lambda captures pumped by reference, so the hook is cleared at the end of the test
    // before pumped goes out of scope.
    SetProcessPendingMessagesHook([&] { ++pumped; });
    BareGenerator g;
    RecordingProgressBar bar;
    bar.position = 7;
    g.scenarioProgress = &bar;
    struct Case {
        int n;
        int position;
        int pumps;
    };
    // Cases run in order on one bar, so counts are cumulative: 49 leaves 7, 50 moves and pumps, 51
    // does neither, and 0 counts as a multiple of 50. A -1 leaves the position at 0 and the pumps
    // at 3.
    const Case cases[] = {{49, 7, 0}, {50, 50, 1}, {51, 50, 1}, {100, 100, 2}, {0, 0, 3}, {-1, 0, 3}};
    for (const Case& c : cases) {
        g.ShowProgress(c.n);
        EXPECT_EQ(bar.position, c.position) << c.n;
        EXPECT_EQ(pumped, c.pumps) << c.n;
    }
    SetProcessPendingMessagesHook(nullptr);
}

TEST(ScenarioGenerator, ShowProgressWithoutBarDoesNothing)
{
    int pumped = 0;
    SetProcessPendingMessagesHook([&] { ++pumped; });
    BareGenerator g;
    // Even multiples of fifty do not pump when no bar is set.
    for (int n : {0, 49, 50, 100}) g.ShowProgress(n);
    EXPECT_EQ(pumped, 0);
    SetProcessPendingMessagesHook(nullptr);
}

TEST(ScenarioGenerator, SetParametersTakesTheListWithItsOwnName)
{
    BareGenerator g;
    g.parameters->Add("old", 1.0, 0.0, 2.0);
    auto list = std::make_unique<ParameterListClass>();
    list->Add("new", 0.5, 0.0, 1.0);
    ParameterListClass* raw = list.get();
    g.SetParameters(std::move(list));
    // The very object passed in becomes the parameter list; it is not copied.
    EXPECT_EQ(g.parameters.get(), raw);
    // The generator's name is not given to the adopted list.
    EXPECT_EQ(g.parameters->name, "");
    EXPECT_EQ(g.parameters->Find("old"), nullptr);
    EXPECT_EQ(g.parameters->GetValue("new"), 0.5);
}

// A ".curves" file carries its own bounds; the values a model computes with stay within the model's own,
// as if typed into the editor (a file with Vol at 2% = 5 used to run with it).
TEST(ScenarioGenerator, SetParametersClampsValuesToTheModelsOwnBounds)
{
    BareGenerator g;
    g.parameters->Add("vol", 0.02, 0.001, 0.2);
    g.parameters->Add("floor", 0.0, -0.05, 0.05);
    g.parameters->Add("inside", 0.5, 0.0, 1.0);
    auto list = std::make_unique<ParameterListClass>();
    list->Add("vol", 5.0, 0.0, 10.0);
    list->Add("floor", -1e300, -1e300, 1e300);
    list->Add("inside", 0.25, 0.0, 0.3);
    list->Add("unknown", 7.0, 0.0, 1.0);
    g.SetParameters(std::move(list));
    // vol 5.0 is clamped to the old maximum 0.2, and floor -1e300 to the old minimum -0.05;
    // inside's 0.25 already lies in the old [0, 1].
    EXPECT_EQ(g.parameters->GetValue("vol"), 0.2);
    EXPECT_EQ(g.parameters->GetValue("floor"), -0.05);
    EXPECT_EQ(g.parameters->GetValue("inside"), 0.25);
    EXPECT_EQ(g.parameters->GetValue("unknown"), 7.0) << "a name the model lacks is left as the file has it";
    EXPECT_EQ(g.parameters->Find("vol")->max, 10.0) << "the file's bounds stay with the list";
}

TEST(FundReturnGenerator, FreshFundNamesItsParameterList)
{
    FundReturnGeneratorClass f("Money market");
    EXPECT_EQ(f.name, "Money market");
    EXPECT_EQ(f.parameters->name, "Money market");
    EXPECT_EQ(f.stateVariables->name, "");
    EXPECT_EQ(f.PeriodReturn(), 0.0);
}

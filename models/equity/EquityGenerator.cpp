/*
 * Builds an equity index generator with a constant normal monthly return. The constructor applies
 * the shared setup and adds the mean and volatility parameters and an index value fixed at 1.0.
 * GenerateScenarios reads both parameters once and gives the frame mean + vol × Normal per month,
 * with no per-scenario reset.
 */
#include "models/equity/EquityGenerator.h"

#include "models/equity/EquityIndexFrame.h"

EquityGenerator::EquityGenerator()
{
    name = "Equity scenario generator with constant Gaussian volatility";
    SetUpEquityIndexModel(*this);
    parameters->Add("Period mean return", 0.006, 0.0001, 0.1);
    parameters->Add("Period volatility", 0.04, 0.0001, 0.15);
    stateVariables->Add("Index value", 1.0, 1.0, 1.0);
}

std::unique_ptr<ScenarioSetClass> EquityGenerator::GenerateScenarios(int numScenarios, int numPeriods)
{
    const double mean = parameters->GetValue("Period mean return");
    const double vol = parameters->GetValue("Period volatility");
    return RunEquityIndexFrame(*this, numScenarios, numPeriods, [] {},
                               [&](RandomStreamClass& stream) { return mean + vol * stream.Normal(); });
}

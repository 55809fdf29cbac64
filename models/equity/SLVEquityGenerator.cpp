/*
 * Generates equity index scenarios whose monthly volatility follows a mean-reverting log process.
 * GenerateScenarios reads and converts the parameters once, then gives RunEquityIndexFrame two
 * lambdas. The reset lambda puts the log-volatility x and the volatility v back to the starting
 * value. The step lambda draws the month's return with v, then moves x and recomputes v for the
 * next month.
 */
#include "models/equity/SLVEquityGenerator.h"

#include "models/equity/EquityIndexFrame.h"

#include <algorithm>
#include <cmath>

SLVEquityGenerator::SLVEquityGenerator()
{
    name = "Equity scenario generator with stochastic volatility";
    SetUpEquityIndexModel(*this);
    parameters->Add("Mean return", 0.006, 0.0001, 0.1);
    parameters->Add("Volatility mean", 0.04, 0.0001, 0.15);
    parameters->Add("Volatility vol", 0.005, 0.0, 0.25);
    parameters->Add("Volatility reversion", 0.35, 0.0, 1.0);
    parameters->Add("Volatility max", 0.08, 0.0001, 0.2);
    parameters->Add("Volatility min", 0.01, 0.0001, 0.1);
    stateVariables->Add("Index value", 1.0, 1.0, 1.0);
    stateVariables->Add("Starting volatility", 0.04, 0.0001, 0.2);
}

std::unique_ptr<ScenarioSetClass> SLVEquityGenerator::GenerateScenarios(int numScenarios, int numPeriods)
{
    const double meanReturn = parameters->GetValue("Mean return");
    const double volMean = parameters->GetValue("Volatility mean");
    const double logVolMean = std::log(volMean);
    const double reversion = parameters->GetValue("Volatility reversion");
    const double logVolMax = std::log(parameters->GetValue("Volatility max"));
    const double logVolMin = std::log(parameters->GetValue("Volatility min"));
    // Negative whenever the mean is below 1, which leaves the distribution of the shock unchanged.
    const double w = parameters->GetValue("Volatility vol") * logVolMean / volMean;
    const double startVol = stateVariables->GetValue("Starting volatility");
    // x is the log-volatility that evolves; v = exp(x) is the volatility the next return uses.
    // Both are captured by the lambdas below.
    double x = 0.0, v = 0.0;
    return RunEquityIndexFrame(
        *this, numScenarios, numPeriods,
        [&] {
            x = std::log(startVol);
            v = startVol;
        },
        [&](RandomStreamClass& stream) {
            const double r = meanReturn + v * stream.Normal();
            // x moves a share reversion of its gap to ln(volMean), takes the shock, then is
            // clamped. For example, with x = ln 0.04, a shock of 0 leaves x unchanged. A large
            // shock is held between ln 0.01 and ln 0.08 with the defaults.
            x = std::max(logVolMin, std::min(logVolMax, x + reversion * (logVolMean - x) + w * stream.Normal()));
            v = std::exp(x);
            return r;
        });
}

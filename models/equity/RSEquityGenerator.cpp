/*
 * Generates equity index scenarios that switch between two regimes of normal monthly returns. The
 * constructor adds the shared index-model setup, six regime parameters and two state variables.
 * GenerateScenarios reads every value once, then gives RunEquityIndexFrame a reset lambda and a
 * monthly-return lambda. Both lambdas share the captured regime, so a switch decided in one month
 * carries into the next.
 */
#include "models/equity/RSEquityGenerator.h"

#include "data/Distributions.h"
#include "models/equity/EquityIndexFrame.h"

RSEquityGenerator::RSEquityGenerator()
{
    name = "Regime-switching equity scenario generator";
    SetUpEquityIndexModel(*this);
    parameters->Add("Mean return 1", 0.0075, -0.1, 0.1);
    parameters->Add("Volatility 1", 0.03, 0.0001, 0.15);
    parameters->Add("Mean return 2", 0.0, -0.1, 0.1);
    parameters->Add("Volatility 2", 0.08, 0.0001, 0.15);
    parameters->Add("Prob. end regime 1", 0.03, 0.0, 1.0);
    parameters->Add("Prob. end regime 2", 0.125, 0.0, 1.0);
    stateVariables->Add("Index value", 1.0, 1.0, 1.0);
    // Any value of 2 or more starts in regime 2, and anything lower starts in regime 1. For
    // example, 1.5 starts in regime 1.
    stateVariables->Add("Starting regime", 1.0, 1.0, 2.0);
}

std::unique_ptr<ScenarioSetClass> RSEquityGenerator::GenerateScenarios(int numScenarios, int numPeriods)
{
    const double mean[2] = {parameters->GetValue("Mean return 1"), parameters->GetValue("Mean return 2")};
    const double vol[2] = {parameters->GetValue("Volatility 1"), parameters->GetValue("Volatility 2")};
    // A standard normal draw lies below NormalInverse(p) with probability p: 0 gives -infinity (never
    // ends), 1 gives +infinity (ends every month).
    const double endBelow[2] = {NormalInverse(parameters->GetValue("Prob. end regime 1")),
                                NormalInverse(parameters->GetValue("Prob. end regime 2"))};
    const double startingRegime = stateVariables->GetValue("Starting regime");
    // Indexes mean, vol and endBelow directly, so it must stay 0 or 1.
    int regime = 0; // 0 for regime 1, 1 for regime 2
    return RunEquityIndexFrame(
        *this, numScenarios, numPeriods, [&] { regime = startingRegime >= 2.0 ? 1 : 0; },
        [&](RandomStreamClass& stream) {
            const double r = mean[regime] + vol[regime] * stream.Normal();
            // The switch is tested after the return is drawn, so the new regime's mean and
            // volatility apply from the following month. Each month takes exactly two draws from
            // the stream, in this order.
            if (stream.Normal() < endBelow[regime]) regime = 1 - regime;
            return r;
        });
}

/*
 * Holds the parameter setup, monthly reversion and term-premium formula shared by the two
 * one-factor rate generators. The setup copies generator.name onto the parameter list, so it must
 * run after the name is assigned.
 */
#include "models/onefactor/OneFactorRates.h"

#include "models/ScenarioGenerator.h"

#include <cmath>

void SetUpOneFactorRateModel(ScenarioGeneratorClass& generator)
{
    generator.parameters->name = generator.name;
    generator.parameters->Add("Mean reversion point", 0.04, 0.0001, 0.25);
    generator.parameters->Add("Volatility", 0.007, 0.0001, 0.1);
    generator.parameters->Add("Mean reversion strength", 0.06, 0.0, 1.0);
    generator.stateVariables->Add("Short term rate", 0.04, 0.0001, 0.25);
    generator.seed = 123;
}

double MonthlyReversion(double annualStrength)
{
    // For example, the default annual strength of 0.06 gives 1 - exp(-0.005) ≈ 0.00499 per month.
    // A strength of 0 gives 0, which OneFactorTermPremiums handles separately.
    return 1.0 - std::exp(-annualStrength / 12.0);
}

std::vector<double> OneFactorTermPremiums(double theta, double a, double f)
{
    std::vector<double> tp(31, 0.0);
    for (int n = 1; n <= 30; ++n) {
        // Without reversion the average of the shocks over n years does not shrink: B tends to 1.
        const double B = a == 0.0 ? 1.0 : (1.0 - std::exp(-12.0 * a * n)) / (12.0 * a * n);
        // The premium is proportional to B, and it is 0 whenever f is 0.
        tp[n] = 0.3 * B * (std::pow((1.0 + theta) / (1.0 + theta + f * B), -n) - 1.0);
    }
    return tp;
}

#pragma once
// What the one-factor Cox-Ingersoll-Ross and Black-Karasinski generators share: their parameters, the
// monthly reversion and the term-premium formula.
#include <vector>

class ScenarioGeneratorClass;

// Names the parameter list after the generator, appends "Mean reversion point", "Volatility" and
// "Mean reversion strength" and the state variable "Short term rate", and sets the seed to 123.
void SetUpOneFactorRateModel(ScenarioGeneratorClass& generator);

// 1 - exp(-k / 12): the share of the gap to the mean closed in a month for an annual strength k.
double MonthlyReversion(double annualStrength);

// The 20-year rate's compounding period count and sqrt(12), as the models write them.
inline constexpr int LongRateMonths = 240;
inline constexpr double SqrtTwelve = 3.4641016151377544;

// TP[0] = 0 and for n = 1 .. 30: 0.3 B (((1 + theta) / (1 + theta + f B))^(-n) - 1), with
// B = (1 - exp(-12 a n)) / (12 a n) for the monthly reversion a, and its limit 1 when a is 0.
std::vector<double> OneFactorTermPremiums(double theta, double monthlyReversion, double f);

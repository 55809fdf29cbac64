/*
 * Implements the Black-Karasinski generator, in which the log short rate reverts monthly to
 * ln(theta). GenerateScenarios fills each scenario's short rate and 20-year series with
 * RunGenerationFrame, taking one normal draw per month. LongRate derives the 20-year rate from a
 * short rate by compounding its shock-free expected path, so it reads the parameters on every
 * call. TermPremiums passes the volatility, rescaled from log terms to rate terms at r0, to the
 * shared formula.
 */
#include "models/onefactor/BKIntGenerator.h"

#include "models/GenerationFrame.h"
#include "models/onefactor/OneFactorRates.h"

#include <cmath>

BKIntGenerator::BKIntGenerator()
{
    name = "Black Karasinski interest scenario generator";
    SetUpOneFactorRateModel(*this);
}

double BKIntGenerator::LongRate(double r) const
{
    const double logTheta = std::log(parameters->GetValue("Mean reversion point"));
    const double a = MonthlyReversion(parameters->GetValue("Mean reversion strength"));
    double x = std::log(r);
    double product = 1.0;
    for (int i = 0; i < LongRateMonths; ++i) {
        // There is no shock here, so x only closes a share a of its gap to logTheta each month.
        x = x + a * (logTheta - x);
        product = product * (1.0 + std::exp(x));
    }
    // This is the geometric mean of the 240 monthly factors. It is itself a monthly rate, used as
    // the 20-year rate.
    return std::pow(product, 1.0 / LongRateMonths) - 1.0;
}

std::unique_ptr<ScenarioSetClass> BKIntGenerator::GenerateScenarios(int numScenarios, int numPeriods)
{
    const double theta = parameters->GetValue("Mean reversion point");
    const double logTheta = std::log(theta);
    const double sigma = parameters->GetValue("Volatility");
    const double a = MonthlyReversion(parameters->GetValue("Mean reversion strength"));
    const double r0 = stateVariables->GetValue("Short term rate");
    // sigma is read as a rate volatility at theta. Dividing by theta makes it a log volatility,
    // and dividing by sqrt(12) makes it monthly. For example, 0.007/(0.04 × 3.4641) ≈ 0.0505.
    const double sigmaMonthly = sigma / (theta * SqrtTwelve);
    // The expected path has no scenario of its own in a set, so it is not produced.
    return RunGenerationFrame(*this, numScenarios, numPeriods, {},
                              [&](ScenarioSetClass& set, int s, RandomStreamClass& stream) {
                                  IntScenarioClass& scenario = *set.scenarios[s];
                                  double* R = scenario.GetSeries("1yr rate");
                                  double* L = scenario.GetSeries("20yr rate");
                                  R[0] = r0;
                                  L[0] = LongRate(r0);
                                  // The logarithm needs r0 > 0, which the 0.0001 lower bound of
                                  // "Short term rate" keeps. The path then stays positive because
                                  // R[t] = exp(x).
                                  double x = std::log(R[0]);
                                  for (int t = 1; t <= numPeriods; ++t) {
                                      const double z = stream.Normal();
                                      x = x + a * (logTheta - x) + sigmaMonthly * z;
                                      R[t] = std::exp(x);
                                      L[t] = LongRate(R[t]);
                                  }
                              });
}

std::vector<double> BKIntGenerator::TermPremiums()
{
    const double theta = parameters->GetValue("Mean reversion point");
    const double sigma = parameters->GetValue("Volatility");
    const double a = MonthlyReversion(parameters->GetValue("Mean reversion strength"));
    const double r0 = stateVariables->GetValue("Short term rate");
    // The volatility is moved from log terms to rate terms at r0: sigma × r0/theta. It equals
    // sigma when r0 = theta.
    return OneFactorTermPremiums(theta, a, sigma * r0 / theta);
}

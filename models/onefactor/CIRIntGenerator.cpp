/*
 * Implements the Cox-Ingersoll-Ross generator, in which the short rate reverts monthly to theta
 * with a shock scaled by the square root of the rate. GenerateScenarios fills each scenario's
 * short rate and 20-year series, taking one normal draw per month. LongRate compounds the
 * shock-free expected path over 240 months, and it reads the parameters on every call.
 * TermPremiums passes the volatility, rescaled to r0, to the shared formula. RiskNeutralCurve
 * builds bond prices from the closed CIR form with the annual strength, not the monthly one. It
 * shifts the mean up by 0.3 sigma over kappa, and gives annual yields for 1 to 30 years.
 */
#include "models/onefactor/CIRIntGenerator.h"

#include "models/GenerationFrame.h"
#include "models/onefactor/OneFactorRates.h"

#include <algorithm>
#include <cmath>

CIRIntGenerator::CIRIntGenerator()
{
    name = "Cox Ingersoll Ross interest scenario generator";
    SetUpOneFactorRateModel(*this);
}

double CIRIntGenerator::LongRate(double r) const
{
    const double theta = parameters->GetValue("Mean reversion point");
    const double a = MonthlyReversion(parameters->GetValue("Mean reversion strength"));
    double x = r;
    double product = 1.0;
    for (int i = 0; i < LongRateMonths; ++i) {
        x = x + a * (theta - x);
        // Each factor is 1 plus a monthly rate, and the path has no floor because it never passes
        // theta.
        product = product * (1.0 + x);
    }
    return std::pow(product, 1.0 / LongRateMonths) - 1.0;
}

std::unique_ptr<ScenarioSetClass> CIRIntGenerator::GenerateScenarios(int numScenarios, int numPeriods)
{
    const double theta = parameters->GetValue("Mean reversion point");
    const double sigma = parameters->GetValue("Volatility");
    const double a = MonthlyReversion(parameters->GetValue("Mean reversion strength"));
    const double r0 = stateVariables->GetValue("Short term rate");
    // sigma is read as a rate volatility at theta, so it is divided by sqrt(theta) for the
    // square-root form and by sqrt(12) to make it monthly. For example, 0.007/(0.2 × 3.4641) ≈
    // 0.0101.
    const double sigmaMonthly = sigma / (std::sqrt(theta) * SqrtTwelve);
    // The expected path has no scenario of its own in a set, so it is not produced.
    return RunGenerationFrame(*this, numScenarios, numPeriods, {},
                              [&](ScenarioSetClass& set, int s, RandomStreamClass& stream) {
                                  IntScenarioClass& scenario = *set.scenarios[s];
                                  double* R = scenario.GetSeries("1yr rate");
                                  double* L = scenario.GetSeries("20yr rate");
                                  R[0] = r0;
                                  L[0] = LongRate(r0);
                                  for (int t = 0; t < numPeriods; ++t) {
                                      const double z = stream.Normal();
                                      // The floor at 0 also keeps sqrt(R[t]) defined in the next
                                      // month. A rate at 0 then moves only by a × theta.
                                      R[t + 1] = std::max(0.0, R[t] + a * (theta - R[t]) +
                                                                   sigmaMonthly * std::sqrt(R[t]) * z);
                                      L[t + 1] = LongRate(R[t + 1]);
                                  }
                              });
}

std::vector<double> CIRIntGenerator::TermPremiums()
{
    const double theta = parameters->GetValue("Mean reversion point");
    const double sigma = parameters->GetValue("Volatility");
    const double a = MonthlyReversion(parameters->GetValue("Mean reversion strength"));
    const double r0 = stateVariables->GetValue("Short term rate");
    // The volatility at r0 in rate terms is sigma × sqrt(r0/theta), which equals sigma when r0 =
    // theta.
    return OneFactorTermPremiums(theta, a, std::sqrt(r0 / theta) * sigma);
}

std::vector<double> CIRIntGenerator::RiskNeutralCurve()
{
    const double theta = parameters->GetValue("Mean reversion point");
    const double sigma = parameters->GetValue("Volatility");
    const double kappa = parameters->GetValue("Mean reversion strength");
    const double r0 = stateVariables->GetValue("Short term rate");
    std::vector<double> curve(31, 0.0);
    curve[0] = r0;
    // The volatility is rescaled to the square-root form at r0, not at theta, which
    // GenerateScenarios uses.
    const double s = sigma / std::sqrt(r0);
    const double gamma = std::sqrt(kappa * kappa + 2.0 * s * s);
    // The risk-adjusted mean theta + 0.3 sigma / kappa grows without bound as kappa goes to 0, but
    // kappa times it tends to 0.3 sigma, which is all the formula uses.
    const double kappaThetaStar = kappa == 0.0 ? 0.3 * sigma : kappa * (theta + 0.3 * sigma / kappa);
    const double exponent = 2.0 * kappaThetaStar / (s * s);
    for (int n = 1; n <= 30; ++n) {
        const double e = std::exp(gamma * n);
        const double D = (e - 1.0) * (kappa + gamma) + 2.0 * gamma;
        // A and B form the closed CIR bond price P = A exp(-B r0) for a maturity of n years.
        const double A = std::pow(2.0 * gamma * std::exp((kappa + gamma) * n / 2.0) / D, exponent);
        const double B = 2.0 * (e - 1.0) / D;
        const double P = A * std::exp(-B * r0);
        // The annual-effective yield is P^(-1/n) - 1. For example, P = 0.9 at n = 1 gives about
        // 0.111.
        curve[n] = std::pow(P, -1.0 / n) - 1.0;
    }
    return curve;
}

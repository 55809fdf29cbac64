#pragma once
// What the DMR scenario generation and its straightforward reference share: the fixed coefficients of the
// fund shocks, fresh fund generators in model order, and the text of a run that stops.
#include "models/funds/VM20EquityGenerator.h"
#include "models/funds/VM20FixedFundGenerator.h"

#include <array>
#include <memory>
#include <string>

namespace dmr_generation {

constexpr int kEquity = 4;
constexpr int kFixed = 6;
// Months over which the starting curve's misfit fades out.
constexpr int kFadeMonths = 24;
constexpr double kClaytonTheta = 1.6;
// Ties of the volatility shocks (rows 0-3) and of the bond funds' spread shock (row 4) to the equity
// return scores; row 4 is tied to the first equity fund's score.
constexpr double kTie[5] = {-0.2488, -0.1572, -0.2756, -0.2843, -0.6};

inline std::array<std::unique_ptr<VM20EquityGeneratorClass>, kEquity> FreshEquityFunds()
{
    return {std::make_unique<DiversifiedGeneratorClass>(), std::make_unique<InternationalGeneratorClass>(),
            std::make_unique<IntermediateRiskGeneratorClass>(), std::make_unique<AggressiveGeneratorClass>()};
}

inline std::array<std::unique_ptr<VM20FixedFundGeneratorClass>, kFixed> FreshFixedFunds()
{
    return {std::make_unique<MoneyMarketGeneratorClass>(),  std::make_unique<IntermediateGovtGeneratorClass>(),
            std::make_unique<LongCorpBondGeneratorClass>(), std::make_unique<HighYieldBondGeneratorClass>(),
            std::make_unique<MidCorpBondGeneratorClass>(),  std::make_unique<ShortCorpBondGeneratorClass>()};
}

// scenario counted from 0, month from 1.
inline std::string StateFailure(int scenario, int month)
{
    return "Scenario generation stopped: the interest-rate model's state is no longer a number in scenario " +
           std::to_string(scenario + 1) + ", month " + std::to_string(month) +
           ". The parameters stored with the yield curve database cannot generate scenarios.";
}

inline std::string RateFailure(int scenario, int month)
{
    return "Scenario generation stopped: the yield curve database gives a rate that is not a number in scenario " +
           std::to_string(scenario + 1) + ", month " + std::to_string(month) + ".";
}

} // namespace dmr_generation

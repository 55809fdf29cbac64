#pragma once
// What a DMR generation run (the fast one or the straightforward reference) hands back for its model to
// take over: the run's fresh funds as the run left them, the fitted starting state, the seed counter, the
// state of the last scenario handed over, the set it filled and the failure that stopped it. It starts as
// the model's own values, so a run that stops early hands back exactly what it had changed by then.
#include "data/ScenarioSet.h"
#include "models/dmr/DMRGenerationParts.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

struct DMRGenerationResult {
    // Empty until the run has made them: the model then keeps its own.
    std::vector<std::unique_ptr<FundReturnGeneratorClass>> funds;
    // The j-th equity fund and the j-th fixed-income fund of funds (model order: the equity funds first).
    VM20EquityGeneratorClass& EquityFund(int j) const
    {
        return static_cast<VM20EquityGeneratorClass&>(*funds[static_cast<std::size_t>(j)]);
    }
    VM20FixedFundGeneratorClass& FixedFund(int j) const
    {
        return static_cast<VM20FixedFundGeneratorClass&>(*funds[static_cast<std::size_t>(dmr_generation::kEquity + j)]);
    }
    double startState[3] = {0.0, 0.0, 0.0};
    std::int32_t seed = 0;
    // r, m, v.
    double state[3] = {0.0, 0.0, 0.0};
    // Only when the run fills a set of its own.
    std::unique_ptr<ScenarioSetClass> set;
    // What stopped the run; null when it ran to its end.
    std::exception_ptr failure;
};

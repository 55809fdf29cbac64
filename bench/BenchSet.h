#pragma once
// A set of rates and returns of realistic widths (a few negative), for the benchmarks of the set files.
#include "data/ParallelFor.h"
#include "data/ScenarioSet.h"

inline void FillBenchSet(ScenarioSetClass& set, int threads)
{
    const int months = set.numPeriods;
    ParallelFor(0, set.numScenarios, threads, [&](int s) {
        for (int i = 0; i < 10; ++i)
            for (int t = 0; t <= months; ++t) set.scenarios[s]->rate[i][t] = 0.001 * ((s * 7 + i * 13 + t * 31) % 97) - 0.004;
        for (const std::string& fund : set.fundNames)
            for (int t = 1; t <= months; ++t)
                set.fundScenarios.at(fund)[s]->periodReturn[t] = 0.0005 * ((s * 5 + t * 11) % 41) - 0.009;
    });
}

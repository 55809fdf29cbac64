/*
 * Derives what the statistics pages share from the set, the history and the chosen maturity: the
 * horizon month, title notes, series names, historical curves and per-scenario rates.
 */
#include "ui/intstats/IntStatsInput.h"

#include "data/HistoricalCurves.h"
#include "data/ScenarioSet.h"

#include <algorithm>

int IntStatsInput::HorizonMonth() const { return std::min(set.numPeriods, 600); }

QString IntStatsInput::HorizonNote() const
{
    const int m = HorizonMonth();
    if (m == 600) return QString();
    return QString(" at month %1, the set's last").arg(m);
}

std::string IntStatsInput::MaturitySeries() const { return ScenarioSetClass::maturityLabels[maturity] + " rate"; }

QString IntStatsInput::MaturityLabel() const { return QString::fromStdString(ScenarioSetClass::maturityLabels[maturity]); }

std::vector<const YieldCurveClass*> IntStatsInput::HistoricalMonthCurves() const
{
    std::vector<const YieldCurveClass*> curves;
    const int last = history.LastDate();
    for (int key = history.FirstDate(); key < last; ++key) {
        // Keys read as year and month: 201913 becomes 202001 before the lookup, so the walk steps
        // from December into the next January.
        if (key % 100 == 13) key += 88;
        if (const YieldCurveClass* curve = history.GetCurve(key)) curves.push_back(curve);
    }
    return curves;
}

std::vector<double> IntStatsInput::ParYieldsAt(int t) const
{
    std::vector<double> values(static_cast<std::size_t>(set.numScenarios));
    for (int s = 0; s < set.numScenarios; ++s) values[s] = set.scenarios[s]->ParYieldAtNode(t, maturity);
    return values;
}

#pragma once
// What the interest-rate statistics window gives each of its pages when the page is built: the set, the
// history, the chosen maturity, whether history is shown, and the threads the long pages may use.
#include <QString>

#include <string>
#include <vector>

class HistoricalCurvesClass;
class ScenarioSetClass;
class YieldCurveClass;

struct IntStatsInput {
    const ScenarioSetClass& set;
    const HistoricalCurvesClass& history;
    // The maturity's index into ScenarioSetClass::maturityLabels.
    int maturity;
    bool showHistorical;
    // Threads of the builders that spread their scenarios (<= 0: one per hardware thread); every count
    // shows the same.
    int buildThreads;

    // The month the end-of-set pages look at: 600 (50 years), or the set's last month when it is shorter.
    int HorizonMonth() const;
    // "" at month 600; otherwise what a title adds to say which month it shows, short enough for the title
    // to fit its chart.
    QString HorizonNote() const;
    // The maturity's series name ("10yr rate") and label ("10yr").
    std::string MaturitySeries() const;
    QString MaturityLabel() const;
    // The curves of the historical months the history loops visit: from the first month while the key is
    // below the last, stepping by one month (a month part of 13 moves to January after the test, so the
    // last month takes part only when it is a January); months the history lacks are skipped.
    std::vector<const YieldCurveClass*> HistoricalMonthCurves() const;
    // Value of the maturity at month t of every scenario, in scenario order: the curve's bond rate at the
    // maturity, read from the stored rates at its node (the bits the curve itself gives there).
    std::vector<double> ParYieldsAt(int t) const;
};

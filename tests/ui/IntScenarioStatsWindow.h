#pragma once
// A interest-rate statistics window on a hand-built scenario set, for the window's tests: the working
// folder is a fresh temporary folder (so the history starts empty) and the history can be replaced.
#include "support/TestSupport.h"
#include "data/HistoricalCurves.h"
#include "data/ScenarioSet.h"
#include "ui/FormIntScenarioStats.h"
#include "ui/widgets/StringGrid.h"

#include <QPointF>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QXYSeries;

// A set of n scenarios of months months whose rate i at month t is rate(s, i, t).
std::unique_ptr<ScenarioSetClass> MakeSet(int n, int months, const std::function<double(int s, int i, int t)>& rate);
// Every rate of every scenario and month is value.
std::unique_ptr<ScenarioSetClass> FlatSet(int n, int months, double value);

YieldCurveClass ParCurve(const std::array<double, 10>& par);
YieldCurveClass FlatCurve(double par);
// count consecutive month keys from first (YYYYMM).
std::vector<int> ConsecutiveMonths(int first, int count);

// A fresh temporary folder as the working folder for its lifetime; the control panel's folder afterwards,
// as the other window tests expect.
class PrivateWorkingFolder {
public:
    PrivateWorkingFolder();
    ~PrivateWorkingFolder();
    const std::string& Path() const { return folder.Path(); }
    std::string File(const std::string& name) const { return folder.File(name); }

private:
    TempFolder folder;
    std::optional<ScopedWorkingFolder> scope;
};

class StatsWindow {
public:
    explicit StatsWindow(std::unique_ptr<ScenarioSetClass> set);
    ~StatsWindow();
    TIntScenarioStatsForm& operator*() { return *form; }
    TIntScenarioStatsForm* operator->() { return form.get(); }
    const std::string& Folder() const { return working.Path(); }

    // Replaces the history by these months' curves.
    void SetHistory(const std::vector<int>& months, const std::function<YieldCurveClass(int k)>& curve);
    // Shows page k and builds it (again when it is already on show).
    void ShowPage(int k);
    void SelectMaturity(int i);

private:
    PrivateWorkingFolder working;
    std::unique_ptr<TIntScenarioStatsForm> form;
};

std::vector<QPointF> PointsOf(const QXYSeries* series);
// Column col of rows first .. last of the grid.
std::vector<QString> Column(const TStringGrid* grid, int col, int first, int last);

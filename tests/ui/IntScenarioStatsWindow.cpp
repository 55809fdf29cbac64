/*
 * Helpers for statistics-window tests. They build scenario sets whose rates come from a function
 * of scenario, maturity and month, and they build par yield curves and runs of month keys.
 * StatsWindow owns a TIntScenarioStatsForm and lets a test load historical curves, switch pages,
 * pick a maturity and read chart points or grid cells. PrivateWorkingFolder switches to a
 * temporary working folder for its lifetime.
 */
#include "IntScenarioStatsWindow.h"

#include "ui/FormMain.h"
#include "ui/widgets/RadioGroup.h"

#include <QTabWidget>
#include <QXYSeries>

std::unique_ptr<ScenarioSetClass> MakeSet(int n, int months, const std::function<double(int s, int i, int t)>& rate)
{
    auto set = std::make_unique<ScenarioSetClass>(n, months);
    set->name = "Hand made";
    // Ten maturities per scenario, and months is inclusive: each maturity gets months + 1 values,
    // from month 0.
    for (int s = 0; s < n; ++s)
        for (int i = 0; i < 10; ++i)
            for (int t = 0; t <= months; ++t) set->scenarios[s]->rate[i][t] = rate(s, i, t);
    return set;
}

std::unique_ptr<ScenarioSetClass> FlatSet(int n, int months, double value)
{
    return MakeSet(n, months, [value](int, int, int) { return value; });
}

YieldCurveClass ParCurve(const std::array<double, 10>& par)
{
    YieldCurveClass curve;
    curve.SetParYields(par.data());
    return curve;
}

YieldCurveClass FlatCurve(double par)
{
    std::array<double, 10> rates;
    rates.fill(par);
    return ParCurve(rates);
}

std::vector<int> ConsecutiveMonths(int first, int count)
{
    std::vector<int> keys;
    int key = first;
    for (int k = 0; k < count; ++k) {
        keys.push_back(key);
        // Keys read as yyyymm, so after month 12 adding 89 moves to January of the next year;
        // ConsecutiveMonths(202311, 3) gives 202311, 202312, 202401.
        key = key % 100 == 12 ? key + 89 : key + 1;
    }
    return keys;
}

PrivateWorkingFolder::PrivateWorkingFolder() { scope.emplace(folder.Path()); }

PrivateWorkingFolder::~PrivateWorkingFolder()
{
    // The temporary folder's scope ends first, then the control panel's folder is installed again
    // for later tests.
    scope.reset();
    InstallControlPanelWorkingFolder();
}

StatsWindow::StatsWindow(std::unique_ptr<ScenarioSetClass> set)
{
    form = std::make_unique<TIntScenarioStatsForm>(nullptr, std::move(set));
}

StatsWindow::~StatsWindow() = default;

void StatsWindow::SetHistory(const std::vector<int>& months, const std::function<YieldCurveClass(int k)>& curve)
{
    // Cleared first so the curves hold only the months given here.
    form->HistoricalCurves->curves.clear();
    for (std::size_t k = 0; k < months.size(); ++k) form->HistoricalCurves->Insert(months[k], curve(static_cast<int>(k)));
}

void StatsWindow::ShowPage(int k)
{
    // Setting the index already shown changes nothing, so the page would not refresh; it is
    // updated directly instead.
    if (form->PageControl1->currentIndex() == k)
        form->UpdateActivePage();
    else
        form->PageControl1->setCurrentIndex(k);
}

void StatsWindow::SelectMaturity(int i) { form->MaturityRadioGroup->SetItemIndex(i); }

std::vector<QPointF> PointsOf(const QXYSeries* series)
{
    const QList<QPointF> points = series->points();
    return {points.begin(), points.end()};
}

std::vector<QString> Column(const TStringGrid* grid, int col, int first, int last)
{
    std::vector<QString> cells;
    // Both first and last rows are included.
    for (int row = first; row <= last; ++row) cells.push_back(grid->Cells(col, row));
    return cells;
}

// The fund statistics window's three drawings on 10,000 scenarios of 100 years of two funds: the wealth
// histogram of both at year 50, the first fund's dispersion table and its dispersion chart (101 year-ends).
// Each drawing runs on the user-interface thread without pumping messages, so its time is what the user
// waits after a tick, a year or a page.
#include "data/RandomStream.h"
#include "data/ScenarioSet.h"
#include "BenchTiming.h"
#include "ui/FormFundScenarioStats.h"

#include <QApplication>
#include <QBarSet>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kScenarios = 10000;
constexpr int kMonths = 1200;

// Log-normal monthly returns: a bond-like fund and an equity-like fund.
std::unique_ptr<ScenarioSetClass> MakeSet()
{
    const std::vector<std::string> funds = {"Intermediate govt", "Diversified equity"};
    auto set = std::make_unique<ScenarioSetClass>(kScenarios, kMonths, funds);
    set->name = "Benchmark";
    set->fundNames = funds;
    const double drift[2] = {0.004, 0.007}, volatility[2] = {0.012, 0.045};
    for (int f = 0; f < 2; ++f)
        for (int s = 0; s < kScenarios; ++s) {
            RandomStreamClass stream(7000 + 2 * s + f);
            FundScenarioClass& scenario = *set->fundScenarios.at(funds[f])[s];
            scenario.cumulative[0] = 1.0;
            for (int t = 1; t <= kMonths; ++t) {
                scenario.periodReturn[t] = std::exp(drift[f] + volatility[f] * stream.Normal()) - 1.0;
                scenario.cumulative[t] = scenario.cumulative[t - 1] * (1.0 + scenario.periodReturn[t]);
            }
        }
    return set;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    double load[1] = {0.0};
    if (getloadavg(load, 1) < 1) load[0] = -1.0;
    std::printf("set: %d scenarios x %d months, 2 funds, load average %.1f\n", kScenarios, kMonths, load[0]);
    TFundScenarioStatsForm form(nullptr, MakeSet());
    form.YearSpinEdit->setValue(50);
    // Tick both funds without drawing, then draw each page once on its own.
    form.CheckListBox1->blockSignals(true);
    form.CheckListBox1->item(1)->setCheckState(Qt::Checked);
    form.CheckListBox1->item(6)->setCheckState(Qt::Checked);
    form.CheckListBox1->blockSignals(false);
    const char* names[3] = {"distribution chart", "dispersion table", "dispersion chart"};
    std::printf("%-20s %10s %10s\n", "page", "wall s", "cpu s");
    for (int k = 0; k < 3; ++k) {
        form.PageControl1->blockSignals(true);
        form.PageControl1->setCurrentIndex(k);
        form.PageControl1->blockSignals(false);
        const Timing timing = Time([&] { form.UpdateCurrentTabSheet(); });
        std::printf("%-20s %10.3f %10.3f\n", names[k], timing.wall, timing.processor);
    }
    double counted = 0.0;
    for (int b = 0; b < form.Series1->count(); ++b) counted += form.Series1->at(b);
    std::printf("histogram counts every scenario: %s\n", counted == kScenarios ? "yes" : "NO");
    return EXIT_SUCCESS;
}

// The interest-rate statistics window's ten page builds on a 10,000-scenario, 1,200-month set, each on one
// thread and on every hardware thread, with the real history in the working folder. Pages that spread
// their scenarios over threads must show the same on both; the program says whether they do.
#include "data/ParallelFor.h"
#include "data/RandomStream.h"
#include "data/ScenarioSet.h"
#include "data/UiSeams.h"
#include "BenchTiming.h"
#include "ui/FormIntScenarioStats.h"
#include "ui/widgets/RadioGroup.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineSeries>
#include <QTabWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kScenarios = 10000;
constexpr int kMonths = 1200;

// A mean-reverting walk of bond rates per scenario with an upward-sloping, sometimes inverted curve on top.
std::unique_ptr<ScenarioSetClass> MakeSet()
{
    auto set = std::make_unique<ScenarioSetClass>(kScenarios, kMonths);
    set->name = "Benchmark";
    for (int s = 0; s < kScenarios; ++s) {
        RandomStreamClass stream(1000 + s);
        IntScenarioClass& scenario = *set->scenarios[s];
        double level = 0.03, slope = 0.01;
        for (int t = 0; t <= kMonths; ++t) {
            level += 0.02 * (0.03 - level) + 0.002 * stream.Normal();
            slope += 0.05 * (0.01 - slope) + 0.001 * stream.Normal();
            for (int i = 0; i < 10; ++i) scenario.rate[i][t] = level + slope * (i / 9.0) - 0.002 * (i == 6);
        }
    }
    return set;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string history = GEN_HISTORY_FOLDER;
    SetWorkingFolderProvider([history] { return history; });
    double load[1] = {0.0};
    if (getloadavg(load, 1) < 1) load[0] = -1.0;
    // A busy machine gives the threads less than a core each: the load says how far to trust the speed-up.
    std::printf("set: %d scenarios x %d months, %d hardware threads, load average %.1f\n", kScenarios, kMonths,
                DefaultThreadCount(), load[0]);
    TIntScenarioStatsForm form(nullptr, MakeSet());
    form.HistoricalCheckBox->setChecked(true);
    // The 30-year maturity: the longest consistency page.
    form.MaturityRadioGroup->SetItemIndex(9);
    const char* names[10] = {"distribution table", "distribution chart", "dispersion table", "dispersion chart",
                             "slope chart", "curve shapes", "low for long", "volatility", "consistency",
                             "scenario path"};
    std::printf("%-20s %12s %12s %12s\n", "page", "1 thread s", "all s", "cpu all s");
    for (int k = 0; k < 10; ++k) {
        form.PageControl1->blockSignals(true);
        form.PageControl1->setCurrentIndex(k);
        form.PageControl1->blockSignals(false);
        form.BuildThreads = 1;
        const Timing one = Time([&] { form.UpdateActivePage(); });
        const QList<QPointF> oneZero = form.Series8->points();
        form.BuildThreads = 0;
        const Timing all = Time([&] { form.UpdateActivePage(); });
        std::printf("%-20s %12.3f %12.3f %12.3f\n", names[k], one.wall, all.wall, all.processor);
        if (k == 8)
            std::printf("consistency lines the same on 1 and all threads: %s\n",
                        oneZero == form.Series8->points() ? "yes" : "NO");
    }
    return EXIT_SUCCESS;
}

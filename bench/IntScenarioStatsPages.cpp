// The interest-rate statistics window's ten page builds on a 10,000-scenario, 1,200-month set, each on one
// thread and on every hardware thread (medians of three builds), with the real history in the working
// folder. Pages that spread their work over threads must show the same on both; the program says whether
// they do. For the dispersion chart and the consistency page the old road (a curve built per scenario and
// month to read a node's rate; threads started for each block of scenarios) is timed beside the new one
// and their numbers compared bit for bit.
#include "data/ExpectedFutureValues.h"
#include "data/ParallelFor.h"
#include "data/RandomStream.h"
#include "data/ScenarioSet.h"
#include "data/UiSeams.h"
#include "data/YieldCurve.h"
#include "BenchTiming.h"
#include "ui/FormIntScenarioStats.h"
#include "ui/widgets/RadioGroup.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineSeries>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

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

Timing Median(const std::function<void()>& work)
{
    std::vector<Timing> runs;
    for (int k = 0; k < 3; ++k) runs.push_back(Time(work));
    std::sort(runs.begin(), runs.end(), [](const Timing& a, const Timing& b) { return a.wall < b.wall; });
    return runs[1];
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The dispersion chart's values the old way: a curve per scenario and year-end, read at the maturity.
std::vector<double> NodeRatesByCurves(const ScenarioSetClass& set, int maturity)
{
    const double years = ScenarioSetClass::maturityMonths[maturity] / 12.0;
    std::vector<double> values;
    for (int y = 0; y <= set.numPeriods / 12; ++y)
        for (int s = 0; s < set.numScenarios; ++s) values.push_back(set.scenarios[s]->CurveAt(12 * y).ParYieldAt(years));
    return values;
}

std::vector<double> NodeRatesStored(const ScenarioSetClass& set, int maturity)
{
    std::vector<double> values;
    for (int y = 0; y <= set.numPeriods / 12; ++y)
        for (int s = 0; s < set.numScenarios; ++s) values.push_back(set.scenarios[s]->ParYieldAtNode(12 * y, maturity));
    return values;
}

// The consistency page's lines the old way: threads started for each block of 256 scenarios.
ExpectedFutureValueLines ConsistencyByThreadsPerBlock(const ScenarioSetClass& set, int M, int threads)
{
    const int n = set.numScenarios;
    const int workers = threads > 0 ? threads : DefaultThreadCount();
    const double P0 = std::pow(1.0 + set.scenarios[0]->CurveAt(0).SpotRateAt(M / 12.0), -M / 12.0);
    std::vector<double> ZC(static_cast<std::size_t>(M) + 1, 0.0), MM(ZC.size(), 0.0);
    std::vector<double> zc(static_cast<std::size_t>(256) * M), mm(zc.size());
    for (int start = 0; start < n; start += 256) {
        const int count = std::min(256, n - start);
        auto value = [&](int k) {
            const IntScenarioClass& scenario = *set.scenarios[start + k];
            double w = 1.0;
            for (int t = 1; t <= M; ++t) {
                YieldCurveClass C = scenario.CurveAt(t);
                zc[static_cast<std::size_t>(k) * M + t - 1] = std::pow(1.0 + C.SpotRateAt((M - t) / 12.0), (t - M) / 12.0) / P0;
                w *= std::pow(1.0 + C.SpotRateAt(1.0 / 12.0), 1.0 / 12.0);
                mm[static_cast<std::size_t>(k) * M + t - 1] = w;
            }
        };
        std::vector<std::thread> pool;
        for (int w = 1; w < workers; ++w)
            pool.emplace_back([&, w] {
                for (int k = w; k < count; k += workers) value(k);
            });
        for (int k = 0; k < count; k += workers) value(k);
        for (std::thread& t : pool) t.join();
        for (int k = 0; k < count; ++k)
            for (int t = 1; t <= M; ++t) {
                ZC[t] += zc[static_cast<std::size_t>(k) * M + t - 1];
                MM[t] += mm[static_cast<std::size_t>(k) * M + t - 1];
            }
    }
    ExpectedFutureValueLines lines;
    lines.zeroCoupon.assign(ZC.size(), 1.0);
    lines.moneyMarket.assign(MM.size(), 1.0);
    for (int t = 1; t <= M; ++t) {
        lines.zeroCoupon[t] = ZC[t] / n;
        lines.moneyMarket[t] = MM[t] / n;
    }
    return lines;
}

void OldBesideNew(const ScenarioSetClass& set)
{
    std::printf("\nold road beside new (medians of 3; 30yr maturity; all threads)\n");
    std::vector<double> oldValues, newValues;
    const Timing oldRead = Median([&] { oldValues = NodeRatesByCurves(set, 9); });
    const Timing newRead = Median([&] { newValues = NodeRatesStored(set, 9); });
    std::printf("  dispersion chart's 30yr rates (1.01 million): curves %.3f s, stored node %.3f s, same bits: %s\n",
                oldRead.wall, newRead.wall, SameBits(oldValues, newValues) ? "yes" : "NO");
    for (int maturity : {0, 9}) {
        const int M = ScenarioSetClass::maturityMonths[maturity];
        ExpectedFutureValueLines oldLines, newLines;
        const Timing oldRun = Median([&] { oldLines = ConsistencyByThreadsPerBlock(set, M, 0); });
        const Timing newRun = Median([&] { newLines = ExpectedFutureValues(set, M, 0); });
        std::printf("  consistency lines at %d months: threads per block %.3f s, pool %.3f s (cpu %.3f s), same "
                    "bits: %s\n",
                    M, oldRun.wall, newRun.wall, newRun.processor,
                    SameBits(oldLines.zeroCoupon, newLines.zeroCoupon) &&
                            SameBits(oldLines.moneyMarket, newLines.moneyMarket)
                        ? "yes"
                        : "NO");
    }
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
    std::printf("set: %d scenarios x %d months, %d hardware threads, load average %.1f (medians of 3 builds)\n",
                kScenarios, kMonths, DefaultThreadCount(), load[0]);
    std::unique_ptr<ScenarioSetClass> owned = MakeSet();
    const ScenarioSetClass* set = owned.get();
    TIntScenarioStatsForm form(nullptr, std::move(owned));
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
        const Timing one = Median([&] { form.UpdateActivePage(); });
        const QList<QPointF> oneZero = form.Series8->points();
        form.BuildThreads = 0;
        const Timing all = Median([&] { form.UpdateActivePage(); });
        std::printf("%-20s %12.3f %12.3f %12.3f\n", names[k], one.wall, all.wall, all.processor);
        if (k == 8)
            std::printf("consistency lines the same on 1 and all threads: %s\n",
                        oneZero == form.Series8->points() ? "yes" : "NO");
    }
    // A maturity change on the pages that follow it: the slowest is the longest maturity, timed above.
    form.PageControl1->setCurrentIndex(8);
    const Timing change = Median([&] { form.MaturityRadioGroup->SetItemIndex(4); form.MaturityRadioGroup->SetItemIndex(9); });
    std::printf("consistency page, maturity 3yr then 30yr: %.3f s for both\n", change.wall);
    OldBesideNew(*set);
    return EXIT_SUCCESS;
}

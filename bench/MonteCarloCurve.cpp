// "Update curve" of the curve-from-state window: the Monte Carlo curves of a state and its shocked twin,
// 50,000 paths of 360 months each. The old road ran every path in turn on the calling thread; the new one
// runs blocks of paths on the program's threads and adds the accounts in path order. Both are timed here
// (medians of three runs) and their curves compared bit for bit.
#include "BenchTiming.h"
#include "data/ParallelFor.h"
#include "data/RandomStream.h"
#include "models/dmr/DMRPathBatch.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

Timing Median(const std::function<void()>& work)
{
    std::vector<Timing> runs;
    for (int k = 0; k < 3; ++k) runs.push_back(Time(work));
    std::sort(runs.begin(), runs.end(), [](const Timing& a, const Timing& b) { return a.wall < b.wall; });
    return runs[1];
}

// The old road: one batch, every path in turn, the draws made as the paths go.
std::vector<std::array<double, 10>> OneThreadInTurn(const DMR_ShortRate_IntGenerator& g,
                                                    const std::vector<std::array<double, 3>>& states, int paths)
{
    constexpr int kMonths = DMR_ShortRate_IntGenerator::kCurveMonths;
    RandomStreamClass random(123);
    DMRPathBatchClass batch(g, states);
    const double rho = g.correlationOfShocks;
    const double independent = std::pow(1.0 - rho * rho, 0.5);
    double za[kMonths], zm[kMonths], zc[kMonths];
    for (int path = 0; path < paths; ++path) {
        for (int t = 0; t < kMonths; ++t) {
            za[t] = random.Normal();
            const double zb = random.Normal();
            zc[t] = random.Normal();
            zm[t] = rho * za[t] + independent * zb;
        }
        batch.RunPath(za, zm, zc);
    }
    std::vector<std::array<double, 10>> curves;
    for (int i = 0; i < batch.StateCount(); ++i) curves.push_back(batch.Curve(i, paths));
    return curves;
}

bool Same(const std::vector<std::array<double, 10>>& a, const std::vector<std::array<double, 10>>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
}

} // namespace

int main()
{
    double load[1] = {0.0};
    if (getloadavg(load, 1) < 1) load[0] = -1.0;
    DMR_ShortRate_IntGenerator g;
    g.LoadParameters();
    const int paths = g.databaseSettings.paths;
    // The window's state at its defaults and the one-year shock it prices the term premium with.
    const double r = g.ultMeanRevPoint, m = g.ultMeanRevPoint, v = 1.0;
    const double r1 = r + g.VolAt(r) * g.sqrt12 * std::exp(g.meanOfVolMultiple - 1.0);
    const double m1 = m + g.sqrt12 * g.MrpVolAt(m) * g.correlationOfShocks;
    const std::vector<std::array<double, 3>> states = {{r, m, v}, {r1, m1, v}};
    std::printf("\"Update curve\": 2 curves x %d paths x 360 months; %d hardware threads, load average %.1f "
                "(medians of 3 runs)\n",
                paths, DefaultThreadCount(), load[0]);

    std::vector<std::array<double, 10>> old, one, all;
    const Timing oldRoad = Median([&] { old = OneThreadInTurn(g, states, paths); });
    g.databaseSettings.threadLimit = 1;
    const Timing oneThread = Median([&] { one = g.MonteCarloCurves(states); });
    g.databaseSettings.threadLimit = 0;
    const Timing allThreads = Median([&] { all = g.MonteCarloCurves(states); });
    std::printf("  %-36s %8.3f s wall %8.3f s processor\n", "old road (one thread, paths in turn)", oldRoad.wall,
                oldRoad.processor);
    std::printf("  %-36s %8.3f s wall %8.3f s processor\n", "new road, 1 thread", oneThread.wall, oneThread.processor);
    std::printf("  %-36s %8.3f s wall %8.3f s processor\n", "new road, all threads", allThreads.wall,
                allThreads.processor);
    const bool same = Same(old, one) && Same(old, all);
    std::printf("  the same curves, bit for bit: %s (30-year rate %.10f)\n", same ? "yes" : "NO", all[0][9]);
    return same ? EXIT_SUCCESS : EXIT_FAILURE;
}

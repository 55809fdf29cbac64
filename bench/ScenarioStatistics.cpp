// Statistics of a 10,000-scenario, 1,200-month set as the statistics windows ask for them, and the
// spot-to-bond conversion of the whole set on one thread and on every hardware thread.
#include "data/ParallelFor.h"
#include "data/RandomStream.h"
#include "data/ScenarioSet.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// Each series runs from month 0 to kMonths inclusive, so a scenario holds 1,201 points per rate.
constexpr int kScenarios = 10000;
constexpr int kMonths = 1200;

// Wall time since start on the steady clock, which does not jump when the system clock is set.
double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A mean-reverting short-rate walk per scenario with an upward-sloping, sometimes inverted curve on top.
void FillSpotRates(ScenarioSetClass& set)
{
    // Each scenario seeds its own stream with 1000 + s, so its walk does not depend on the order
    // the scenarios are filled in.
    for (int s = 0; s < kScenarios; ++s) {
        RandomStreamClass stream(1000 + s);
        IntScenarioClass& scenario = *set.scenarios[s];
        double level = 0.03, slope = 0.01;
        for (int t = 0; t <= kMonths; ++t) {
            // The level moves 2% of its gap toward 0.03 each month, plus a 0.002-scaled normal
            // shock; the slope does the same toward 0.01.
            level += 0.02 * (0.03 - level) + 0.002 * stream.Normal();
            slope += 0.05 * (0.01 - slope) + 0.001 * stream.Normal();
            // Rate i is level plus slope times i/9, less 0.002 for i == 6. With level 0.03 and
            // slope 0.01, rate 9 is 0.04 and rate 6 is 0.03 + 0.00667 − 0.002 = 0.03467.
            for (int i = 0; i < 10; ++i) scenario.rate[i][t] = level + slope * (i / 9.0) - 0.002 * (i == 6);
        }
        scenario.spotRates = true;
    }
}

// Prints the label padded to 58 columns and returns the seconds, so later lines can form ratios
// from them.
template <class Work>
double Time(const char* what, Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    const double seconds = Seconds(start);
    std::printf("%-58s %8.4f s\n", what, seconds);
    return seconds;
}

} // namespace

int main()
{
    std::printf("set: %d scenarios x %d months, %d hardware threads\n", kScenarios, kMonths, DefaultThreadCount());
    // The set is built through emplace inside the timed lambda, so the allocation itself is what
    // gets measured.
    std::optional<ScenarioSetClass> holder;
    Time("allocate the set (zeroed series)", [&] { holder.emplace(kScenarios, kMonths); });
    ScenarioSetClass& set = *holder;
    Time("fill spot rates", [&] { FillSpotRates(set); });

    // Every timed task adds into sink, and sink is printed at the end, so the result of each task
    // is used.
    double sink = 0.0;
    const double scan = Time("baseline: read every 20yr rate once", [&] {
        for (const auto& scenario : set.scenarios) {
            const double* v = scenario->GetSeries("20yr rate");
            for (int t = 0; t <= kMonths; ++t) sink += v[t];
        }
    });
    Time("percentile table of the 10yr rate at ten horizons", [&] {
        std::vector<double> values(kScenarios);
        for (int h : set.horizonYears) {
            // A horizon in years becomes a month index: 30 years gives t = 360.
            const int t = 12 * h;
            for (int s = 0; s < kScenarios; ++s) values[s] = set.scenarios[s]->GetValue("10yr rate", t);
            sink += set.PercentileTable(values.data())[5];
        }
    });
    Time("curve-shape frequencies", [&] { sink += set.CurveShapeFrequencies()[0]; });
    const double runs = Time("low for long: runs at or below 2% of 120 months",
                             [&] { sink += set.FractionWithRunAtOrBelow("20yr rate", 0.02, 120); });
    const double full = Time("geometric averages, whole array per scenario", [&] {
        for (const auto& scenario : set.scenarios) {
            const auto g = scenario->RunningGeometricAverage("20yr rate");
            sink += g[120] + g[360];
        }
    });
    Time("geometric averages at points 120 and 360 only", [&] {
        for (const auto& scenario : set.scenarios)
            sink += scenario->RunningGeometricAverageAt("20yr rate", 120) +
                    scenario->RunningGeometricAverageAt("20yr rate", 360);
    });
    std::printf("ratio to the baseline scan: runs %.1f, whole geometric averages %.1f\n", runs / scan, full / scan);

    const double one = Time("spot-to-bond conversion, 1 thread", [&] { set.ConvertSpotToParYields(nullptr, 1); });
    // The spots are refilled before the second conversion, so both timings start from the same
    // rates.
    FillSpotRates(set);
    const double all = Time("spot-to-bond conversion, all hardware threads", [&] { set.ConvertSpotToParYields(); });
    // The first time is divided over 10,000 × 1,201 curves: 1.2 s gives about 100 ns per curve.
    std::printf("conversion: %.0f ns per curve on one thread, speed-up %.1fx on %d threads\n",
                one / (double(kScenarios) * (kMonths + 1)) * 1e9, one / all, DefaultThreadCount());
    std::printf("(checksum %g)\n", sink);
}

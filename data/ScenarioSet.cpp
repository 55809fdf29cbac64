/*
 * Sizes a scenario set's memory, builds its rate and fund scenarios, keeps currentFund pointing
 * into the stored fund, converts rates in parallel, and passes each statistic to
 * ScenarioStatisticsClass. SeriesBytes and HeldBytes estimate sizes in long double and saturate at
 * UINT64_MAX. CheckMemoryFor compares HeldBytes with the memory available now, and the constructor
 * calls it before allocating anything. StoreFund and SelectFund both rebuild currentFund from
 * fundScenarios. The statistics build a fresh view of pointers on each call: the rate scenarios
 * for a rate series, currentFund otherwise.
 */
#include "data/ScenarioSet.h"

#include "data/AvailableMemory.h"
#include "data/ParallelFor.h"
#include "data/ScenarioStatistics.h"
#include "data/SeriesBlocks.h"
#include "data/UiSeams.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unistd.h>

namespace {

// Gives the shape text used in the memory messages, such as "12000 scenarios of 360 months"
// (std::to_string adds no separators).
std::string Shape(std::int64_t numScenarios, std::int64_t numPeriods)
{
    return std::to_string(numScenarios) + " scenarios of " + std::to_string(numPeriods) + " months";
}

} // namespace

std::uint64_t ScenarioSetClass::SeriesBytes(std::int64_t numScenarios, std::int64_t numPeriods,
                                            std::int64_t numFunds)
{
    // No scenarios, or a negative length, takes no bytes, so the memory check always passes.
    if (numScenarios < 1 || numPeriods < 0) return 0;
    // Each point holds numRates rate values plus two values per fund; a negative fund count counts
    // as zero.
    const long double values = static_cast<long double>(numScenarios) * (numPeriods + 1.0L) *
                               (IntScenarioClass::numRates + 2.0L * std::max<std::int64_t>(numFunds, 0));
    const long double bytes = values * sizeof(double);
    // 1.8e19 lies just under UINT64_MAX, so larger products saturate instead of being cast out of
    // range.
    return bytes >= 1.8e19L ? UINT64_MAX : static_cast<std::uint64_t>(bytes);
}

std::uint64_t ScenarioSetClass::HeldBytes(std::int64_t numScenarios, std::int64_t numPeriods, bool withRates,
                                          std::int64_t numFunds)
{
    if (numScenarios < 1 || numPeriods < 0) return 0;
    // A block row is rounded up to a cache line; a scenario object also costs the allocator's header and
    // its place in the set's list.
    auto rowBytes = [&](long double series) {
        // Each row is rounded up to whole 64-byte lines of eight doubles: 2 series over 360 months
        // give 722 values, 90.25 lines rounded up to 91, which is 5,824 bytes.
        return std::ceil(series * (numPeriods + 1.0L) / 8.0L) * 64.0L;
    };
    // Allows 16 bytes of allocator header plus one pointer for the scenario's entry in the set's
    // list.
    constexpr long double kPerObject = 16.0L + sizeof(void*);
    long double perScenario = 0.0L;
    if (withRates) perScenario += rowBytes(IntScenarioClass::numRates) + sizeof(IntScenarioClass) + kPerObject;
    perScenario += std::max<std::int64_t>(numFunds, 0) *
                   (rowBytes(FundScenarioClass::numSeries) + sizeof(FundScenarioClass) + kPerObject);
    const long double bytes = perScenario * static_cast<long double>(numScenarios);
    return bytes >= 1.8e19L ? UINT64_MAX : static_cast<std::uint64_t>(bytes);
}

void ScenarioSetClass::CheckMemoryFor(std::int64_t numScenarios, std::int64_t numPeriods, bool withRates,
                                      std::int64_t numFunds)
{
    // Linux grants address space it cannot back; filling it would bring in the out-of-memory killer
    // midway, so a set larger than the memory available now is refused before anything is allocated.
    if (HeldBytes(numScenarios, numPeriods, withRates, numFunds) > AvailableMemoryBytes())
        throw ScenarioMemoryError("There is not enough memory for " + Shape(numScenarios, numPeriods) + ".");
}

// The three-argument form always counts the rate scenarios.
void ScenarioSetClass::CheckMemoryFor(std::int64_t numScenarios, std::int64_t numPeriods, std::int64_t numFunds)
{
    CheckMemoryFor(numScenarios, numPeriods, true, numFunds);
}

ScenarioSetClass::ScenarioSetClass(int numScenarios, int numPeriods, const std::vector<std::string>& funds)
    : numScenarios(numScenarios), numPeriods(numPeriods)
{
    // With fund names given, the check still runs when numScenarios < 1, and HeldBytes then counts
    // 0 bytes.
    if (numScenarios < 1 && funds.empty()) return;
    CheckMemoryFor(numScenarios, numPeriods, static_cast<std::int64_t>(funds.size()));
    // A bad_alloc and a ScenarioMemoryError from the makers are both rethrown with the whole set's
    // shape, so the message names the set rather than the part that failed.
    try {
        scenarios = MakeIntScenarios(numScenarios, numPeriods);
        fundNames = funds;
        // Each StoreFund repoints currentFund, so it ends on the last fund in the given order.
        for (const auto& fund : funds) StoreFund(fund, MakeFundScenarios(numScenarios, numPeriods));
    } catch (const std::bad_alloc&) {
        throw ScenarioMemoryError("There is not enough memory for " + Shape(numScenarios, numPeriods) + ".");
    } catch (const ScenarioMemoryError&) {
        throw ScenarioMemoryError("There is not enough memory for " + Shape(numScenarios, numPeriods) + ".");
    }
}

void ScenarioSetClass::StoreFund(const std::string& fund, std::vector<std::unique_ptr<FundScenarioClass>> fundSet)
{
    // currentFund is cleared first because replacing an entry of the same name destroys the
    // scenarios it points to.
    currentFund.clear();
    // operator[] creates the entry when the fund is new.
    auto& entry = fundScenarios[fund];
    entry = std::move(fundSet);
    currentFund.reserve(entry.size());
    for (auto& scenario : entry) currentFund.push_back(scenario.get());
}

bool ScenarioSetClass::SelectFund(const std::string& fund)
{
    // Cleared before the lookup, so an unknown fund leaves currentFund empty.
    currentFund.clear();
    auto it = fundScenarios.find(fund);
    if (it == fundScenarios.end()) return false;
    for (auto& scenario : it->second) currentFund.push_back(scenario.get());
    return true;
}

void ScenarioSetClass::ConvertSpotToParYields(ProgressBarInterface* bar, int threads)
{
    const int count = static_cast<int>(scenarios.size());
    // The bar moves once scenario s and every scenario before it are converted, so it shows the same
    // steps as a one-by-one conversion while the workers go on with the scenarios after s.
    ParallelForInOrder(
        0, count, threads, [this](int s) { scenarios[s]->ConvertSpotToParYields(); },
        [bar](int s) {
            // The bar moves only at every 50th scenario: s = 0 sets 1, s = 50 sets 51.
            if (bar && s % 50 == 0) {
                bar->SetPosition(s + 1);
                ProcessPendingMessages();
            }
        });
    if (bar) {
        bar->SetPosition(0);
        ProcessPendingMessages();
    }
}

bool ScenarioSetClass::IsRateSeries(const std::string& series)
{
    // Only these two exact names are fund series; any other string, even an unknown one, counts as
    // a rate series.
    return series != "Period return" && series != "Cumulative return";
}

// The statistics, computed in ScenarioStatistics.cpp on views of the set.
namespace {

ScenarioSeriesView RateView(const ScenarioSetClass& set)
{
    // The view holds only raw pointers; the set keeps ownership, so a view must not outlive a
    // change to scenarios.
    ScenarioSeriesView view{set.numScenarios, set.numPeriods, {}};
    for (const auto& scenario : set.scenarios) view.scenarios.push_back(scenario.get());
    return view;
}

// The interest-rate scenarios for a rate series, the scenarios of currentFund otherwise.
ScenarioSeriesView ViewOf(const ScenarioSetClass& set, const std::string& series)
{
    if (ScenarioSetClass::IsRateSeries(series)) return RateView(set);
    ScenarioSeriesView view{set.numScenarios, set.numPeriods, {}};
    // Uses currentFund as it stands, so the caller selects the fund before asking for a fund
    // series.
    for (const FundScenarioClass* scenario : set.currentFund) view.scenarios.push_back(scenario);
    return view;
}

} // namespace

double ScenarioSetClass::Percentile(const double* sorted, double p) const
{
    return ScenarioStatisticsClass::Percentile(numScenarios, sorted, p);
}

std::vector<double> ScenarioSetClass::PercentileTable(double* values) const
{
    return ScenarioStatisticsClass::PercentileTable(numScenarios, values, percentileLevels);
}

std::vector<double> ScenarioSetClass::CurveShapeFrequencies() const
{
    std::vector<const IntScenarioClass*> rates;
    for (const auto& scenario : scenarios) rates.push_back(scenario.get());
    // Always reads the interest-rate scenarios, whatever fund is selected.
    return ScenarioStatisticsClass::CurveShapeFrequencies(numPeriods, rates);
}

double ScenarioSetClass::FractionWithRunAtOrBelow(const std::string& series, double level, int minRun) const
{
    return ScenarioStatisticsClass::FractionWithRunAtOrBelow(RateView(*this), series, level, minRun);
}

double ScenarioSetClass::FractionWithRunAtOrAbove(const std::string& series, double level, int minRun) const
{
    return ScenarioStatisticsClass::FractionWithRunAtOrAbove(RateView(*this), series, level, minRun);
}

double ScenarioSetClass::FractionBelowZeroAt(const std::string& series, int t) const
{
    return ScenarioStatisticsClass::FractionBelowZeroAt(RateView(*this), series, t);
}

std::vector<double> ScenarioSetClass::ValuesAt(const std::string& series, int t) const
{
    // The last argument is true for a fund series, which the header says is read as the logarithm
    // of each value.
    return ScenarioStatisticsClass::ValuesAt(ViewOf(*this, series), series, t, !IsRateSeries(series));
}

double ScenarioSetClass::TailMean(const double* sorted, double p) const
{
    return ScenarioStatisticsClass::TailMean(numScenarios, sorted, p);
}

Array2DClass ScenarioSetClass::HorizonValues(const std::string& series) const
{
    return ScenarioStatisticsClass::HorizonValues(ViewOf(*this, series), series, horizonYears);
}

Array2DClass ScenarioSetClass::HorizonGeometricAverages(const std::string& series) const
{
    return ScenarioStatisticsClass::HorizonGeometricAverages(ViewOf(*this, series), series, horizonYears);
}

Array2DClass ScenarioSetClass::HorizonDifferences(const std::string& first, const std::string& second) const
{
    // The view is chosen by the first series only; the second is read from the same scenarios.
    return ScenarioStatisticsClass::HorizonDifferences(ViewOf(*this, first), first, second, horizonYears);
}

Array2DClass ScenarioSetClass::HorizonVolatilities(const std::string& series) const
{
    return ScenarioStatisticsClass::HorizonVolatilities(ViewOf(*this, series), series, horizonYears);
}

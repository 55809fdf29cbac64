#pragma once
// A scenario set: what a generator run produces, what a scenario-set folder holds and what the
// statistics windows analyse. numScenarios interest-rate scenarios and, per fund, numScenarios fund
// scenarios, each of numPeriods + 1 points.
//
// Access, for code that fills or reads a set:
//   set.scenarios[s]->rate[i][t]                 rate of maturity i (0 = 3 months .. 9 = 30 years) at point t
//   set.scenarios[s]->GetSeries("10yr rate")     the same arrays by name (IntScenarioClass::RateSeriesName(i))
//   set.fundScenarios.at(fund)[s]->periodReturn  a fund's returns; ->cumulative its wealth index
//   set.currentFund[s]                           the fund scenarios last built, read or selected
// Fetch a series pointer once per scenario and index it; never look a name up per value.
//
// The set owns every scenario; currentFund only points into fundScenarios. The set's values lie in a few
// large blocks (data/SeriesBlocks.h): one for the rate scenarios and one per fund when the set is
// constructed, one or a few per file read. A set does not fit in memory when its scenarios would need
// more than the memory available now: construction then throws ScenarioMemoryError before allocating
// anything (also on a failed allocation), never crashes.
#include "data/AtomicSave.h"
#include "data/Array2D.h"
#include "data/Scenario.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ProgressBarInterface;

// What a scenario file is expected to hold (a fund file starts with exactly 1).
enum class ScenarioFileKind { Either, Rate, Fund };

class ScenarioSetClass {
public:
    // numScenarios interest-rate scenarios (none when < 1) of numPeriods + 1 zero points each, and for
    // each fund name, in the given order, numScenarios fund scenarios; currentFund refers to the last
    // fund's scenarios. (0, 0) makes the empty set that the file readers fill, or that a window creates
    // only for the fixed tables.
    ScenarioSetClass(int numScenarios = 0, int numPeriods = 0, const std::vector<std::string>& fundNames = {});
    ScenarioSetClass(const ScenarioSetClass&) = delete;
    ScenarioSetClass& operator=(const ScenarioSetClass&) = delete;
    // Moving keeps every scenario where it is, so currentFund stays valid.
    ScenarioSetClass(ScenarioSetClass&&) = default;
    ScenarioSetClass& operator=(ScenarioSetClass&&) = default;

    // Throws ScenarioMemoryError when numScenarios scenarios of numPeriods months with numFunds funds
    // would need more memory than is available now. Readers that build a set as they go call it before
    // they allocate.
    static void CheckMemoryFor(std::int64_t numScenarios, std::int64_t numPeriods, std::int64_t numFunds);
    // The same for what one file adds: numScenarios rate scenarios (withRates) and numFunds funds.
    static void CheckMemoryFor(std::int64_t numScenarios, std::int64_t numPeriods, bool withRates, std::int64_t numFunds);
    // Bytes that the series of such a set occupy.
    static std::uint64_t SeriesBytes(std::int64_t numScenarios, std::int64_t numPeriods, std::int64_t numFunds);
    // Bytes that such a set takes in memory: its series as the blocks lay them out, and the scenarios
    // themselves with their places in the set's lists. Public so that the tests size the memory they
    // pretend is available by what the checks count.
    static std::uint64_t HeldBytes(std::int64_t numScenarios, std::int64_t numPeriods, bool withRates, std::int64_t numFunds);

    // Converts every interest-rate scenario from spot rates to bond (par) yields. With a bar: after
    // scenario s, when s is a multiple of 50, Position := s + 1 and messages are pumped; at the end
    // Position := 0 and messages are pumped once more. Scenarios are converted on up to threads threads
    // (<= 0: one per hardware thread); the result is the same for every thread count.
    void ConvertSpotToParYields(ProgressBarInterface* bar = nullptr, int threads = 0);

    // Stores scenarios as the entry of fund (replacing an entry of that name) and makes currentFund
    // refer to them. fundNames is left alone: the caller lists the fund.
    void StoreFund(const std::string& fund, std::vector<std::unique_ptr<FundScenarioClass>> fundSet);
    // currentFund := the scenarios of fund; false (currentFund emptied) when the set has no such fund.
    bool SelectFund(const std::string& fund);

    // Scenario-set folders (data/ScenarioSetFiles.h has the format). Writes the ten rate files and one
    // file per listed fund into folder, which must exist: the set's own folder, or a folder of other things
    // (mode). The set is replaced as a whole (see AtomicFileGroupClass): the folder holds the whole previous
    // set or the whole new one at every moment, and the user's other files in it stay. False when any file could not be written or put in place;
    // lastWriteFailure then names the file and the reason, and its onDisk what the folder holds.
    // With a bar: its maximum becomes the rows of all the files, and it moves, with messages pumped, as
    // they are written; at the end Position := 0.
    bool WriteScenarios(const std::string& folder, SetSaveMode mode, ProgressBarInterface* bar = nullptr);
    // One rate file of the series ("10yr rate"), one fund file of the fund's wealth. False when the series
    // or fund is not in the set or the file could not be written (a previous file then stays as it was).
    // In a group, the file is only completed; the group's CommitAll puts it in place.
    // rowsWritten, when given, hears the count of rows in the file after each write.
    bool WriteRateFile(const std::string& series, const std::string& fileName, AtomicFileGroupClass* group = nullptr,
                       const std::function<void(int rowsWritten)>& rowsWritten = {});
    bool WriteFundFile(const std::string& fund, const std::string& fileName, AtomicFileGroupClass* group = nullptr,
                       const std::function<void(int rowsWritten)>& rowsWritten = {});
    SaveFailure lastWriteFailure;
    // Fill an empty set from a set folder, with the wait window and message boxes of the readers.
    // True when all ten maturities were read / unless the reading broke off.
    bool ReadInterestScenarios(const std::string& folder);
    bool ReadFundScenarios(const std::string& folder);
    // Reads one file into the set: a rate file fills the rate series its name gives, a fund file's
    // scenarios go to readFund (and currentFund) for the caller to store. Once the set holds scenarios,
    // the file must have their number and length. False, with the set as it was (apart from a rate
    // series partly refilled from a bad file), when the file is missing, empty, of the other kind than
    // expected, of another shape or cannot be read completely.
    // A value that is not a finite number, a line with more or fewer values than the first, a wealth of
    // 0 in a fund file, a line far longer than its values can be (the same bound for every line, refused
    // before it is held), an empty line with more lines after it (only empty lines may end a file) and
    // scenarios that do not fit in the memory available (refused before they outgrow it, all of them
    // checked at once when the set already gives their number; the message names the file's scenarios
    // and months) fail the read too. The steps are
    // in data/ScenarioFileReader.h; the scenarios read lie in blocks. lastReadProblem then names the
    // file, the line and the reason; lastReadReason the same without the file, for a box that names it
    // already.
    bool ReadScenarioFile(const std::string& fileName, ScenarioFileKind expected = ScenarioFileKind::Either);
    std::string lastReadProblem;
    std::string lastReadReason;
    // The text after the last "/" of path (all of it when there is none).
    static std::string NameFromPath(const std::string& path);

    // Statistics (n is numScenarios throughout; results are NaN where n is 0 and a value is needed).
    // The percentile rule at level p over sorted[0 .. n - 1], already in ascending order.
    double Percentile(const double* sorted, double p) const;
    // Sorts values[0 .. n - 1] ascending in place, then the percentile rule at each of the eleven
    // percentileLevels: entry 0 is the largest value, entry 10 the smallest.
    std::vector<double> PercentileTable(double* values) const;
    // Shares of rising, falling, humped and dipped curves ("1yr", "7yr", "20yr rate") at the yearly
    // points t = 240, 252, ... below numPeriods of every interest-rate scenario; NaN when none counted.
    std::vector<double> CurveShapeFrequencies() const;
    // Share of the interest-rate scenarios with a run at or below level of at least minRun points.
    double FractionWithRunAtOrBelow(const std::string& series, double level, int minRun) const;

    // Further statistics of the set that no window reads today (only their tests call them): they are
    // kept, proven by those tests, as the set's statistics on offer beside the windows' own, so that a
    // page that needs one finds it ready. The same as FractionWithRunAtOrBelow, at or above level.
    double FractionWithRunAtOrAbove(const std::string& series, double level, int minRun) const;
    // Share of the interest-rate scenarios whose series value at point t is below 0.
    double FractionBelowZeroAt(const std::string& series, int t) const;
    // false for "Period return" and "Cumulative return", true for every other name.
    static bool IsRateSeries(const std::string& series);
    // numScenarios values at point t: for a rate series each interest-rate scenario's value, otherwise
    // the natural logarithm of the value of each scenario in currentFund (0.0 where a list is short).
    std::vector<double> ValuesAt(const std::string& series, int t) const;
    // k := n p rounded half away from zero: sorted[0] when k = 0, otherwise the mean of sorted[0 .. k-1]
    // (k held within 0 .. n).
    double TailMean(const double* sorted, double p) const;
    // numScenarios x 10 tables, column k at point 12 * horizonYears[k] for the first 8 horizons, or all
    // 10 when numPeriods >= 600 (volatilities: > 600); other columns stay 0.0. The rows are the
    // interest-rate scenarios for a rate series, the scenarios of currentFund otherwise; points past
    // the end read 0.0.
    Array2DClass HorizonValues(const std::string& series) const;
    Array2DClass HorizonGeometricAverages(const std::string& series) const;
    Array2DClass HorizonDifferences(const std::string& first, const std::string& second) const;
    Array2DClass HorizonVolatilities(const std::string& series) const;

    std::string name = "No name provided";
    int numScenarios = 0;
    int numPeriods = 0;
    std::vector<std::unique_ptr<IntScenarioClass>> scenarios;
    std::vector<std::string> fundNames;
    std::map<std::string, std::vector<std::unique_ptr<FundScenarioClass>>> fundScenarios;
    std::vector<FundScenarioClass*> currentFund;
    // The fund scenarios of the last fund file read, until the caller stores them with StoreFund.
    std::vector<std::unique_ptr<FundScenarioClass>> readFund;
    // Threads the scenario files are formatted and parsed on (<= 0: one per hardware thread); the files
    // and the values read are the same for every count.
    int fileThreads = 0;

private:
    // Records in lastReadProblem why a read failed (line 0: not one line's fault); always false.
    bool RefuseRead(const std::string& fileName, std::size_t line, const std::string& reason);
    // A member of the set could not be written: says that the folder keeps its previous set; false.
    bool Unwritten(AtomicFileGroupClass& group);
    // Records why a write failed; always false.
    bool Refuse(const SaveFailure& failure);
    bool Refuse(const std::string& fileName, const std::string& reason);

public:

    // Fixed tables, the same in every set.
    static constexpr int horizonYears[10] = {1, 2, 3, 4, 5, 10, 20, 30, 40, 50};   // horizon k is point 12 * k
    static constexpr double percentileLevels[11] = {1.0, 0.99, 0.95, 0.85, 0.7, 0.5, 0.3, 0.15, 0.05, 0.01, 0.0};
    static inline const std::string maturityLabels[10] = {"3mo", "6mo", "1yr", "2yr", "3yr",
                                                          "5yr", "7yr", "10yr", "20yr", "30yr"};
    static inline const std::string shortMaturityLabels[10] = {"3m", "6m", "1y", "2y", "3y",
                                                               "5y", "7y", "10y", "20y", "30y"};
    static constexpr int maturityMonths[10] = {3, 6, 12, 24, 36, 60, 84, 120, 240, 360};
    static inline const std::string fundTypeNames[10] = {"Money market",
                                                         "Intermediate govt",
                                                         "Corp bond 1-5",
                                                         "Corp bond 5-10",
                                                         "Long corp bond",
                                                         "High yield bond",
                                                         "Diversified equity",
                                                         "International",
                                                         "Intermediate risk equity",
                                                         "Aggressive equity"};
};

// The DMR yield-curve database build: a Monte Carlo curve at every node of the state grid on worker
// threads, then the market-price-of-risk pass, then the ".curves" file.
#include "models/DMR_ShortRate_IntGenerator.h"

#include "data/NumberText.h"
#include "data/RandomStream.h"
#include "data/ThreadPool.h"
#include "models/StateVariableFitter.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

const char* const kCaption = "Yield curve database";

void ShowBuildError(const std::string& text)
{
    ShowMessageBox(text, kCaption, MessageIcon::Error);
}

// The first failure of any worker, by node order so that the report does not depend on timing.
class WorkerFailures {
public:
    // Called from worker threads and from the queuing loop at the same time, hence the lock; a
    // negative firstNode means nothing has been recorded yet, and node numbers are unique.
    void Record(int node, const std::string& what)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (firstNode < 0 || node < firstNode) {
            firstNode = node;
            text = what;
        }
    }
    bool Any() const { return firstNode >= 0; }
    const std::string& Text() const { return text; }

private:
    std::mutex lock;
    int firstNode = -1;
    std::string text;
};

// Tags a failure message with the r, m and v of the node where it happened.
std::string StateText(const double s[3])
{
    return "r = " + FormatFixed(s[0], 4) + ", m = " + FormatFixed(s[1], 4) + ", v = " + FormatFixed(s[2], 4);
}

} // namespace

// Worked example: position 300 of max 1000 after 600 seconds gives (1000 − 300 + 100) × 600 / (300
// − 100) / 60 = 40 minutes. The caller asks only from position 220 on, so the divisor is at least
// 120.
std::string DMR_ShortRate_IntGenerator::BuildEstimateText(int position, int max, std::int64_t elapsedMicroseconds)
{
    const double elapsedSeconds = static_cast<double>(elapsedMicroseconds) / 1000000.0;
    const double minutes =
        static_cast<double>(max - position + 100) * elapsedSeconds / static_cast<double>(position - 100) / 60.0;
    return "Est. " + FormatFixed(minutes, 0) + " minutes to go";
}

// Averages over paths the money-market account grown month by month along a simulated short rate.
// The average at each of the ten maturities becomes an annually compounded spot rate.
std::array<double, 10> DMR_ShortRate_IntGenerator::MonteCarloCurve(double rStart, double mStart, double vStart)
{
    static constexpr int kMaturityMonths[10] = {3, 6, 12, 24, 36, 60, 84, 120, 240, 360};
    // Each power is 12 divided by the maturity's months, so mean^power is the annual growth: a
    // 3-month mean of 1.01 gives 1.01^4 − 1, about 0.0406.
    static const double kAnnualPower[10] = {4.0, 2.0, 1.0, 0.5, 1.0 / 3.0, 0.2, 1.0 / 7.0, 0.1, 0.05, 1.0 / 30.0};

    // The same draws at every call, so that curves of neighbouring states differ by their state only.
    RandomStreamClass random(123);
    const int paths = std::max(1, databaseSettings.paths);
    // Indexed by month 1 .. kCurveMonths (slot 0 unused) and read at months up to 360, so
    // kCurveMonths must be at least 360.
    std::array<double, kCurveMonths + 1> sum{};
    if (pathProgress) {
        pathProgress->SetMax(paths);
        pathProgress->SetPosition(0);
    }
    const double rho = correlationOfShocks;
    // With this weight zm has unit variance and correlation rho with za; it is NaN for |rho| above
    // 1.
    const double independent = std::pow(1.0 - rho * rho, 0.5);
    // r, m and v are members reset from the node on every path. Three normals are drawn per month
    // in a fixed order, so reordering them changes every curve.
    for (int path = 0; path < paths; ++path) {
        r = rStart;
        m = mStart;
        v = vStart;
        double account = 1.0;
        for (int t = 1; t <= kCurveMonths; ++t) {
            const double za = random.Normal();
            const double zb = random.Normal();
            const double zc = random.Normal();
            const double zm = rho * za + independent * zb;
            const double rOld = r;
            StepShortRate(za);
            v = v + (meanOfVolMultiple - v) * revToVolMultipleMean + volOfVolMultiple * zc;
            StepMeanReversionPoint(zm);
            // The month's growth uses the mean of the short rate before and after the step,
            // floored at shortRateFloor. That annual rate is compounded over one twelfth of a
            // year.
            account = account * std::pow(std::max(shortRateFloor, (rOld + r) * 0.5) + 1.0, 0.08333333333333333);
            sum[t] += account;
        }
        if (pathProgress) {
            pathProgress->SetPosition(pathProgress->Position() + 1);
            ProcessPendingMessages();
        }
    }
    if (pathProgress) pathProgress->SetPosition(0);

    std::array<double, 10> spot{};
    for (int k = 0; k < 10; ++k) {
        const double mean = sum[kMaturityMonths[k]] / static_cast<double>(paths);
        // The exact test only skips the pow call at one year, where the power would leave the mean
        // unchanged.
        const double growth = kAnnualPower[k] == 1.0 ? mean : std::pow(mean, kAnnualPower[k]);
        spot[k] = growth - 1.0;
    }
    return spot;
}

// Runs on a worker thread with its own model copy; all workers add to the one shared grid, each
// under its node's key. SetSpotRates derives the par yields before the curve is stored.
void DMR_ShortRate_IntGenerator::CurveDatabaseWorker(DMR_ShortRate_IntGenerator& copy)
{
    StateVariableFitterClass& grid = *copy.targetGrid;
    const std::int32_t key = grid.KeyOf(copy.nodeState[0], copy.nodeState[1], copy.nodeState[2]);
    const std::array<double, 10> rates = copy.MonteCarloCurve(copy.nodeState[0], copy.nodeState[1], copy.nodeState[2]);
    auto curve = std::make_unique<YieldCurveClass>();
    curve->SetSpotRates(rates.data());
    grid.AddCurve(key, std::move(curve));
}

// Shows a message and returns false on any failure. Only a complete grid, loaded or built,
// replaces ownedDatabase and curveDatabase.
bool DMR_ShortRate_IntGenerator::BuildCurveDatabase(bool loadIfPresent, const std::string& fileName)
{
    const CurveDatabaseSettings settings = databaseSettings;
    // The build fills a grid of its own; other code sees it only once it is complete.
    auto raw = std::make_shared<StateVariableFitterClass>(3, settings.min, settings.max, settings.step);

    std::error_code existsError;
    // The error_code overload does not throw: if the file's status cannot be read, the test is
    // false and a fresh build runs.
    if (loadIfPresent && std::filesystem::is_regular_file(fileName, existsError)) {
        raw->ReadFile(fileName);
        if (!raw->IsComplete()) {
            ShowBuildError(raw->IncompleteMessage(fileName));
            return false;
        }
        // curveDatabase is a plain pointer into the grid that ownedDatabase keeps alive.
        ownedDatabase = raw;
        curveDatabase = raw.get();
        return true;
    }

    // The parameter set is taken once: a change made meanwhile in an open window reaches no node.
    ParameterListClass snapshot;
    snapshot.CopyFrom(*parameters);
    const std::string title = source;
    const std::unique_ptr<DMR_ShortRate_IntGenerator> loaded = CopyOfLoadedModel();

    const std::int64_t start = clockMicroseconds();
    if (scenarioProgress) {
        scenarioProgress->SetPosition(0);
        scenarioProgress->SetMax(raw->NodeCount());
        if (statusLabel) statusLabel->SetText("Calculations underway");
        ProcessPendingMessages();
    }

    // Declared outside the pool's scope, so the reference each worker lambda holds stays valid
    // until JoinAll.
    WorkerFailures failures;
    {
        ThreadPoolClass pool(settings.threadLimit > 0 ? settings.threadLimit : ThreadPoolClass::HardwareLimit());
        // node counts in loop order, i2 fastest, and is the rank WorkerFailures compares.
        int node = 0;
        for (int i0 = 0; i0 < raw->count[0]; ++i0) {
            for (int i1 = 0; i1 < raw->count[1]; ++i1) {
                for (int i2 = 0; i2 < raw->count[2]; ++i2, ++node) {
                    auto copy = std::make_unique<DMR_ShortRate_IntGenerator>();
                    for (const auto& p : copy->parameters->params) p->SetValue(snapshot.GetValue(p->name));
                    copy->LoadParameters();
                    copy->databaseSettings = settings;
                    copy->targetGrid = raw.get();
                    copy->nodeState[0] = raw->NodeValue(0, i0);
                    copy->nodeState[1] = raw->NodeValue(1, i1);
                    copy->nodeState[2] = raw->NodeValue(2, i2);
                    try {
                        // The lambda owns the copy. A failure inside the worker is caught there,
                        // so no exception leaves the thread, which would end the program; it is
                        // recorded with the node's state.
                        std::thread worker([copy = std::move(copy), node, &failures]() mutable {
                            try {
                                CurveDatabaseWorker(*copy);
                            } catch (const std::exception& e) {
                                failures.Record(node, std::string(e.what()) + " (at " + StateText(copy->nodeState) + ")");
                            } catch (...) {
                                failures.Record(node, "an unknown error (at " + StateText(copy->nodeState) + ")");
                            }
                        });
                        pool.Add(std::move(worker));
                    } catch (const std::exception& e) {
                        // Constructing a std::thread can throw std::system_error; the node is then
                        // recorded as failed and the loop keeps queuing the rest.
                        failures.Record(node, std::string("no worker thread could be started: ") + e.what());
                    }
                    // The bar counts nodes queued, not curves finished.
                    if (scenarioProgress) scenarioProgress->SetPosition(scenarioProgress->Position() + 1);
                    ProcessPendingMessages();
                    if (scenarioProgress) {
                        const int p = scenarioProgress->Position();
                        if (p >= 201 && p % 20 == 0) {
                            if (statusLabel)
                                statusLabel->SetText(
                                    BuildEstimateText(p, scenarioProgress->Max(), clockMicroseconds() - start));
                            ProcessPendingMessages();
                        }
                    }
                }
            }
        }
        pool.JoinAll();
    }
    if (scenarioProgress) {
        if (statusLabel) statusLabel->SetText("");
        scenarioProgress->SetPosition(0);
    }
    // A worker failure is reported in preference to the grid's own incompleteness message.
    if (failures.Any()) {
        ShowBuildError("The yield curve database could not be built: " + failures.Text() +
                       ". No database was written to " + fileName + ".");
        return false;
    }
    if (!raw->IsComplete()) {
        ShowBuildError("The yield curve database could not be built: " + raw->IncompleteReason() +
                       ". No database was written to " + fileName + ".");
        return false;
    }

    // Market price of risk: each curve rises by the fall in zero-coupon prices that a one-year shock of
    // the short rate (and its correlated part in the mean-reversion point) causes, times the price of risk.
    auto priced = std::make_shared<StateVariableFitterClass>(3, settings.min, settings.max, settings.step);
    // Volatilities and the price of risk come from the loaded model, while each node's state is
    // written into this object's nodeState.
    const DMR_ShortRate_IntGenerator& model = *loaded;
    for (int i0 = 0; i0 < raw->count[0]; ++i0) {
        for (int i1 = 0; i1 < raw->count[1]; ++i1) {
            for (int i2 = 0; i2 < raw->count[2]; ++i2) {
                nodeState[0] = raw->NodeValue(0, i0);
                nodeState[1] = raw->NodeValue(1, i1);
                nodeState[2] = raw->NodeValue(2, i2);
                double working[3] = {nodeState[0], nodeState[1], nodeState[2]};
                std::unique_ptr<YieldCurveClass> c0 = raw->CurveAt(working);
                const double r0 = nodeState[0], m0 = nodeState[1];
                double shocked[3] = {
                    r0 + model.VolAt(r0) * sqrt12 * std::exp(model.meanOfVolMultiple - 1.0),
                    m0 + model.MrpVolAt(m0) * sqrt12 * model.correlationOfShocks,
                    nodeState[2]};
                std::unique_ptr<YieldCurveClass> c1 = raw->CurveAt(shocked);
                double delta[10];
                for (int k = 0; k < 10; ++k) {
                    const double tau = MaturityYears[k];
                    // Each delta is the node's zero-coupon price (1 + spot)^−tau minus the shocked
                    // curve's, times the price of risk. Worked example: spot 0.04 at 10 years
                    // prices at about 0.6756; a shocked 0.045 prices at about 0.6439; a price of
                    // risk of 0.5 adds about 0.0159.
                    delta[k] = (std::pow(1.0 + c0->GetSpotRate(k), -tau) - std::pow(1.0 + c1->GetSpotRate(k), -tau)) *
                               model.marketPriceOfRisk;
                }
                // Adds the deltas to the spot rates and rederives the par yields, so the stored
                // curve holds both consistently.
                c0->ShiftSpotRates(delta);
                priced->AddCurve(priced->KeyOf(nodeState[0], nodeState[1], nodeState[2]), std::move(c0));
                if (scenarioProgress) {
                    scenarioProgress->SetPosition(scenarioProgress->Position() + 1);
                    ProcessPendingMessages();
                }
            }
        }
    }
    // The unpriced grid is no longer read; this frees it before the check and the write.
    raw.reset();
    // Parameters inside their bounds can still drive the model off the numbers (a stretch of 0, an "MRP
    // floor" of 0.02); such a database would only give scenarios of garbage.
    for (const auto& [key, curve] : priced->curves) {
        for (int k = 0; k < 10; ++k) {
            // A single non-finite spot rate rejects the whole grid before it replaces any database
            // in use.
            if (!std::isfinite(curve->spotRate[k])) {
                ShowBuildError("The yield curve database could not be built: with these parameters the model gives a "
                               "rate that is not a number (node key " + std::to_string(key) +
                               "). No database was written to " + fileName + ".");
                return false;
            }
        }
    }
    // Installed before the write, so a failed write still leaves this grid in use although false
    // is returned.
    ownedDatabase = priced;
    curveDatabase = priced.get();

    // The writer saves through a temporary file, so a failed write leaves any earlier database intact.
    const bool written = priced->WriteFile(title, fileName, snapshot);
    if (scenarioProgress) scenarioProgress->SetPosition(0);
    if (!written) {
        ShowBuildError("The yield curve database was built but could not be written to " + fileName + ".");
        return false;
    }
    return true;
}

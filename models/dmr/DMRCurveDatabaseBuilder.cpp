#include "models/dmr/DMRCurveDatabaseBuilder.h"

#include "data/AtomicSave.h"
#include "data/MemoryFailure.h"
#include "data/NumberText.h"
#include "data/RandomStream.h"
#include "data/ThreadPool.h"
#include "models/dmr/DMRPathBatch.h"
#include "models/dmr/DMRStateCurves.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/StateVariableFitter.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

constexpr int kCurveMonths = DMR_ShortRate_IntGenerator::kCurveMonths;
const char* const kCaption = "Yield curve database";

std::atomic<CurveBuildTaskHook> taskHook{nullptr};
std::atomic<CurveBuildThreadStartHook> threadStartHook{nullptr};

void BeforeThreadStart(int thread)
{
    if (CurveBuildThreadStartHook hook = threadStartHook.load(std::memory_order_relaxed)) hook(thread);
}

void BeforeTask(int firstNode)
{
    if (CurveBuildTaskHook hook = taskHook.load(std::memory_order_relaxed)) hook(firstNode);
}

void ShowBuildError(const std::string& text)
{
    ShowMessageBox(text, kCaption, MessageIcon::Error);
}

// The first failure of any worker, by node order so that the report does not depend on timing.
class WorkerFailures {
public:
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

// Nodes of one starting v, consecutive in the build's order: they share the volatility multiple's paths.
struct NodeBatch {
    int firstNode = 0;   // in the build's order (i0 outermost, i2 innermost)
    std::vector<std::array<double, 3>> states;
    std::vector<std::int32_t> keys;
};

// Batches of up to 128 nodes: enough states for the vector lanes to keep every worker busy, few enough
// batches for the workers to share the last ones evenly.
std::vector<NodeBatch> NodeBatches(const StateVariableFitterClass& grid)
{
    constexpr std::size_t kBatchNodes = 128;
    std::vector<NodeBatch> batches;
    for (int i2 = 0; i2 < grid.count[2]; ++i2) {
        NodeBatch batch;
        for (int i0 = 0; i0 < grid.count[0]; ++i0)
            for (int i1 = 0; i1 < grid.count[1]; ++i1) {
                if (batch.states.empty()) batch.firstNode = (i0 * grid.count[1] + i1) * grid.count[2] + i2;
                const double x[3] = {grid.NodeValue(0, i0), grid.NodeValue(1, i1), grid.NodeValue(2, i2)};
                batch.states.push_back({x[0], x[1], x[2]});
                batch.keys.push_back(grid.KeyOf(x[0], x[1], x[2]));
                if (batch.states.size() == kBatchNodes) {
                    batches.push_back(std::move(batch));
                    batch = NodeBatch();
                }
            }
        if (!batch.states.empty()) batches.push_back(std::move(batch));
    }
    return batches;
}

// What a worker reports of an exception that carries no text of its own.
const char* const kUnknownFailure = "an unexpected error ended a worker";

// What a worker reports of e: its text, or when memory ran out, that there was not enough to do `doing`.
std::string WorkerFailureText(const std::exception& e, const std::string& doing)
{
    return IsMemoryFailure(e) ? "there is not enough memory to " + doing : std::string(e.what());
}

std::string StateText(const double s[3])
{
    return "r = " + FormatFixed(s[0], 4) + ", m = " + FormatFixed(s[1], 4) + ", v = " + FormatFixed(s[2], 4);
}

} // namespace

DMRCurveDatabaseBuilderClass::DMRCurveDatabaseBuilderClass(const DMR_ShortRate_IntGenerator& model) : model(model) {}

std::string DMRCurveDatabaseBuilderClass::BuildEstimateText(int position, int max, std::int64_t elapsedMicroseconds)
{
    const double elapsedSeconds = static_cast<double>(elapsedMicroseconds) / 1000000.0;
    const double minutes =
        static_cast<double>(max - position + 100) * elapsedSeconds / static_cast<double>(position - 100) / 60.0;
    return "Est. " + FormatFixed(minutes, 0) + " minutes to go";
}

DMRMonteCarloCurve DMRCurveDatabaseBuilderClass::MonteCarloCurve(double rStart, double mStart, double vStart) const
{
    // The same draws at every call, so that curves of neighbouring states differ by their state only; the
    // build's batches compute each state's curve the same way, so a node's curve is this one.
    DMRStateCurvesClass run(model);
    const std::array<double, 10> curve = run.Curves({{rStart, mStart, vStart}}).front();
    return {curve, run.EndState(0)};
}

std::vector<std::array<double, 10>> DMRCurveDatabaseBuilderClass::MonteCarloCurves(
    const std::vector<std::array<double, 3>>& states) const
{
    return DMRStateCurvesClass(model).Curves(states);
}

namespace {

// The raw curves of every node on fixed worker threads, which take batches of nodes in order; every batch
// reads the one set of draws, made first by the first worker. The calling thread only moves the bar, node
// by node as the curves arrive, with the estimate of the time to go, and keeps the windows alive.
class RawCurveBuild {
public:
    RawCurveBuild(const DMR_ShortRate_IntGenerator& building, const DMR_ShortRate_IntGenerator& nodeModel,
                  StateVariableFitterClass& raw, int paths, int threadLimit, std::int64_t start)
        : building(building), nodeModel(nodeModel), raw(raw), paths(paths), start(start), batches(NodeBatches(raw))
    {
        workers = std::max(1, std::min(static_cast<int>(batches.size()),
                                       threadLimit > 0 ? threadLimit : ThreadPoolClass::HardwareLimit()));
    }

    // Runs the build to its end; the first failure by node order, or an empty text. Threads that cannot be
    // started leave the batches to the ones that run; only a build without any fails for it.
    std::string Run()
    {
        std::vector<std::thread> pool;
        pool.reserve(static_cast<std::size_t>(workers));
        try {
            // The draws come first, on a worker, while this thread keeps the windows alive.
            StartWorker(pool, true);
        } catch (const std::exception& e) {
            return std::string("no worker thread could be started: ") + e.what();
        }
        // Without draws (no memory for them) the first worker has ended and reported it.
        if (WaitForDraws()) {
            try {
                while (static_cast<int>(pool.size()) < workers) StartWorker(pool, false);
            } catch (const std::exception&) {
                // Fewer threads than asked for: the ones running share the batches.
            }
        }
        WaitAndShow(static_cast<int>(pool.size()));
        for (std::thread& t : pool) t.join();
        return failures.Any() ? failures.Text() : std::string();
    }

private:
    void StartWorker(std::vector<std::thread>& pool, bool makeDraws)
    {
        BeforeThreadStart(static_cast<int>(pool.size()) + 1);
        pool.emplace_back([this, makeDraws] { Worker(makeDraws); });
    }

    // A failure is caught here and reported by the calling thread, never ends the process.
    void Worker(bool makeDraws)
    {
        try {
            if (makeDraws) {
                BeforeTask(-1);
                DMRPathDraws made = DMRPathDraws::Generate(nodeModel, paths);
                std::lock_guard<std::mutex> guard(lock);
                draws = std::move(made);
                drawsReady = true;
                changed.notify_all();
            }
            for (;;) {
                const int b = nextBatch.fetch_add(1);
                if (b >= static_cast<int>(batches.size())) break;
                ComputeBatch(batches[static_cast<std::size_t>(b)]);
            }
        } catch (const std::exception& e) {
            failures.Record(INT_MAX, WorkerFailureText(e, "draw the model's paths"));
        } catch (...) {
            failures.Record(INT_MAX, kUnknownFailure);
        }
        std::lock_guard<std::mutex> guard(lock);
        ++workersDone;
        changed.notify_all();
    }

    void ComputeBatch(const NodeBatch& batch)
    {
        try {
            BeforeTask(batch.firstNode);
            DMRPathBatchClass runner(nodeModel, batch.states);
            for (int path = 0; path < paths; ++path)
                runner.RunPath(draws.ShortRate(path), draws.Point(path), draws.Multiple(path));
            for (int i = 0; i < runner.StateCount(); ++i) {
                const std::array<double, 10> rates = runner.Curve(i, paths);
                auto curve = std::make_unique<YieldCurveClass>();
                curve->SetSpotRates(rates.data());
                raw.AddCurve(batch.keys[static_cast<std::size_t>(i)], std::move(curve));
            }
        } catch (const std::exception& e) {
            failures.Record(batch.firstNode,
                            WorkerFailureText(e, "compute the curves") + " (at " + StateText(batch.states[0].data()) + ")");
        } catch (...) {
            failures.Record(batch.firstNode, std::string(kUnknownFailure) + " (at " + StateText(batch.states[0].data()) + ")");
        }
        std::lock_guard<std::mutex> guard(lock);
        nodesDone += static_cast<int>(batch.states.size());
        changed.notify_all();
    }

    // True once the draws are made, false when the first worker ended without them.
    bool WaitForDraws()
    {
        for (;;) {
            {
                std::unique_lock<std::mutex> guard(lock);
                changed.wait_for(guard, std::chrono::milliseconds(50));
                if (drawsReady) return true;
                if (workersDone > 0) return false;
            }
            ProcessPendingMessages();
        }
    }

    void WaitAndShow(int untilWorkersDone)
    {
        ProgressBarInterface* bar = building.scenarioProgress;
        int shown = 0;
        for (;;) {
            int done, finished;
            {
                std::unique_lock<std::mutex> guard(lock);
                changed.wait_for(guard, std::chrono::milliseconds(50));
                done = nodesDone;
                finished = workersDone;
            }
            for (; shown < done; ++shown) {
                if (bar) bar->SetPosition(bar->Position() + 1);
                ProcessPendingMessages();
                if (bar) {
                    const int p = bar->Position();
                    if (p >= 201 && p % 20 == 0) {
                        if (building.statusLabel)
                            building.statusLabel->SetText(DMRCurveDatabaseBuilderClass::BuildEstimateText(
                                p, bar->Max(), building.clockMicroseconds() - start));
                        ProcessPendingMessages();
                    }
                }
            }
            ProcessPendingMessages();
            if (finished >= untilWorkersDone) return;
        }
    }

    const DMR_ShortRate_IntGenerator& building;
    const DMR_ShortRate_IntGenerator& nodeModel;
    StateVariableFitterClass& raw;
    const int paths;
    const std::int64_t start;
    const std::vector<NodeBatch> batches;
    int workers = 1;

    WorkerFailures failures;
    std::mutex lock;
    std::condition_variable changed;
    int nodesDone = 0;
    int workersDone = 0;
    std::atomic<int> nextBatch{0};
    DMRPathDraws draws;
    bool drawsReady = false;
};

} // namespace

void SetCurveBuildTaskHook(CurveBuildTaskHook hook) { taskHook.store(hook); }
void SetCurveBuildThreadStartHook(CurveBuildThreadStartHook hook) { threadStartHook.store(hook); }

DMRCurveDatabaseBuild DMRCurveDatabaseBuilderClass::Load(const std::string& fileName) const
{
    const CurveDatabaseSettings& settings = model.databaseSettings;
    auto grid = std::make_shared<StateVariableFitterClass>(3, settings.min, settings.max, settings.step);
    grid->ReadFile(fileName);
    if (!grid->IsComplete()) {
        ShowBuildError(grid->IncompleteMessage(fileName));
        return {};
    }
    DMRCurveDatabaseBuild read;
    read.database = grid;
    read.loaded = true;
    return read;
}

std::string DMRCurveDatabaseBuilderClass::ComputeRawCurves(StateVariableFitterClass& raw) const
{
    const std::int64_t start = model.clockMicroseconds();
    if (model.scenarioProgress) {
        model.scenarioProgress->SetPosition(0);
        model.scenarioProgress->SetMax(raw.NodeCount());
        if (model.statusLabel) model.statusLabel->SetText("Calculations underway");
        ProcessPendingMessages();
    }
    // Every node's model is built as a worker's own copy would be: the snapshot's values set by name into a
    // fresh model (clamped to its bounds) and loaded.
    DMR_ShortRate_IntGenerator nodeModel;
    for (const auto& p : nodeModel.parameters->params) p->SetValue(snapshot.GetValue(p->name));
    nodeModel.LoadParameters();
    RawCurveBuild build(model, nodeModel, raw, std::max(1, model.databaseSettings.paths), model.databaseSettings.threadLimit,
                        start);
    const std::string failure = build.Run();
    if (model.scenarioProgress) {
        if (model.statusLabel) model.statusLabel->SetText("");
        model.scenarioProgress->SetPosition(0);
    }
    return failure;
}

std::shared_ptr<StateVariableFitterClass> DMRCurveDatabaseBuilderClass::PriceMarketRisk(
    const StateVariableFitterClass& raw, const DMR_ShortRate_IntGenerator& loaded, DMRCurveDatabaseBuild& build) const
{
    // The node the pass is at; the model takes over the last one.
    double* const nodeState = build.lastNode;
    build.priced = true;
    // Each curve rises by the fall in zero-coupon prices that a one-year shock of the short rate (and its
    // correlated part in the mean-reversion point) causes, times the price of risk.
    const CurveDatabaseSettings& settings = model.databaseSettings;
    auto priced = std::make_shared<StateVariableFitterClass>(3, settings.min, settings.max, settings.step);
    for (int i0 = 0; i0 < raw.count[0]; ++i0) {
        for (int i1 = 0; i1 < raw.count[1]; ++i1) {
            for (int i2 = 0; i2 < raw.count[2]; ++i2) {
                nodeState[0] = raw.NodeValue(0, i0);
                nodeState[1] = raw.NodeValue(1, i1);
                nodeState[2] = raw.NodeValue(2, i2);
                double working[3] = {nodeState[0], nodeState[1], nodeState[2]};
                std::unique_ptr<YieldCurveClass> c0 = raw.CurveAt(working);
                const double r0 = nodeState[0], m0 = nodeState[1];
                double shocked[3] = {
                    r0 + loaded.VolAt(r0) * model.sqrt12 * std::exp(loaded.meanOfVolMultiple - 1.0),
                    m0 + loaded.MrpVolAt(m0) * model.sqrt12 * loaded.correlationOfShocks,
                    nodeState[2]};
                std::unique_ptr<YieldCurveClass> c1 = raw.CurveAt(shocked);
                double delta[10];
                for (int k = 0; k < 10; ++k) {
                    const double tau = MaturityYears[k];
                    delta[k] = (std::pow(1.0 + c0->GetSpotRate(k), -tau) - std::pow(1.0 + c1->GetSpotRate(k), -tau)) *
                               loaded.marketPriceOfRisk;
                }
                c0->ShiftSpotRates(delta);
                priced->AddCurve(priced->KeyOf(nodeState[0], nodeState[1], nodeState[2]), std::move(c0));
                if (model.scenarioProgress) {
                    model.scenarioProgress->SetPosition(model.scenarioProgress->Position() + 1);
                    ProcessPendingMessages();
                }
            }
        }
    }
    return priced;
}

namespace {

// Parameters inside their bounds can still drive the model off the numbers (a stretch of 0, an "MRP
// floor" of 0.02); such a database would only give scenarios of garbage. The key of the first node with a
// rate that is not a number, or -1.
std::int64_t FirstNodeOffTheNumbers(const StateVariableFitterClass& grid)
{
    for (const auto& [key, curve] : grid.curves)
        for (int k = 0; k < 10; ++k)
            if (!std::isfinite(curve->spotRate[k])) return key;
    return -1;
}

} // namespace

DMRCurveDatabaseBuild DMRCurveDatabaseBuilderClass::Build(bool loadIfPresent, const std::string& fileName)
{
    std::error_code existsError;
    const bool load = loadIfPresent && std::filesystem::is_regular_file(fileName, existsError);
    try {
        return load ? Load(fileName) : BuildGrid(fileName);
    } catch (const std::exception& e) {
        // Wherever memory ran out, nothing is installed and no file is written.
        if (!IsMemoryFailure(e)) throw;
        if (load)
            ShowBuildError("The yield-curve database \"" + fileName + "\" cannot be used: there is not enough memory to read it.");
        else
            ShowBuildError("The yield curve database could not be built: there is not enough memory to build it. No "
                           "database was written to " +
                           fileName + ".");
        return {};
    }
}

DMRCurveDatabaseBuild DMRCurveDatabaseBuilderClass::BuildGrid(const std::string& fileName)
{
    const CurveDatabaseSettings settings = model.databaseSettings;
    snapshot.CopyFrom(*model.parameters);
    title = model.source;
    const std::unique_ptr<DMR_ShortRate_IntGenerator> loaded = model.CopyOfLoadedModel();
    const std::string notWritten = ". No database was written to " + fileName + ".";

    // The build fills a grid of its own; other code sees it only once it is complete.
    DMRCurveDatabaseBuild build;
    auto raw = std::make_shared<StateVariableFitterClass>(3, settings.min, settings.max, settings.step);
    const std::string failure = ComputeRawCurves(*raw);
    if (!failure.empty()) {
        ShowBuildError("The yield curve database could not be built: " + failure + notWritten);
        return build;
    }
    if (!raw->IsComplete()) {
        ShowBuildError("The yield curve database could not be built: " + raw->IncompleteReason() + notWritten);
        return build;
    }
    std::shared_ptr<StateVariableFitterClass> priced = PriceMarketRisk(*raw, *loaded, build);
    raw.reset();
    const std::int64_t offNumbers = FirstNodeOffTheNumbers(*priced);
    if (offNumbers >= 0) {
        ShowBuildError("The yield curve database could not be built: with these parameters the model gives a "
                       "rate that is not a number (node key " + std::to_string(offNumbers) + ")" + notWritten);
        return build;
    }
    build.database = priced;
    return build;
}

bool DMRCurveDatabaseBuilderClass::Write(const StateVariableFitterClass& built, const std::string& fileName) const
{
    // The writer saves through a temporary file, so a failed write leaves any earlier database intact.
    bool written = false;
    SaveFailure failure;
    try {
        written = built.WriteFile(title, fileName, snapshot);
        if (!written) failure = LastSaveFailure();
    } catch (const std::exception& e) {
        if (!IsMemoryFailure(e)) throw;
        failure = SaveFailure{fileName, "there is not enough memory to write it"};
    }
    if (model.scenarioProgress) model.scenarioProgress->SetPosition(0);
    if (!written) {
        // The built grid stays installed: the caller can still generate from it.
        ReportSaveFailure(failure);
        return false;
    }
    return true;
}

// DMRGenerationRunClass::OnWorkers: the run on workers of the program's thread pool, in its steps.
//
// Scenario s lives in place s % window from the start of its first phase until its second phase is done.
// The workers, tasks on the program's thread pool, take the lowest second phase that is ready (its spread
// states chained and its block at most two beyond those handed over), else the next first phase the window
// allows, and leave the pool's thread when there is none. The run's own thread chains the spread states in
// scenario order, hands the finished blocks over in order and sends workers again as phases become ready.
// While no worker has reached a pool thread the run's thread takes phases itself, so the run finishes
// however busy the pool is.
#include "models/dmr/DMRGenerationRun.h"

#include "data/MemoryFailure.h"
#include "data/TaskPool.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>

using namespace dmr_generation;

class DMRGenerationRunClass::OnWorkers {
public:
    OnWorkers(DMRGenerationRunClass& run, int numScenarios, int blockSize, int threads,
              ScenarioDestinationInterface& destination);
    // However the run ends, the workers stop taking phases and leave before its state goes.
    ~OnWorkers();
    OnWorkers(const OnWorkers&) = delete;
    OnWorkers& operator=(const OnWorkers&) = delete;

    // Returns once every block is handed over. Throws the lowest failing scenario's failure once every
    // scenario before it is done, or what a worker met outside any scenario.
    void Run();

private:
    enum Stage : unsigned char { FirstUnderWay, FirstDone, SecondDone };
    enum class Took { Nothing, APhase, Ended };
    using Guard = std::unique_lock<std::mutex>;

    std::size_t Place(int s) const { return static_cast<std::size_t>(s % window); }

    // With the lock held: whether the lowest second phase not taken may start (its spread states chained,
    // no lower scenario failed, its block at most two beyond those handed over) ...
    bool SecondPhaseReady() const;
    // ... and whether the next first phase may (its place in the window free).
    bool FirstPhaseReady() const;

    // Runs phase with the lock released. A scenario's own failure is kept in out; anything else (memory
    // that ran out among it) is kept as the workers' failure, and false ends the worker.
    template <class Phase>
    bool RunUnlocked(Guard& guard, Outcome& out, Phase&& phase);
    Took TakeSecondPhase(Guard& guard);
    Took TakeFirstPhase(Guard& guard);
    // Takes and runs one ready phase; called and returns with the lock held.
    Took TakePhase(Guard& guard);
    // A worker: phases as long as there are any ready.
    void Work();
    // With the lock held: workers sent, up to threads live, when a phase is ready; none spins while the
    // phases under way finish.
    void SendWorkers();

    // The run thread's steps, with the lock held; each true when it did something.
    // The next block, once all its scenarios are done: its end carried into the generator, handed over.
    bool HandOverBlock(Guard& guard);
    // The spread states of the scenarios whose first phases are done, in scenario order.
    bool ChainSpreadStates(Guard& guard);
    // Throws what a worker met outside any scenario, if anything.
    void ThrowWorkersFailure(Guard& guard);
    // Throws the lowest failing scenario's failure once no lower one can fail any more.
    void ThrowScenarioFailure(Guard& guard);

    DMRGenerationRunClass& run;
    const int numScenarios;
    const int blockSize;
    const int threads;
    ScenarioDestinationInterface& destination;
    const int window;
    const int blocks;
    std::vector<Outcome> outcomes;
    std::vector<std::array<double, kFixed>> spreadStarts;
    std::vector<Stage> stage;
    std::vector<EndOfBlock> ends;

    std::mutex lock;
    std::condition_variable progressed;   // the run thread waits here for phases to finish
    int firstTaken = 0;    // first phases of scenarios below this have been taken
    int chained = 0;       // spread states of scenarios below this are chained
    int secondTaken = 0;   // second phases of scenarios below this have been taken
    int completed = 0;     // scenarios below this are done
    int handedBack = 0;    // blocks whose BlockDone has returned
    int failedAt;          // the lowest scenario known to have failed; numScenarios while none has
    bool stop = false;
    std::exception_ptr workerFailure;   // what no scenario's failure explains
    int workersLive = 0;     // workers sent and not yet left
    int workersAtWork = 0;   // workers that reached a pool thread and have not left
    TaskTeamClass team;
};

DMRGenerationRunClass::OnWorkers::OnWorkers(DMRGenerationRunClass& run, int numScenarios, int blockSize, int threads,
                                            ScenarioDestinationInterface& destination)
    : run(run), numScenarios(numScenarios), blockSize(blockSize), threads(threads), destination(destination),
      window(ScenariosUnderWay(blockSize, threads)), blocks((numScenarios - 1) / blockSize + 1),
      outcomes(static_cast<std::size_t>(std::min(window, numScenarios))), spreadStarts(outcomes.size()),
      stage(outcomes.size(), FirstUnderWay), ends(static_cast<std::size_t>(blocks)), failedAt(numScenarios),
      team([this] { Work(); })
{
}

DMRGenerationRunClass::OnWorkers::~OnWorkers()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        stop = true;
    }
    team.Close();
}

bool DMRGenerationRunClass::OnWorkers::SecondPhaseReady() const
{
    const int s = secondTaken;
    return s < chained && s < failedAt && s / blockSize <= handedBack + 1;
}

bool DMRGenerationRunClass::OnWorkers::FirstPhaseReady() const
{
    const int f = firstTaken;
    return f < numScenarios && f < completed + window && f < failedAt;
}

template <class Phase>
bool DMRGenerationRunClass::OnWorkers::RunUnlocked(Guard& guard, Outcome& out, Phase&& phase)
{
    guard.unlock();
    std::exception_ptr failure;
    try {
        phase();
    } catch (const std::exception& e) {
        // Memory that ran out is no scenario's own failure: it keeps its kind for the road to tell.
        if (IsMemoryFailure(e))
            failure = std::current_exception();
        else
            out.error = e.what();
    } catch (...) {
        failure = std::current_exception();
    }
    guard.lock();
    if (!failure) return true;
    if (!workerFailure) workerFailure = failure;
    progressed.notify_one();
    return false;
}

DMRGenerationRunClass::OnWorkers::Took DMRGenerationRunClass::OnWorkers::TakeSecondPhase(Guard& guard)
{
    const int s = secondTaken++;
    Outcome& out = outcomes[Place(s)];
    if (!RunUnlocked(guard, out, [&] {
            run.SecondPhase(s, out, spreadStarts[Place(s)], destination);
            destination.ScenarioDone(s);
        }))
        return Took::Ended;
    if (out.error.empty()) {
        stage[Place(s)] = SecondDone;
        if (s == completed) {
            while (completed < secondTaken && stage[Place(completed)] == SecondDone) ++completed;
            progressed.notify_one();
        }
    } else {
        failedAt = std::min(failedAt, s);
        progressed.notify_one();
    }
    return Took::APhase;
}

DMRGenerationRunClass::OnWorkers::Took DMRGenerationRunClass::OnWorkers::TakeFirstPhase(Guard& guard)
{
    const int f = firstTaken++;
    stage[Place(f)] = FirstUnderWay;
    Outcome& out = outcomes[Place(f)];
    if (!RunUnlocked(guard, out, [&] {
            out.error.clear();
            run.FirstPhase(f, out, destination);
        }))
        return Took::Ended;
    stage[Place(f)] = FirstDone;
    if (!out.error.empty()) failedAt = std::min(failedAt, f);
    if (f == chained) progressed.notify_one();
    return Took::APhase;
}

DMRGenerationRunClass::OnWorkers::Took DMRGenerationRunClass::OnWorkers::TakePhase(Guard& guard)
{
    if (stop) return Took::Nothing;
    if (SecondPhaseReady()) return TakeSecondPhase(guard);
    if (FirstPhaseReady()) return TakeFirstPhase(guard);
    return Took::Nothing;
}

void DMRGenerationRunClass::OnWorkers::Work()
{
    Guard guard(lock);
    ++workersAtWork;
    while (TakePhase(guard) == Took::APhase) {
    }
    --workersAtWork;
    --workersLive;
    progressed.notify_one();
}

void DMRGenerationRunClass::OnWorkers::SendWorkers()
{
    if (stop || !(SecondPhaseReady() || FirstPhaseReady())) return;
    for (; workersLive < threads; ++workersLive) team.Add(1);
}

bool DMRGenerationRunClass::OnWorkers::HandOverBlock(Guard& guard)
{
    const int blockEnd = std::min((handedBack + 1) * blockSize, numScenarios);
    if (handedBack == blocks || completed < blockEnd) return false;
    const int first = handedBack * blockSize;
    guard.unlock();
    run.FinishBlock(first, blockEnd - first, ends[static_cast<std::size_t>(handedBack)]);
    destination.BlockDone(first, blockEnd - first);
    guard.lock();
    ++handedBack;
    SendWorkers();
    return true;
}

bool DMRGenerationRunClass::OnWorkers::ChainSpreadStates(Guard& guard)
{
    int ready = chained;
    while (ready < firstTaken && stage[Place(ready)] == FirstDone) ++ready;
    if (ready == chained) return false;
    const int from = chained;
    guard.unlock();
    // The places of these scenarios stay theirs until their second phases, which wait for this.
    for (int s = from; s < ready; ++s) {
        const Outcome& out = outcomes[Place(s)];
        run.ChainSpreads(out, spreadStarts[Place(s)]);
        if ((s + 1) % blockSize == 0 || s + 1 == numScenarios) ends[static_cast<std::size_t>(s / blockSize)] = EndOf(out);
    }
    guard.lock();
    chained = ready;
    SendWorkers();
    return true;
}

void DMRGenerationRunClass::OnWorkers::ThrowWorkersFailure(Guard& guard)
{
    if (!workerFailure) return;
    const std::exception_ptr failure = workerFailure;
    guard.unlock();
    std::rethrow_exception(failure);
}

void DMRGenerationRunClass::OnWorkers::ThrowScenarioFailure(Guard& guard)
{
    // Every scenario before the failed one is done, so no lower one can fail any more.
    if (failedAt < numScenarios && completed == failedAt) {
        const std::string error = outcomes[Place(failedAt)].error;
        guard.unlock();
        throw std::runtime_error(error);
    }
}

void DMRGenerationRunClass::OnWorkers::Run()
{
    Guard guard(lock);
    SendWorkers();
    for (;;) {
        ThrowWorkersFailure(guard);
        if (HandOverBlock(guard)) continue;
        if (handedBack == blocks) return;
        ThrowScenarioFailure(guard);
        if (ChainSpreadStates(guard)) continue;
        if (workersAtWork == 0 && TakePhase(guard) != Took::Nothing) continue;
        SendWorkers();
        progressed.wait(guard);
    }
}

void DMRGenerationRunClass::RunOnWorkers(int numScenarios, int blockSize, int threads,
                                         ScenarioDestinationInterface& destination)
{
    OnWorkers(*this, numScenarios, blockSize, threads, destination).Run();
}

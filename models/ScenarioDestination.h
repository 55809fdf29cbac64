#pragma once
// Where a model's generation run puts its scenarios, and the sizes a run works in: what the models that
// generate block by block (StreamedGeneratorInterface) and the callers that take the blocks (the set stream,
// the set in memory) share, so that neither needs the other's headers.

// Where a run puts the series of scenario s, numPeriods + 1 points each. Funds in model order (the DMR
// model's: the four equity funds, then the six bond funds; a model of rates only has none).
class ScenarioDestinationInterface {
public:
    virtual ~ScenarioDestinationInterface() = default;
    virtual double* Rates(int s, int maturity) = 0;
    virtual double* FundReturns(int s, int fund) = 0;
    virtual double* FundWealth(int s, int fund) = 0;
    // On the worker that completed scenario s, as soon as its series are final: the run writes no more to
    // them, and starts scenario s + ScenariosUnderWay(...) only once this call has returned. The run
    // finishes no scenario more than two blocks beyond the blocks handed over: this is called for a scenario
    // of block c only once BlockDone of block c - 2 has returned.
    virtual void ScenarioDone(int) {}
    // On the calling thread, in order, once scenarios first .. first + count - 1 are complete. It may wait
    // (until the destination has room for what comes next: the workers go on meanwhile). An exception
    // thrown here ends the run.
    virtual void BlockDone(int first, int count) = 0;
};

// The block size a run on threads threads uses when the caller has no reason for another.
int DefaultScenarioBlockSize(int threads);
// How many scenarios a run in blocks of blockSize on threads threads (> 0) has under way at most: scenario
// s starts only once ScenarioDone(s - ScenariosUnderWay(...)) has returned, so a destination that keeps this
// many scenarios' series, in the place of s modulo this count, can reuse that memory.
int ScenariosUnderWay(int blockSize, int threads);

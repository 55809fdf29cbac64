#include "models/ScenarioDestination.h"

#include <algorithm>

int DefaultScenarioBlockSize(int threads)
{
    // Blocks of whole fifties keep the progress bar's steps those of a sequential run.
    return 50 * std::max(1, (threads + 1) / 2);
}

int ScenariosUnderWay(int blockSize, int threads)
{
    // A block's worth keeps every worker busy while one of them is slow on the oldest scenario; with small
    // blocks, still a couple of scenarios per worker.
    return std::max(std::max(1, blockSize), 2 * std::max(1, threads));
}

#pragma once
// The Monte Carlo curves of a few chosen states (the curve-from-state window's state and its shocked
// twin) over the model's databaseSettings.paths paths of the seed-123 draws, on the program's threads.
// The draws are one stream, made in path order block by block; the blocks' paths run on the threads,
// each path's money-market account on its own, and the accounts are then added in path order, so the
// sums are the very additions of one thread running every path in turn: the same bits on any thread
// count (databaseSettings.threadLimit, 0 for every hardware thread). Between blocks the calling thread
// moves pathProgress and keeps the windows alive.
#include <array>
#include <vector>

class DMR_ShortRate_IntGenerator;

// One state's Monte Carlo curve and where its last path ended (which the model's r, m and v take over).
struct DMRMonteCarloCurve {
    std::array<double, 10> spot;
    std::array<double, 3> end;
};

class DMRStateCurvesClass {
public:
    explicit DMRStateCurvesClass(const DMR_ShortRate_IntGenerator& model);

    // The ten spot rates of each state; each state's curve is the one it gets alone or in any batch.
    std::vector<std::array<double, 10>> Curves(const std::vector<std::array<double, 3>>& states);
    // Where the last path of state i ended (after Curves).
    std::array<double, 3> EndState(int i) const { return ends[static_cast<std::size_t>(i)]; }
    // Paths run per block: the unit of the threads' work and of the progress shown.
    static constexpr int kBlockPaths = 256;

private:
    const DMR_ShortRate_IntGenerator& model;
    std::vector<std::array<double, 3>> ends;
};

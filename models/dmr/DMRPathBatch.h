#pragma once
// Monte Carlo curves of the DMR model for many starting states at once. Every state of a yield-curve
// database build sees the same draws (seed 123), so one path's draws serve a whole batch of states: the
// states run side by side in vector lanes, each lane doing exactly the arithmetic of the one-state curve,
// and the volatility multiple's path (which depends on its start and the draws only) is computed once per
// distinct start. The one difference from the one-state arithmetic is the monthly growth factor, a power
// of 1/12 computed by a vectorised logarithm and exponential that may differ from std::pow in the last
// bit; the curves stay within 1e-13 of it. A lane's result never depends on the other lanes, so a state
// gets the same curve in any batch, on any thread.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class DMR_ShortRate_IntGenerator;

// The draws of paths, three normals a month in the order the model takes them: the short rate's, the
// (correlated) mean-reversion point's and the volatility multiple's.
struct DMRPathDraws {
    // Draws of paths 0 .. paths - 1 from a fresh stream seeded with 123, all held in memory.
    static DMRPathDraws Generate(const DMR_ShortRate_IntGenerator& model, int paths);
    const double* ShortRate(int path) const { return za.data() + static_cast<std::size_t>(path) * months; }
    const double* Point(int path) const { return zm.data() + static_cast<std::size_t>(path) * months; }
    const double* Multiple(int path) const { return zc.data() + static_cast<std::size_t>(path) * months; }
    int paths = 0;
    int months = 0;
    std::vector<double> za, zm, zc;
};

class DMRPathBatchClass {
public:
    // The loaded rate parameters of model are copied; states are (r, m, v) triples.
    DMRPathBatchClass(const DMR_ShortRate_IntGenerator& model, const std::vector<std::array<double, 3>>& states);

    // One path of 360 months for every state: za, zm, zc hold the month's three draws (zm already correlated).
    void RunPath(const double* za, const double* zm, const double* zc);
    // The spot curve of state i after paths paths (the mean accumulation turned into ten annual rates).
    std::array<double, 10> Curve(int i, int paths) const;
    // As RunPath, with the paths before forgotten: the sums become this path's account alone.
    void RunPathAlone(const double* za, const double* zm, const double* zc);
    // State i's money-market account summed over the paths run (since the last RunPathAlone, which counts),
    // months 0 .. 360, into sum.
    void AccountSums(int i, double* sum) const;
    // Where state i's last path ended.
    std::array<double, 3> EndState(int i) const;
    int StateCount() const { return static_cast<int>(states.size()); }

    // The loaded rate parameters the monthly step needs, with the products and differences it forms from
    // them alone taken once (the same doubles the step would form).
    struct Constants {
        double U, alphaU, Zr, Fm, Fr, muV, alphaV, sigmaV;
        double kamHigh, kamHighInverse, kamLow, kamLowInverse, kamOne;   // stretch x reversion to the current mean
        double KmHigh, KmLow;
        double at2, at6, at14, zero, at14less6, at6less2, twoLessZero;     // short-rate volatility by level
        double mAt2, mAt6, mAt14, mZero, mAt14less6, mAt6less2, mTwoLessZero;   // mean-reversion point's
    };

private:
    void Run(const double* za, const double* zm, const double* zc, bool fresh);

    Constants c{};
    std::vector<std::array<double, 3>> states;
    // Lanes: vectors of kLanes states that share a start of the volatility multiple; unused lanes repeat a state.
    std::vector<double> laneR, laneM;     // starting r, m per lane
    std::vector<int> laneState;           // state of each lane (-1: a repeat whose result is dropped)
    std::vector<int> vectorLevel;         // index into levels, per vector
    std::vector<double> levels;           // distinct starting v
    std::vector<double> sums;             // per vector, per month 0..360, kLanes running sums
    std::vector<double> endR, endM;       // per lane
    std::vector<double> endV;             // per level
    std::vector<double> growthScale;      // per level, per month: exp(v - 1) before the month's step
};

// The batch's kernel is compiled for several vector widths and the widest this processor runs is used.
// For tests: the names of those it can run, widest first, and a way to use one (false for an unknown
// name; not while batches run).
std::vector<std::string> UsablePathKernelNames();
bool UsePathKernel(const std::string& name);

// x^(1/12) for n values as the batch computes it (for tests of its accuracy).
void VectorTwelfthRoots(const double* x, double* out, int n);

#pragma once
// The yield-curve database of the DMR model: a regular grid over the model state (short rate r,
// mean-reversion point m, volatility-multiple state v), one spot curve at the ten standard maturities
// per node, and its ".curves" file. It answers which curve belongs to a state (trilinear interpolation)
// and which state best explains a curve (a scan of the nodes, then a coordinate search).
//
// Node (i0, i1, i2) stands for the state min + i * step and is stored under the key
// i0 + 100 * i1 + 10000 * i2, so the key is unique only while the first two dimensions have at most
// 100 nodes each.
#include "data/ParameterList.h"
#include "data/YieldCurve.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class StateVariableFitterClass {
public:
    // The default grid: r from -0.05 to 0.25, m from -0.05 to 0.21 by 0.005, v from 0 to 2 by 0.5.
    StateVariableFitterClass();
    // Copies the bounds. Every grid of the system has three dimensions; any other numVars is refused
    // with std::invalid_argument.
    StateVariableFitterClass(int32_t numVars, const double* min, const double* max, const double* step);
    StateVariableFitterClass(const StateVariableFitterClass&) = delete;
    StateVariableFitterClass& operator=(const StateVariableFitterClass&) = delete;

    // The only operation that may run on several threads at once. The first curve stored under a key
    // wins; a later one is released.
    void AddCurve(int32_t key, std::unique_ptr<YieldCurveClass> curve);

    double NodeValue(int32_t dim, int32_t index) const { return index * step[dim] + min[dim]; }
    // The key of the node at or just below the state; the 1e-7 makes a node's own state (as
    // NodeValue computes it) give back that node's indices despite rounding.
    int32_t KeyOf(double x0, double x1, double x2) const;
    // The curve stored under key, or nullptr. Never inserts.
    const YieldCurveClass* FindCurve(int32_t key) const;

    // The curve interpolated between the eight nodes around state. The state is first clamped to the
    // grid, in the caller's array. Throws std::domain_error for a state that is not a number and
    // std::runtime_error when a node it needs is missing (callers check IsComplete first).
    std::unique_ptr<YieldCurveClass> CurveAt(double state[3]) const;
    // The two halves of CurveAt, for code that keeps the node curves elsewhere. LocateCell clamps state
    // in place and gives the cell's lower node and the fractions of the way to the upper one (errors as
    // CurveAt); InterpolateCorners weights the spot rates of the cell's corners, in kCorners order, into sums.
    static constexpr int kCorners[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                           {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    void LocateCell(double state[3], int32_t index[3], double frac[3]) const;
    static void InterpolateCorners(const double frac[3], const double* const cornerSpot[8], double sums[10]);
    // The spot rates of a node's curve (derived into buffer when it holds only par yields); nullptr when
    // the node is missing.
    const double* NodeSpotRates(int32_t i0, int32_t i1, int32_t i2, double buffer[10]) const;
    // Sum over the ten maturities of (spot rate - target)^2.
    static double CurveFitError(const YieldCurveClass& curve, const double target[10]);
    // The state (r, m, v) whose curve is closest to target (ten spot rates). Always set: when no node
    // comes within an error of 1000 (a target that is not a number), the grid's lowest corner.
    // Throws like CurveAt on a grid with missing nodes.
    std::array<double, 3> FitState(const double target[10]) const;

    // Writes the ".curves" file: title row, a "Parameter" row per parameter ("%.4f"), a "State variable"
    // row per dimension ("%.6f"), a row per node in ascending key order (key, ten spot rates "%.6f").
    // False when the file could not be written completely.
    bool WriteFile(const std::string& title, const std::string& fileName,
                   const ParameterListClass& parameters) const;
    // Replaces the curves (and, through its "State variable" rows, the bounds) from a ".curves" file and
    // returns its parameters as read, unclamped. A missing file reads as an empty one; a short row ends the
    // reading silently. Whether the result can be used is told by IsComplete / IncompleteReason.
    std::unique_ptr<ParameterListClass> ReadFile(const std::string& fileName);

    // Empty when the grid can serve CurveAt and FitState: after ReadFile, the file opened and had exactly
    // three "State variable" rows; the bounds are finite, every step above 0, every dimension has at least
    // two nodes, the first two at most 100; and every node of those bounds is stored. Otherwise a short
    // text saying what is wrong, for instance "the node with key 1203 is missing".
    std::string IncompleteReason() const;
    bool IsComplete() const { return IncompleteReason().empty(); }
    // The message a caller shows when it refuses an incomplete grid read from fileName.
    std::string IncompleteMessage(const std::string& fileName) const;

    int32_t NodeCount() const;   // nodes the bounds call for (the product of count)
    int32_t CurveCount() const { return static_cast<int32_t>(curves.size()); }

    std::map<int32_t, std::unique_ptr<YieldCurveClass>> curves;
    int32_t numVars = 3;
    std::vector<double> min;
    std::vector<double> max;
    std::vector<double> step;
    std::vector<int32_t> count;
    std::mutex mutex;

private:
    void SetBounds(int32_t dim, double lo, double hi, double by);
    const YieldCurveClass& NodeCurve(int32_t key) const;

    // What a read found wrong with the file itself (not opened, too few or too many "State variable" rows).
    std::string readProblem;
};

#pragma once
// The spot curves of a complete yield-curve database laid out as one flat array of nodes, for the hot loop
// of scenario generation: a state's spot rates without a curve object, a map lookup or an allocation, with
// exactly the digits that StateVariableFitterClass::CurveAt gives.
#include <cstdint>
#include <vector>

class StateVariableFitterClass;

class DenseCurveGridClass {
public:
    // Copies the spot rates of every node of grid, which must outlive this object (its bounds locate the
    // cells); std::runtime_error when a node is missing or the grid cannot interpolate (callers check
    // IsComplete first).
    explicit DenseCurveGridClass(const StateVariableFitterClass& grid);

    // The spot rates of StateVariableFitterClass::CurveAt(state), with its clamping of state (in the
    // caller's array) and its errors.
    void SpotRatesAt(double state[3], double spot[10]) const;

private:
    const StateVariableFitterClass& cells;
    std::int32_t count[3] = {};
    // Node (i0, i1, i2) at ((i2 * count[1] + i1) * count[0] + i0) * 10.
    std::vector<double> nodes;
    std::int64_t stride[3] = {};
    std::int64_t cornerOffset[8] = {};
};

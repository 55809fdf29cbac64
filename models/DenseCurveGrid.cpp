/*
 * Copies every node's ten spot rates out of a StateVariableFitterClass into one flat vector and
 * answers state lookups from it. The constructor fills the nodes, then precomputes the strides and
 * the offset of each of the eight cell corners. SpotRatesAt lets the fitter locate the cell and
 * its fractions, finds the cell's eight corner nodes by adding those offsets to the cell's base,
 * and hands them to the fitter's own corner interpolation. The fitter stays referenced after
 * construction for cell location.
 */
#include "models/DenseCurveGrid.h"

#include "models/StateVariableFitter.h"

#include <stdexcept>
#include <string>

DenseCurveGridClass::DenseCurveGridClass(const StateVariableFitterClass& grid) : cells(grid)
{
    for (int d = 0; d < 3; ++d) {
        count[d] = grid.count[d];
        if (count[d] < 2) throw std::runtime_error("The yield-curve database's grid cannot interpolate.");
    }
    // Ten doubles per node; counts {4, 5, 6}, for example, give strides {10, 40, 200} and 1,200
    // doubles in all.
    stride[0] = 10;
    stride[1] = stride[0] * count[0];
    stride[2] = stride[1] * count[1];
    nodes.resize(static_cast<std::size_t>(stride[2] * count[2]));
    for (int32_t i2 = 0; i2 < count[2]; ++i2)
        for (int32_t i1 = 0; i1 < count[1]; ++i1)
            for (int32_t i0 = 0; i0 < count[0]; ++i0) {
                double buffer[10];
                const double* spot = grid.NodeSpotRates(i0, i1, i2, buffer);
                if (!spot)
                    throw std::runtime_error("The yield-curve database has no curve for the node (" +
                                             std::to_string(i0) + ", " + std::to_string(i1) + ", " +
                                             std::to_string(i2) + ")");
                double* node = nodes.data() + i0 * stride[0] + i1 * stride[1] + i2 * stride[2];
                for (int k = 0; k < 10; ++k) node[k] = spot[k];
            }
    for (int c = 0; c < 8; ++c) {
        cornerOffset[c] = 0;
        for (int d = 0; d < 3; ++d) cornerOffset[c] += StateVariableFitterClass::kCorners[c][d] * stride[d];
    }
}

void DenseCurveGridClass::SpotRatesAt(double state[3], double spot[10]) const
{
    std::int32_t index[3];
    double frac[3];
    cells.LocateCell(state, index, frac);
    const double* base = nodes.data() + index[0] * stride[0] + index[1] * stride[1] + index[2] * stride[2];
    const double* cornerSpot[8];
    for (int c = 0; c < 8; ++c) cornerSpot[c] = base + cornerOffset[c];
    StateVariableFitterClass::InterpolateCorners(frac, cornerSpot, spot);
}

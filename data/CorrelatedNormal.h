#pragma once
// Correlates n series of m independent normal draws by the Cholesky factor of a correlation matrix.
#include "data/Array2D.h"

#include <cstdint>

class CorrelatedNormalClass {
public:
    // Stores n, m and the correlation matrix (borrowed: it must outlive this object's use), sizes the
    // draws to n x m zeros and factors the matrix. A matrix that is not positive definite gives NaN
    // entries without a message. Throws std::invalid_argument when correlation is null or smaller
    // than n x n.
    void Setup(std::uint32_t n, std::uint32_t m, const Array2DClass* correlation);

    void SetIndependent(std::uint32_t variable, std::uint32_t draw, double value) { independent(variable, draw) = value; }
    // correlated[i][t] := sum over k of factor[i][k] * independent[k][t], for every draw and variable.
    void Correlate();
    double GetCorrelated(std::uint32_t variable, std::uint32_t draw) const { return correlated(variable, draw); }
    const Array2DClass& Factor() const { return factor; }

private:
    std::uint32_t n = 0;
    std::uint32_t m = 0;
    const Array2DClass* correlation = nullptr;
    Array2DClass factor;
    Array2DClass independent;
    Array2DClass correlated;
};

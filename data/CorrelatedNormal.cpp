/*
 * Setup builds a lower-triangular Cholesky factor of the borrowed matrix into factor and sizes the
 * arrays. Correlate then multiplies that factor by the draws SetIndependent stored, one draw
 * column at a time. Setup must therefore come first.
 */
#include "data/CorrelatedNormal.h"

#include <cmath>
#include <stdexcept>

void CorrelatedNormalClass::Setup(std::uint32_t newN, std::uint32_t newM, const Array2DClass* matrix)
{
    if (!matrix || matrix->Rows() < newN || matrix->Cols() < newN)
        throw std::invalid_argument("The correlation matrix must have at least as many rows and columns as variables.");
    n = newN;
    m = newM;
    correlation = matrix;
    independent.Resize(n, m);
    correlated.Resize(n, m);
    factor.Resize(n, n);
    if (n == 0) return;
    const Array2DClass& c = *correlation;
    factor(0, 0) = std::pow(c(0, 0), 0.5);
    for (std::uint32_t i = 1; i < n; ++i) {
        for (std::uint32_t j = 0; j < i; ++j) {
            double sum = 0.0;
            for (std::uint32_t k = 0; k < j; ++k) sum += factor(i, k) * factor(j, k);
            // Rows are filled in order, so row j and its diagonal are already known; for c = [[1,
            // 0.5], [0.5, 1]] this gives factor(1, 0) = 0.5 and factor(1, 1) = sqrt(0.75) ≈ 0.866.
            factor(i, j) = (c(i, j) - sum) / factor(j, j);
        }
        double sum = 0.0;
        for (std::uint32_t k = 0; k < i; ++k) sum += factor(i, k) * factor(i, k);
        factor(i, i) = std::pow(c(i, i) - sum, 0.5);
    }
}

void CorrelatedNormalClass::Correlate()
{
    for (std::uint32_t t = 0; t < m; ++t)
        for (std::uint32_t i = 0; i < n; ++i) {
            double sum = 0.0;
            for (std::uint32_t k = 0; k < n; ++k) sum += factor(i, k) * independent(k, t);
            correlated(i, t) = sum;
        }
}

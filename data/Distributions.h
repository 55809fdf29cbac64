#pragma once
// The standard normal quantile and the normal scores of a Clayton copula.
#include "data/Matrix.h"

#include <vector>

// The standard normal quantile by Acklam's rational approximation (no refinement step). Sets errno:
// 0 normally (also for a NaN argument, which gives NaN); EDOM with 0.0 outside [0, 1]; ERANGE with
// -infinity at 0 and +infinity at 1. Never throws.
double NormalInverse(double p);

// Normal scores of a Clayton copula by the gamma-frailty construction. Each column of *uniforms is one
// draw of the copula, its rows the dependent components sharing one frailty. A private MT19937-64
// seeded with seed (sign-extended) gives one frailty uniform per column, in column order; then as
// ClaytonNormalScoresFromUniforms. *uniforms is overwritten with -ln of its values. A theta whose
// 1/theta is not a finite positive number throws std::domain_error before any draw.
MatrixClass ClaytonNormalScores(double theta, MatrixClass* uniforms, int seed);

// The same from given frailty uniforms (one per column; std::invalid_argument when there are fewer).
// Uniforms of exactly 0.0 are taken as 2^-64 and of exactly 1.0 as the double below 1.0 (both the
// frailty uniforms and *uniforms), and a copula uniform that rounds to 0.0 or 1.0 is held at those
// bounds as well, so every score is finite. std::invalid_argument when a row of *uniforms is shorter
// than the first.
MatrixClass ClaytonNormalScoresFromUniforms(double theta, MatrixClass* uniforms,
                                            const std::vector<double>& frailtyUniforms);

// The smallest uniform draw above 0 (one engine step times 2^-64) and the largest below 1.
inline constexpr double kSmallestUniform = 0x1.0p-64;
inline constexpr double kLargestUniform = 1.0 - 0x1.0p-53;

// a when a > b, else b; a when a < b, else b (so a NaN in a gives b).
inline double Max(double a, double b) { return a > b ? a : b; }
inline double Min(double a, double b) { return a < b ? a : b; }

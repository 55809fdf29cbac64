// The fit of a factor state to a yield curve. Three factors and ten maturities: the fit solves exactly
// at the 3-month rate and a pair of longer maturities, judges each solution at all ten, and keeps the
// best. When no exact solution has three positive factors it retries on curves whose long end is lifted,
// then lowered, step by step, and as a last resort takes a fixed state.
#include "models/cir3/CIR3_ShortRate_IntGenerator.h"

#include "data/Matrix.h"
#include "data/YieldCurve.h"

#include <cmath>

namespace {

const double kNoFit = 1e10;

}  // namespace

double CIR3_ShortRate_IntGenerator::CurveFitError(YieldCurveClass& curve, const double rates[10])
{
    double sum = 0.0;
    for (int i = 0; i < 10; ++i) {
        const double d = curve.GetSpotRate(i) - rates[i];
        sum += d * d;
    }
    return sum;
}

bool CIR3_ShortRate_IntGenerator::SolveStateForCurve(YieldCurveClass& curve, int a, int b, int c)
{
    MatrixClass m(3, 3);
    MatrixClass y(3, 1);
    const int index[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        const double tau = MaturityYears[index[k]];
        const double r = curve.GetSpotRate(index[k]);
        CalcRiskNeutralAB(tau);
        for (int j = 0; j < 3; ++j) m.rows[k][j] = B[j];
        // The target enters as a continuously compounded rate, so at these maturities the model's
        // annual-effective rate of the solution is exp(r) - 1.
        y.rows[k][0] = (shift * tau - r * tau) - (A[0] + A[1] + A[2]);
    }
    bool ok = true;
    const MatrixClass inverse = MatrixInverse(m, &ok);
    if (!ok) return false;
    const MatrixClass x = MatrixMultiply(inverse, y);
    for (int j = 0; j < 3; ++j) candidateState[j] = x.rows[j][0];
    // A factor that is not a number is refused like a non-positive one.
    for (int j = 0; j < 3; ++j)
        if (!(candidateState[j] > 0.0) || !std::isfinite(candidateState[j])) return false;
    const std::vector<double> rates = CurveFromState(candidateState);
    for (int i = 0; i < 10; ++i) candidateRates[i] = rates[i];
    return true;
}

void CIR3_ShortRate_IntGenerator::KeepCandidate()
{
    for (int j = 0; j < 3; ++j) fittedState[j] = candidateState[j];
    for (int i = 0; i < 10; ++i) fittedRates[i] = candidateRates[i];
}

CIR3FitRoute CIR3_ShortRate_IntGenerator::FitStateToCurve(YieldCurveClass& curve)
{
    double best = kNoFit;
    for (int i = 1; i <= 8; ++i)
        for (int j = i + 1; j <= 9; ++j) {
            if (!SolveStateForCurve(curve, 0, i, j)) continue;
            const double e = CurveFitError(curve, candidateRates);
            if (e < best) {
                KeepCandidate();
                best = e;
            }
        }
    if (best != kNoFit) return fitRoute = CIR3FitRoute::Pair;

    // The retries move only the 7- and 30-year values, and take the trial values as par yields of a
    // working curve whose spot rates are bootstrapped anew.
    double trial[10];
    for (int i = 0; i < 10; ++i) trial[i] = curve.GetSpotRate(i);
    YieldCurveClass working;
    const auto tryAll = [&](double step7, double step30) {
        for (int k = 0; k < 9; ++k) {
            trial[6] += step7;
            trial[9] += step30;
            working.SetParYields(trial);
            if (!SolveStateForCurve(working, 0, 6, 9)) continue;
            const double e = CurveFitError(working, candidateRates);
            if (e < best) {
                KeepCandidate();
                best = e;
            }
        }
    };
    tryAll(0.001, 0.002);
    if (best != kNoFit) return fitRoute = CIR3FitRoute::RaisedLongEnd;

    trial[6] -= 0.01;
    trial[9] -= 0.02;
    tryAll(-0.001, -0.002);
    if (best != kNoFit) return fitRoute = CIR3FitRoute::LoweredLongEnd;

    for (int j = 0; j < 3; ++j) fittedState[j] = 0.01;
    for (int i = 0; i < 10; ++i) fittedRates[i] = 0.03;
    return fitRoute = CIR3FitRoute::Fallback;
}

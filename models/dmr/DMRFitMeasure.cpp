/*
 * Reads a curve database file and measures how well its parameters fit history. The constructor
 * reads the grid, rejects it unless complete, then sets up a generator on the file's parameters
 * and points it at the grid. MeasureFit fits each historical month's ten spot rates to a grid
 * state and records the fit error. From the second month on it also records the noise of the short
 * rate's move in volatility units. DistributionScore compares two samples at nine percentile
 * levels and fills scoreTable.
 */
#include "models/dmr/DMRFitMeasure.h"

#include "data/HistoricalCurves.h"
#include "data/Percentile.h"
#include "data/YieldCurve.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/StateVariableFitter.h"

#include <stdexcept>

DMRFitMeasureClass::DMRFitMeasureClass(const std::string& curveDatabaseFile)
    : historicalCurves(std::make_unique<HistoricalCurvesClass>()),
      grid(std::make_unique<StateVariableFitterClass>())
{
    // ReadFile hands back the parameter list stored with the grid; it is moved into the generator
    // below, and parameters then borrows it from there.
    std::unique_ptr<ParameterListClass> list = grid->ReadFile(curveDatabaseFile);
    if (!grid->IsComplete()) throw std::runtime_error(grid->IncompleteMessage(curveDatabaseFile));
    generator = std::make_unique<DMR_ShortRate_IntGenerator>();
    generator->SetParameters(std::move(list));
    generator->LoadParameters();
    generator->curveDatabase = grid.get();
    parameters = generator->parameters.get();
}

DMRFitMeasureClass::~DMRFitMeasureClass() = default;

bool DMRFitMeasureClass::MeasureFit()
{
    const DMR_ShortRate_IntGenerator& g = *generator;
    // The state fitted for the month before; read only when first is false, so its zero start
    // never enters a noise value.
    double previous[3] = {};
    return MeasureEveryMonth(
        *historicalCurves, records, progressBar, avgFitError, avgNoise,
        [&](std::int32_t, YieldCurveClass& curve, bool first, FitRecordClass& record) {
            double target[10];
            for (int k = 0; k < 10; ++k) target[k] = curve.GetSpotRate(k);
            std::array<double, 3> s = grid->FitState(target);
            std::unique_ptr<YieldCurveClass> model = grid->CurveAt(s.data());
            for (int j = 0; j < 3; ++j) record.state[j] = s[j];
            record.fitError = HistoricalFitError(*model, curve);
            if (!first) {
                // The expected move differs from the model's own step on purpose: the stretch is never
                // inverted, the rate is not capped, and the divisor leaves out the volatility multiple.
                const double x = s[0], xp = previous[0], yp = previous[1], u = g.ultMeanRevPoint;
                double f = 1.0;
                // The stretch applies only when the previous mean-reversion point lies beyond the
                // ultimate point on the far side from the rate: above both for revHighStretch,
                // below both for revLowStretch; otherwise the factor stays 1.
                if (xp < yp && yp > u) f = g.revHighStretch;
                else if (yp < xp && yp < u) f = g.revLowStretch;
                const double vol = g.VolAt(xp);
                // At the zero-volatility point the move has no scale; 0 rather than an infinity.
                record.noise = vol == 0.0 ? 0.0 : (x - (xp + f * g.revToCurrentMean * (yp - xp))) / vol;
            }
            for (int j = 0; j < 3; ++j) previous[j] = s[j];
        });
}

double DMRFitMeasureClass::DistributionScore(std::vector<double> first, std::vector<double> second)
{
    static const double levels[9] = {0.99, 0.95, 0.85, 0.7, 0.5, 0.3, 0.15, 0.05, 0.01};
    if (first.empty() || second.empty()) throw std::invalid_argument("A distribution score needs two samples of at least one value.");
    double score = 0.0;
    for (int k = 0; k < 9; ++k) {
        const double a = Percentile(first.data(), static_cast<int>(first.size()), levels[k]);
        const double b = Percentile(second.data(), static_cast<int>(second.size()), levels[k]);
        const double d = (a - b) * (a - b);
        double term = d;
        // At the four highest levels a first percentile above the second counts double, at 0.3 one
        // below counts double, and at the three lowest one below counts four times and one above
        // twice. Other misses count once. For example, a = 0.02 and b = 0.03 at 0.05 give d =
        // 0.0001, a term of 0.0004 and 0.04 added to the score.
        if (k <= 3 && b < a) term = 2.0 * d;
        else if (k == 5 && a < b) term = 2.0 * d;
        else if (k >= 6) term = a < b ? 4.0 * d : 2.0 * d;
        score += 100.0 * term;
        scoreTable[k][0] = levels[k];
        scoreTable[k][1] = a;
        scoreTable[k][2] = b;
    }
    return score;
}

/*
 * Measures a CIR3 parameter set against history: for each month that MeasureEveryMonth hands over,
 * it fits the three factors to that month's curve and records them, the fit error of the model
 * curve at those factors and, from the second month on, the standardized noise of the summed
 * factor move.
 */
#include "models/cir3/CIR3FitMeasure.h"

#include "data/HistoricalCurves.h"
#include "data/ParameterList.h"
#include "data/YieldCurve.h"
#include "models/cir3/CIR3_ShortRate_IntGenerator.h"

#include <stdexcept>

namespace {

// 0.015 / sqrt(12): a monthly volatility of 1.5% a year for the sum of the factors.
const double kNoiseScale = 0.004330127018922193;

}  // namespace

CIR3FitMeasureClass::CIR3FitMeasureClass(const std::string& parameterFile)
    : historicalCurves(std::make_unique<HistoricalCurvesClass>()),
      generator(std::make_unique<CIR3_ShortRate_IntGenerator>())
{
    // The file is read into a separate list first, so a failing read throws before the generator's
    // list changes.
    generator->parameters->CopyFrom(*CIR3_ShortRate_IntGenerator::ReadParameterSet(parameterFile));
    generator->LoadParameters();
    parameters = generator->parameters.get();
}

CIR3FitMeasureClass::~CIR3FitMeasureClass() = default;

bool CIR3FitMeasureClass::MeasureFit()
{
    CIR3_ShortRate_IntGenerator& g = *generator;
    // This check runs before records is cleared, so a refused set leaves the previous records as
    // they were.
    g.RequireDefinedParameters();
    records.clear();
    double previous[3] = {};
    return MeasureEveryMonth(
        *historicalCurves, records, progressBar, avgFitError, avgNoise,
        [&](std::int32_t, YieldCurveClass& curve, bool first, FitRecordClass& record) {
            g.FitStateToCurve(curve);
            const double* x = g.fittedState;
            YieldCurveClass model;
            model.SetSpotRates(g.CurveFromState(x).data());
            for (int j = 0; j < 3; ++j) record.state[j] = x[j];
            record.fitError = HistoricalFitError(model, curve);
            if (!first) {
                // The drift uses this month's factors, not the previous month's.
                double drift = 0.0;
                for (int j = 0; j < 3; ++j) drift += g.rwRev[j] * (g.rwMean[j] - x[j]);
                // rwRev is already the monthly fraction here; a sum that moves 0.001 with no drift
                // gives a noise of 0.001 / 0.00433, about 0.23.
                record.noise = ((x[0] + x[1] + x[2]) - (previous[0] + previous[1] + previous[2]) - drift) / kNoiseScale;
            }
            for (int j = 0; j < 3; ++j) previous[j] = x[j];
        });
}

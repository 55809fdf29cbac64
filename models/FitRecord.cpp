/*
 * Scores a fitted curve against history, and runs a per-month measure over the history while
 * gathering records and averages.
 */
#include "models/FitRecord.h"

#include "data/HistoricalCurves.h"
#include "data/UiSeams.h"
#include "data/YieldCurve.h"

#include <cmath>

double HistoricalFitError(YieldCurveClass& model, YieldCurveClass& target)
{
    double sum = 0.0;
    for (int k = 0; k < 10; ++k) {
        const double d = model.GetSpotRate(k) - target.GetSpotRate(k);
        // The 10,000 scaling applies to each squared difference: a 0.01 gap at one maturity adds
        // 1.0.
        sum += 10000.0 * (d * d);
    }
    return sum;
}

bool MeasureEveryMonth(HistoricalCurvesClass& history, FitRecordMap& records, ProgressBarInterface* progressBar,
                       double& avgFitError, double& avgNoise, const MonthMeasure& measureMonth)
{
    avgFitError = 0.0;
    avgNoise = 0.0;
    const int n = history.Count();
    // Without months there is nothing to average: 0/0 would give averages that are not numbers.
    if (n == 0) return false;
    int i = 0;
    for (auto& [month, curve] : history.curves) {
        auto record = std::make_unique<FitRecordClass>();
        measureMonth(month, curve, i == 0, *record);
        avgFitError += record->fitError;
        avgNoise += std::fabs(record->noise);
        // An existing record for the month stays; the new one is destroyed here, after its values
        // were summed.
        records.try_emplace(month, std::move(record));
        ++i;
        // The bar runs from 20 toward 100: with n = 200, month 10 gives 24 and month 200 gives
        // 100.
        if (progressBar && i % 10 == 0) progressBar->SetPosition(static_cast<int>(i * 80.0 / n + 20.0));
    }
    avgFitError = avgFitError / n;
    avgNoise = avgNoise / n;
    return true;
}

#pragma once
// One month's result of a historical fit measure, and the month loop that both measures share: every
// month of the history in ascending order, one record per month, the progress bar from 20 to 100 in
// steps of ten months, and the two averages over all months.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class HistoricalCurvesClass;
class ProgressBarInterface;
class YieldCurveClass;

class FitRecordClass {
public:
    // The fitted state: (short rate, mean-reversion point, vol-multiple state) for the DMR model, the three
    // factors for CIR3.
    double state[3] = {};
    // 10,000 x the sum over the ten maturities of the squared difference of model and historical spot rates.
    double fitError = 0.0;
    // The month's move in standard errors; 0 for the first month.
    double noise = 0.0;
};

// Months as year * 100 + month, ascending.
using FitRecordMap = std::map<std::int32_t, std::unique_ptr<FitRecordClass>>;

// 10,000 x sum_k (model_k - target_k)^2 over the ten spot rates.
double HistoricalFitError(YieldCurveClass& model, YieldCurveClass& target);

// Measures one month: fills the record from the month's curve; first is true for the earliest month.
using MonthMeasure = std::function<void(std::int32_t month, YieldCurveClass& curve, bool first, FitRecordClass& record)>;

// Runs measureMonth over every month of history. A month that already has a record keeps it (its new
// result still counts in the averages). avgFitError and avgNoise (of the absolute noise) are means over
// all months, the first month's zero noise included. Returns false, with both averages 0 and no record
// added, when the history holds no month.
bool MeasureEveryMonth(HistoricalCurvesClass& history, FitRecordMap& records, ProgressBarInterface* progressBar,
                       double& avgFitError, double& avgNoise, const MonthMeasure& measureMonth);

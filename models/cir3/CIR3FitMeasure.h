#pragma once
// How well a CIR3 parameter set explains the historical month-end curves: per month, the fit error of the
// closed-form curve at the fitted factors and the noise of the factors' summed move against the
// real-world drift, in standard errors of a 1.5% yearly volatility.
#include "models/FitRecord.h"

#include <memory>
#include <string>

class CIR3_ShortRate_IntGenerator;
class HistoricalCurvesClass;
class ParameterListClass;
class ProgressBarInterface;

class CIR3FitMeasureClass {
public:
    // Loads the working folder's history and a CIR3 generator whose parameter list is read from
    // parameterFile (a reduced parameter file) and loaded. Throws std::runtime_error naming the file when
    // it cannot be read, CIR3ParameterSetError (a std::runtime_error) when it does not hold the model's 19
    // parameters. Values that leave the model undefined still open; measuring refuses them.
    explicit CIR3FitMeasureClass(const std::string& parameterFile);
    ~CIR3FitMeasureClass();
    CIR3FitMeasureClass(const CIR3FitMeasureClass&) = delete;
    CIR3FitMeasureClass& operator=(const CIR3FitMeasureClass&) = delete;

    // Measures the generator's loaded values: clears and refills records and the two averages. False when
    // the history holds no month (averages 0, no records). Throws std::invalid_argument, before anything
    // changes, when the loaded values leave the model undefined.
    bool MeasureFit();

    double avgFitError = 0.0;
    double avgNoise = 0.0;
    std::unique_ptr<HistoricalCurvesClass> historicalCurves;
    std::unique_ptr<CIR3_ShortRate_IntGenerator> generator;
    // The generator's parameter list, which the CIR3 window edits, saves and reads.
    ParameterListClass* parameters = nullptr;
    ProgressBarInterface* progressBar = nullptr;
    FitRecordMap records;
};

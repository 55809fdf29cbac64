#pragma once
// How well a DMR parameter set explains the historical month-end curves, through its yield-curve database
// (".curves" file): per month, the fit error of the grid's best curve and the noise of the fitted short
// rate's move against the model's expected move, in standard errors.
#include "models/FitRecord.h"

#include <memory>
#include <string>
#include <vector>

class DMR_ShortRate_IntGenerator;
class HistoricalCurvesClass;
class ParameterListClass;
class ProgressBarInterface;
class StateVariableFitterClass;

class DMRFitMeasureClass {
public:
    // Loads the working folder's history, the grid of curveDatabaseFile and a DMR generator on the file's
    // parameters. Throws std::runtime_error naming the file when the grid is missing or incomplete (a
    // grid without every node cannot be fitted).
    explicit DMRFitMeasureClass(const std::string& curveDatabaseFile);
    ~DMRFitMeasureClass();
    DMRFitMeasureClass(const DMRFitMeasureClass&) = delete;
    DMRFitMeasureClass& operator=(const DMRFitMeasureClass&) = delete;

    // Fills records and the two averages. False when the history holds no month (averages 0, no records).
    bool MeasureFit();

    // The score of two samples against each other at nine percentile levels (0.99 .. 0.01), weighting
    // misses in the tails; row k of scoreTable receives (level, percentile of first, percentile of second).
    // Both samples need at least one value.
    double DistributionScore(std::vector<double> first, std::vector<double> second);

    double avgFitError = 0.0;
    double avgNoise = 0.0;
    std::unique_ptr<HistoricalCurvesClass> historicalCurves;
    std::unique_ptr<StateVariableFitterClass> grid;
    // Points to grid; declared after it so that it goes first.
    std::unique_ptr<DMR_ShortRate_IntGenerator> generator;
    // The file's parameter rows, owned by the generator.
    ParameterListClass* parameters = nullptr;
    ProgressBarInterface* progressBar = nullptr;
    FitRecordMap records;
    double scoreTable[9][3] = {};
};

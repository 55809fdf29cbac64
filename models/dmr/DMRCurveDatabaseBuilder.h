#pragma once
// The DMR yield-curve database build: a Monte Carlo curve at every node of the state grid on worker
// threads, then the market-price-of-risk pass, then the ".curves" file. The model's parameters and build
// settings are only read, its progress bars and status label moved; the built (or loaded) grid is handed
// back for the model to install before the file is written.
#include "data/ParameterList.h"
#include "models/dmr/DMRStateCurves.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DMR_ShortRate_IntGenerator;
class ParameterListClass;
class StateVariableFitterClass;

// What a build hands back to its model.
struct DMRCurveDatabaseBuild {
    // The grid built or read; null when the build failed (already shown to the user).
    std::shared_ptr<StateVariableFitterClass> database;
    // Read from an existing file: nothing to write.
    bool loaded = false;
    // The node the market-price-of-risk pass ended on, once the pass has run (the model's nodeState).
    bool priced = false;
    double lastNode[3] = {0.0, 0.0, 0.0};
};

class DMRCurveDatabaseBuilderClass {
public:
    explicit DMRCurveDatabaseBuilderClass(const DMR_ShortRate_IntGenerator& model);

    // DMR_ShortRate_IntGenerator::BuildCurveDatabase, in two steps: the grid, built for the parameters as
    // they are now (or read from fileName with loadIfPresent), then, once the model has installed it, the
    // file with those parameters; false when the file could not be written, shown to the user. Memory that
    // runs out is told as the other failures are, in the build's own words.
    DMRCurveDatabaseBuild Build(bool loadIfPresent, const std::string& fileName);
    bool Write(const StateVariableFitterClass& built, const std::string& fileName) const;
    // DMR_ShortRate_IntGenerator::MonteCarloCurve and MonteCarloCurves.
    DMRMonteCarloCurve MonteCarloCurve(double rStart, double mStart, double vStart) const;
    std::vector<std::array<double, 10>> MonteCarloCurves(const std::vector<std::array<double, 3>>& states) const;
    // DMR_ShortRate_IntGenerator::BuildEstimateText.
    static std::string BuildEstimateText(int position, int max, std::int64_t elapsedMicroseconds);

private:
    // The steps of Build: an existing file read instead, or the grid built (BuildGrid): the raw Monte Carlo
    // curve of every node on the workers (the first failure by node order, or an empty text), then the pass
    // that adds the market price of risk to every curve.
    DMRCurveDatabaseBuild Load(const std::string& fileName) const;
    DMRCurveDatabaseBuild BuildGrid(const std::string& fileName);
    std::string ComputeRawCurves(StateVariableFitterClass& raw) const;
    std::shared_ptr<StateVariableFitterClass> PriceMarketRisk(const StateVariableFitterClass& raw,
                                                              const DMR_ShortRate_IntGenerator& loaded,
                                                              DMRCurveDatabaseBuild& build) const;

    const DMR_ShortRate_IntGenerator& model;
    // The parameter set and title taken when the build starts: a change made meanwhile in an open window
    // reaches neither a node nor the file.
    ParameterListClass snapshot;
    std::string title;
};

// Test hook of the database build: called on a worker before each of its tasks, with -1 before the draws and
// then with the first node (in the build's order: r outermost, v innermost) of each batch of nodes; what it
// throws is that worker's failure. nullptr: none (normal use).
using CurveBuildTaskHook = void (*)(int firstNode);
void SetCurveBuildTaskHook(CurveBuildTaskHook hook);

// Test hook of the database build: called before the build starts its thread-th worker thread (1-based);
// what it throws stands for the system refusing that thread. nullptr: none (normal use).
using CurveBuildThreadStartHook = void (*)(int thread);
void SetCurveBuildThreadStartHook(CurveBuildThreadStartHook hook);

#pragma once
// The DMR yield-curve database build: a Monte Carlo curve at every node of the state grid on worker
// threads, then the market-price-of-risk pass, then the ".curves" file. The model's parameters, build
// settings, progress bars and status label are the ones the build reads and moves; the built (or loaded)
// grid becomes the model's database.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DMR_ShortRate_IntGenerator;
class DMRPathBatchClass;
class ParameterListClass;
class StateVariableFitterClass;

class DMRCurveDatabaseBuilderClass {
public:
    explicit DMRCurveDatabaseBuilderClass(DMR_ShortRate_IntGenerator& model);

    // DMR_ShortRate_IntGenerator::BuildCurveDatabase.
    bool Build(bool loadIfPresent, const std::string& fileName);
    // DMR_ShortRate_IntGenerator::MonteCarloCurve and MonteCarloCurves.
    std::array<double, 10> MonteCarloCurve(double rStart, double mStart, double vStart);
    std::vector<std::array<double, 10>> MonteCarloCurves(const std::vector<std::array<double, 3>>& states);
    // DMR_ShortRate_IntGenerator::BuildEstimateText.
    static std::string BuildEstimateText(int position, int max, std::int64_t elapsedMicroseconds);

private:
    // The steps of Build: an existing file read instead; the raw Monte Carlo curve of every node on the
    // workers (the first failure by node order, or an empty text); the pass that adds the market price of
    // risk to every curve.
    bool Load(const std::string& fileName);
    std::string ComputeRawCurves(StateVariableFitterClass& raw, const ParameterListClass& snapshot);
    std::shared_ptr<StateVariableFitterClass> PriceMarketRisk(const StateVariableFitterClass& raw,
                                                              const DMR_ShortRate_IntGenerator& loaded);
    // Runs databaseSettings.paths paths of the seed-123 draws through batch, moving pathProgress; the
    // number of paths run.
    int RunCurvePaths(DMRPathBatchClass& batch);

    DMR_ShortRate_IntGenerator& model;
};

// Test hook of the database build: called on a worker before each of its tasks, with -1 before the draws and
// then with the first node (in the build's order: r outermost, v innermost) of each batch of nodes; what it
// throws is that worker's failure. nullptr: none (normal use).
using CurveBuildTaskHook = void (*)(int firstNode);
void SetCurveBuildTaskHook(CurveBuildTaskHook hook);

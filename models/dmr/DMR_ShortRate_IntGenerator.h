#pragma once
// The DMR short-rate model: a monthly short rate r reverting towards a moving mean-reversion point m,
// which reverts towards a fixed ultimate level, with a level-dependent volatility scaled by the
// stochastic multiple exp(v - 1). Parameters are entered per year and converted once by LoadParameters.
// The model holds its parameters and its monthly step; its longer jobs are classes of their own that the
// members below hand the work to (DMR_ShortRate_IntGeneratorJobs.cpp), and that read the model through its
// public members (a const reference) and hand back what they produced for those members to install: the
// parameter file (DMRParameterFileClass), the yield-curve database build
// (DMRCurveDatabaseBuilderClass), scenario generation (DMRScenarioGenerationClass, whose run is
// DMRGenerationRunClass) and the straightforward reference (DMRStraightforwardClass).
#include "models/ScenarioGenerator.h"
#include "models/StreamedGenerator.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ScenarioDestinationInterface;
class StateVariableFitterClass;
struct DMRGenerationResult;
struct DMRMonteCarloCurve;

// The grid and path count of a yield-curve database build. The defaults are the production build; tests
// shrink them (fewer nodes, fewer paths, a set number of worker threads) without changing the algorithm.
struct CurveDatabaseSettings {
    double min[3] = {-0.05, -0.01, 0.0};
    double max[3] = {0.25, 0.21, 2.0};
    double step[3] = {0.005, 0.005, 0.5};
    int paths = 50000;
    // Worker threads alive at once; 0 means one per hardware thread.
    int threadLimit = 0;
};

class DMR_ShortRate_IntGenerator : public ScenarioGeneratorClass, public StreamedGeneratorInterface {
public:
    static constexpr int kNumFunds = 10;
    // Months of a Monte Carlo curve: the 30-year maturity.
    static constexpr int kCurveMonths = 360;

    DMR_ShortRate_IntGenerator();
    ~DMR_ShortRate_IntGenerator() override;

    // --- parameters and steps ---
    // Reads the 22 rate parameters by name; volatilities are divided by sqrt(12), reversion speeds x
    // become the monthly fractions 1 - exp(-x/12). The list keeps the annual values.
    void LoadParameters();
    // Monthly volatility of the short rate at level x (piecewise linear through the zero point and
    // the 2%, 6% and 14% points, flat above 14%, negative below the zero point).
    double VolAt(double x) const;
    // The same rule for the mean-reversion point, with the "MRP floor" as its zero point.
    double MrpVolAt(double x) const;
    void StepShortRate(double z);
    void StepVolMultiple(double z);
    // Uses the short rate current at the call (the month's new rate).
    void StepMeanReversionPoint(double z);
    // One month: short rate, volatility multiple, mean-reversion point; z = short-rate, mean-reversion-
    // point and volatility-multiple shocks, used unchanged.
    void Step(const double z[3]);

    // --- parameter files ---
    // Writes the title, the rate parameters and the fund groups (fixed-income funds first); false when the
    // file could not be written completely.
    [[nodiscard]] bool SaveParameters(const std::string& path);
    // The same, telling the file and the reason of a failure.
    [[nodiscard]] bool SaveParameters(const std::string& path, SaveFailure* failure);
    // Reads a parameter file, clamping every value to the built-in bounds; throws std::out_of_range for a
    // file without a first row or a short "Parameter" row, and a FileReadError (file, line, reason) for a
    // file from which no parameter of the model is recognised or whose value is not a number. A refused
    // file changes nothing. Runs LoadParameters at the end.
    void ReadParameters(const std::string& path);
    std::vector<double> TermPremiums() override;

    // --- yield-curve database (the grid of curves that generation reads) ---
    // Builds curveDatabase for the loaded parameters and writes it to fileName; with loadIfPresent an
    // existing file is read instead. False when the build failed (a worker's error, parameters that drive
    // the model to rates that are not numbers, an incomplete file to load, a file that could not be
    // written), each already shown to the user through a message box.
    bool BuildCurveDatabase(bool loadIfPresent, const std::string& fileName);
    // Spot rates at the ten standard maturities from the mean accumulation of a money-market account over
    // databaseSettings.paths paths of 360 months started at (r, m, v); the same draws (seed 123) every call.
    // Computed as a build computes a node (DMRPathBatchClass), so it is that node's raw curve to the last bit.
    std::array<double, 10> MonteCarloCurve(double rStart, double mStart, double vStart);
    // The curves of several states in one pass over the same draws: each is the curve MonteCarloCurve
    // gives for its state alone, to the last bit, at little more than the cost of one when the states
    // share their v. Leaves r, m and v as they were.
    std::vector<std::array<double, 10>> MonteCarloCurves(const std::vector<std::array<double, 3>>& states);
    // The ten spot rates from the money-market account summed over paths paths, months 0 .. 360.
    // (With the model: the build's batches and the straightforward reference both turn sums into a curve.)
    static std::array<double, 10> CurveFromAccountSums(const double sum[kCurveMonths + 1], int paths);
    // "Est. N minutes to go" for the bar at position out of max after elapsedMicroseconds: the nodes left
    // (counting the 100 whose workers may still run) at the pace of the nodes past the first 100.
    static std::string BuildEstimateText(int position, int max, std::int64_t elapsedMicroseconds);

    // --- generation ---
    // Throws std::runtime_error with a message for the user when no complete database is set or the
    // model state stops being a number.
    std::unique_ptr<ScenarioSetClass> GenerateScenarios(int numScenarios, int numPeriods) override;
    // The same scenarios into the caller's destination (StreamedGeneratorInterface), the bar moving as
    // blocks complete.
    void GenerateInto(int numScenarios, int numPeriods, ScenarioDestinationInterface& destination, bool convertToPar,
                      int blockSize = 0) override;
    // The names of fundGenerators, in model order.
    std::vector<std::string> FundsInModelOrder() const override;
    int GenerationThreadCount() const override;

    // --- straightforward reference ---
    // The same results as GenerateScenarios by the plain sequential order: one stream for the run, a curve
    // object per database lookup, both curves of a month built for the bond funds. Kept for the tests that
    // check the fast path bit for bit and for the benchmark that measures it.
    std::unique_ptr<ScenarioSetClass> GenerateScenariosStraightforward(int numScenarios, int numPeriods);
    // MonteCarloCurve one state at a time with std::pow, the per-node computation the build's curves stay
    // within 1e-13 of.
    std::array<double, 10> MonteCarloCurveStraightforward(double rStart, double mStart, double vStart);

    // In model order: four equity funds, then six fixed-income funds. Owned by the model.
    std::array<FundReturnGeneratorClass*, kNumFunds> fundGenerators{};
    std::int32_t numEquityFunds = 4;
    std::int32_t numFixedFunds = 6;

    // Loaded values of the 22 rate parameters, monthly where converted.
    double ultMeanRevPoint = 0.0;       // U
    double revToUltMean = 0.0;          // alpha U
    double mrpVolAt2 = 0.0;             // mu2
    double mrpVolAt6 = 0.0;             // mu6
    double mrpVolAt14 = 0.0;            // mu14
    double mrpFloor = 0.0;              // Fm
    double mrpLowStretch = 0.0;         // Km_lo
    double mrpHighStretch = 0.0;        // Km_hi
    double zeroRevPoint = 0.0;          // Zr
    double revToCurrentMean = 0.0;      // alpha m
    double revLowStretch = 0.0;         // Kr_lo
    double revHighStretch = 0.0;        // Kr_hi
    double volAt2 = 0.0;                // s2
    double volAt6 = 0.0;                // s6
    double volAt14 = 0.0;               // s14
    double zeroVolPoint = 0.0;          // Zv
    double meanOfVolMultiple = 0.0;     // mu v
    double volOfVolMultiple = 0.0;      // sigma v
    double revToVolMultipleMean = 0.0;  // alpha v
    double correlationOfShocks = 0.0;   // rho
    double marketPriceOfRisk = 0.0;     // pi
    double shortRateFloor = 0.0;        // Fr

    const double sqrt12 = 3.4641016151377544;

    // The database that generation reads; set by its owner (a window or a measure) or by a build.
    StateVariableFitterClass* curveDatabase = nullptr;
    // A new model with this one's loaded rate fields and build settings, to step a state of its own.
    std::unique_ptr<DMR_ShortRate_IntGenerator> CopyOfLoadedModel() const;
    // The last node of the build's market-price-of-risk pass, set when the pass is over.
    double nodeState[3] = {0.0, 0.0, 0.0};
    double startState[3] = {0.0, 0.0, 0.0};
    double r = 0.0;
    double m = 0.0;
    double v = 0.0;

    CurveDatabaseSettings databaseSettings;
    // Worker threads of a generation run; 0 means one per hardware thread. The set is the same for any count.
    int generationThreads = 0;
    // Microseconds of a clock for the build's estimate of the time to go; tests replace it.
    std::function<std::int64_t()> clockMicroseconds;

    // Parameter names in list order (the loaded fields follow this order).
    static const std::array<const char*, 22> kParameterNames;
    // Starting-rate names in maturity order.
    static const std::array<const char*, 10> kStartingRateNames;

private:
    // What a job handed back becomes the model's: a generation run's funds, starting state, seed and end
    // state (then its failure is thrown again, else its set returned); a Monte Carlo curve's end state.
    std::unique_ptr<ScenarioSetClass> TakeGenerationResult(DMRGenerationResult&& result);
    std::array<double, 10> TakeEndState(const DMRMonteCarloCurve& curve);
    // A database the model keeps for itself (one it built or loaded) becomes curveDatabase.
    void InstallCurveDatabase(std::shared_ptr<StateVariableFitterClass> database);
    // The fresh funds of a generation run (kNumFunds, in model order) become fundGenerators; the model
    // keeps them until the next run.
    void UseRunFunds(std::vector<std::unique_ptr<FundReturnGeneratorClass>> funds);

    std::vector<std::unique_ptr<FundReturnGeneratorClass>> constructedFunds;
    // The fresh funds of the last generation run, which fundGenerators points to after it.
    std::vector<std::unique_ptr<FundReturnGeneratorClass>> runFunds;
    // A database this model built or loaded itself (shared_ptr: deletable where the grid's type is unknown).
    std::shared_ptr<StateVariableFitterClass> ownedDatabase;
};

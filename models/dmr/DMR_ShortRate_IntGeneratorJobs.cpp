// The model's members that hand a longer job to the class that does it. The jobs read the model through
// its public members (a const reference) and hand back what they produced, which these members install.
#include "models/dmr/DMR_ShortRate_IntGenerator.h"

#include "data/ScenarioSet.h"
#include "models/dmr/DMRCurveDatabaseBuilder.h"
#include "models/dmr/DMRParameterFile.h"
#include "models/dmr/DMRScenarioGeneration.h"
#include "models/dmr/DMRStraightforward.h"

bool DMR_ShortRate_IntGenerator::SaveParameters(const std::string& path) { return SaveParameters(path, nullptr); }

bool DMR_ShortRate_IntGenerator::SaveParameters(const std::string& path, SaveFailure* failure)
{
    // The file's name is the source even when it cannot be written.
    source = DMRParameterFileClass::TitleFromPath(path);
    return DMRParameterFileClass(*this).Save(path, failure);
}

void DMR_ShortRate_IntGenerator::ReadParameters(const std::string& path)
{
    const DMRParameterFileRead read = DMRParameterFileClass(*this).Read(path);
    if (read.source) source = *read.source;
    if (read.failure) std::rethrow_exception(read.failure);
    // Each value is clamped to its parameter's built-in bounds.
    for (const DMRParameterFileRead::Setting& s : read.settings) s.list->SetValue(s.name, s.value);
    LoadParameters();
}

bool DMR_ShortRate_IntGenerator::BuildCurveDatabase(bool loadIfPresent, const std::string& fileName)
{
    DMRCurveDatabaseBuilderClass builder(*this);
    const DMRCurveDatabaseBuild built = builder.Build(loadIfPresent, fileName);
    if (built.priced)
        for (int d = 0; d < 3; ++d) nodeState[d] = built.lastNode[d];
    if (!built.database) return false;
    // Installed before the file is written, so a grid whose file fails can still generate.
    InstallCurveDatabase(built.database);
    return built.loaded || builder.Write(*built.database, fileName);
}

std::array<double, 10> DMR_ShortRate_IntGenerator::MonteCarloCurve(double rStart, double mStart, double vStart)
{
    return TakeEndState(DMRCurveDatabaseBuilderClass(*this).MonteCarloCurve(rStart, mStart, vStart));
}

std::array<double, 10> DMR_ShortRate_IntGenerator::TakeEndState(const DMRMonteCarloCurve& curve)
{
    r = curve.end[0];
    m = curve.end[1];
    v = curve.end[2];
    return curve.spot;
}

std::vector<std::array<double, 10>> DMR_ShortRate_IntGenerator::MonteCarloCurves(
    const std::vector<std::array<double, 3>>& states)
{
    return DMRCurveDatabaseBuilderClass(*this).MonteCarloCurves(states);
}

std::string DMR_ShortRate_IntGenerator::BuildEstimateText(int position, int max, std::int64_t elapsedMicroseconds)
{
    return DMRCurveDatabaseBuilderClass::BuildEstimateText(position, max, elapsedMicroseconds);
}

// Generation checks its database before anything changes, then runs on the loaded parameters.
std::unique_ptr<ScenarioSetClass> DMR_ShortRate_IntGenerator::GenerateScenarios(int numScenarios, int numPeriods)
{
    const DMRScenarioGenerationClass generation(*this);
    const StateVariableFitterClass& database = generation.UsableDatabase();
    LoadParameters();
    return TakeGenerationResult(generation.GenerateScenarios(database, numScenarios, numPeriods));
}

void DMR_ShortRate_IntGenerator::GenerateInto(int numScenarios, int numPeriods, ScenarioDestinationInterface& destination,
                                              bool convertToPar, int blockSize)
{
    const DMRScenarioGenerationClass generation(*this);
    const StateVariableFitterClass& database = generation.UsableDatabase();
    LoadParameters();
    TakeGenerationResult(
        generation.GenerateInto(database, numScenarios, numPeriods, destination, convertToPar, blockSize));
}

std::unique_ptr<ScenarioSetClass> DMR_ShortRate_IntGenerator::GenerateScenariosStraightforward(int numScenarios,
                                                                                               int numPeriods)
{
    const DMRStraightforwardClass straightforward(*this);
    const StateVariableFitterClass& database = straightforward.UsableDatabase();
    LoadParameters();
    return TakeGenerationResult(straightforward.GenerateScenarios(database, numScenarios, numPeriods));
}

std::unique_ptr<ScenarioSetClass> DMR_ShortRate_IntGenerator::TakeGenerationResult(DMRGenerationResult&& result)
{
    // Taken over whether the run ended or stopped: a stopped run leaves what it had changed, as it always has.
    if (!result.funds.empty()) UseRunFunds(std::move(result.funds));
    for (int d = 0; d < 3; ++d) startState[d] = result.startState[d];
    seed = result.seed;
    r = result.state[0];
    m = result.state[1];
    v = result.state[2];
    if (result.failure) std::rethrow_exception(result.failure);
    return std::move(result.set);
}

std::array<double, 10> DMR_ShortRate_IntGenerator::MonteCarloCurveStraightforward(double rStart, double mStart,
                                                                                   double vStart)
{
    return TakeEndState(DMRStraightforwardClass(*this).MonteCarloCurve(rStart, mStart, vStart));
}

// The model's members that hand a longer job to the class that does it; the jobs see the model only
// through its public members.
#include "models/dmr/DMR_ShortRate_IntGenerator.h"

#include "data/ScenarioSet.h"
#include "models/dmr/DMRCurveDatabaseBuilder.h"
#include "models/dmr/DMRParameterFile.h"
#include "models/dmr/DMRScenarioGeneration.h"
#include "models/dmr/DMRStraightforward.h"

bool DMR_ShortRate_IntGenerator::SaveParameters(const std::string& path) { return SaveParameters(path, nullptr); }

bool DMR_ShortRate_IntGenerator::SaveParameters(const std::string& path, SaveFailure* failure)
{
    return DMRParameterFileClass(*this).Save(path, failure);
}

void DMR_ShortRate_IntGenerator::ReadParameters(const std::string& path) { DMRParameterFileClass(*this).Read(path); }

bool DMR_ShortRate_IntGenerator::BuildCurveDatabase(bool loadIfPresent, const std::string& fileName)
{
    return DMRCurveDatabaseBuilderClass(*this).Build(loadIfPresent, fileName);
}

std::array<double, 10> DMR_ShortRate_IntGenerator::MonteCarloCurve(double rStart, double mStart, double vStart)
{
    return DMRCurveDatabaseBuilderClass(*this).MonteCarloCurve(rStart, mStart, vStart);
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

std::unique_ptr<ScenarioSetClass> DMR_ShortRate_IntGenerator::GenerateScenarios(int numScenarios, int numPeriods)
{
    return DMRScenarioGenerationClass(*this).GenerateScenarios(numScenarios, numPeriods);
}

void DMR_ShortRate_IntGenerator::GenerateInto(int numScenarios, int numPeriods, ScenarioDestinationInterface& destination,
                                              bool convertToPar, int blockSize)
{
    DMRScenarioGenerationClass(*this).GenerateInto(numScenarios, numPeriods, destination, convertToPar, blockSize);
}

std::unique_ptr<ScenarioSetClass> DMR_ShortRate_IntGenerator::GenerateScenariosStraightforward(int numScenarios,
                                                                                               int numPeriods)
{
    return DMRStraightforwardClass(*this).GenerateScenarios(numScenarios, numPeriods);
}

std::array<double, 10> DMR_ShortRate_IntGenerator::MonteCarloCurveStraightforward(double rStart, double mStart,
                                                                                   double vStart)
{
    return DMRStraightforwardClass(*this).MonteCarloCurve(rStart, mStart, vStart);
}

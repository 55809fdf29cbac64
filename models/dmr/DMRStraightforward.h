#pragma once
// The straightforward order of the DMR model's hot loops, kept as the reference that the fast paths are
// tested against bit for bit and measured against in the benchmarks. Nothing in the program calls it.
#include <array>
#include <memory>

class DMR_ShortRate_IntGenerator;
class ScenarioSetClass;

class DMRStraightforwardClass {
public:
    explicit DMRStraightforwardClass(DMR_ShortRate_IntGenerator& model);

    // DMR_ShortRate_IntGenerator::GenerateScenariosStraightforward: one stream for the run, a curve object
    // per database lookup, both curves of a month built for the bond funds.
    std::unique_ptr<ScenarioSetClass> GenerateScenarios(int numScenarios, int numPeriods);
    // DMR_ShortRate_IntGenerator::MonteCarloCurveStraightforward: one state at a time with std::pow.
    std::array<double, 10> MonteCarloCurve(double rStart, double mStart, double vStart);

private:
    DMR_ShortRate_IntGenerator& model;
};

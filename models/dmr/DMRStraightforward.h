#pragma once
// The straightforward order of the DMR model's hot loops, kept as the reference that the fast paths are
// tested against bit for bit and measured against in the benchmarks. Nothing in the program calls it. The
// model is only read: the reference steps a copy of it and hands back what the model takes over.
#include "models/dmr/DMRGenerationResult.h"
#include "models/dmr/DMRStateCurves.h"

#include <array>
#include <memory>

class DMR_ShortRate_IntGenerator;
class StateVariableFitterClass;

class DMRStraightforwardClass {
public:
    explicit DMRStraightforwardClass(const DMR_ShortRate_IntGenerator& model);

    // The database it reads; std::runtime_error when none or an incomplete one is set. Checked before the
    // model loads its parameters.
    const StateVariableFitterClass& UsableDatabase() const;
    // DMR_ShortRate_IntGenerator::GenerateScenariosStraightforward (the set in the result): one stream for
    // the run, a curve object per database lookup, both curves of a month built for the bond funds.
    DMRGenerationResult GenerateScenarios(const StateVariableFitterClass& database, int numScenarios,
                                          int numPeriods) const;
    // DMR_ShortRate_IntGenerator::MonteCarloCurveStraightforward: one state at a time with std::pow.
    DMRMonteCarloCurve MonteCarloCurve(double rStart, double mStart, double vStart) const;

private:
    // GenerateScenarios with the model's state stepped in stepper.
    void RunScenarios(const StateVariableFitterClass& database, int numScenarios, int numPeriods,
                      DMR_ShortRate_IntGenerator& stepper, DMRGenerationResult& result) const;

    const DMR_ShortRate_IntGenerator& model;
};

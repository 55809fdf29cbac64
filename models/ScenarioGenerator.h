#pragma once
// The base of the interest-rate models: named parameters and state variables, the model's fund
// generators by fund name, and the progress controls that the calling window hands over.
#include "data/ParameterList.h"
#include "data/ScenarioSet.h"
#include "data/UiSeams.h"
#include "models/funds/FundReturnGenerator.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ScenarioGeneratorClass {
public:
    ScenarioGeneratorClass();
    // Virtual so that a model may be owned through this base.
    virtual ~ScenarioGeneratorClass();
    ScenarioGeneratorClass(const ScenarioGeneratorClass&) = delete;
    ScenarioGeneratorClass& operator=(const ScenarioGeneratorClass&) = delete;

    // numPeriods in months.
    virtual std::unique_ptr<ScenarioSetClass> GenerateScenarios(int numScenarios, int numPeriods) = 0;
    // 31 values, index = maturity in whole years 0..30; the base's are zeros.
    virtual std::vector<double> TermPremiums();
    virtual bool UsesStandardMaturities() { return false; }
    // The base's: 31 zeros.
    virtual std::vector<double> RiskNeutralCurve();

    // Takes list in place of the current parameters; list keeps its own name and bounds, but a value
    // outside the bounds of the parameter of that name in the current list is clamped to them.
    void SetParameters(std::unique_ptr<ParameterListClass> list);
    // After each finished scenario with the count so far, and with 0 at the end: moves the scenario bar
    // on multiples of 50 only, then lets pending messages through.
    void ShowProgress(int n) const;

    std::int32_t seed = 0;
    std::unique_ptr<ParameterListClass> parameters;
    std::unique_ptr<ParameterListClass> stateVariables;
    std::string name;
    // Not owned: the derived model owns its fund generators.
    std::map<std::string, FundReturnGeneratorClass*> funds;
    // The calling window's controls, not owned; none unless a window sets them.
    ProgressBarInterface* scenarioProgress = nullptr;
    ProgressBarInterface* pathProgress = nullptr;
    StatusLabelInterface* statusLabel = nullptr;
    std::string source;
};

#include "models/ScenarioGenerator.h"

ScenarioGeneratorClass::ScenarioGeneratorClass()
    : parameters(std::make_unique<ParameterListClass>()),
      stateVariables(std::make_unique<ParameterListClass>()),
      name("Unnamed generator"),
      source("Program default parameters")
{
    parameters->name = name;
}

ScenarioGeneratorClass::~ScenarioGeneratorClass() = default;

std::vector<double> ScenarioGeneratorClass::TermPremiums()
{
    return std::vector<double>(31, 0.0);
}

std::vector<double> ScenarioGeneratorClass::RiskNeutralCurve()
{
    return std::vector<double>(31, 0.0);
}

void ScenarioGeneratorClass::SetParameters(std::unique_ptr<ParameterListClass> list)
{
    if (list) parameters = std::move(list);
}

void ScenarioGeneratorClass::ShowProgress(int n)
{
    if (n % 50 != 0 || !scenarioProgress) return;
    scenarioProgress->SetPosition(n);
    ProcessPendingMessages();
}

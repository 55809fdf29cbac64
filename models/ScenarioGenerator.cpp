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
    if (!list) return;
    // A list from a file may hold values beyond the model's own bounds: they are brought within them, as
    // the parameter editor would, before the model computes with them.
    for (const auto& p : list->params)
        if (const ParameterClass* own = parameters->Find(p->name)) {
            if (p->value > own->max) p->value = own->max;
            if (p->value < own->min) p->value = own->min;
        }
    parameters = std::move(list);
}

void ScenarioGeneratorClass::ShowProgress(int n) const
{
    if (n % 50 != 0 || !scenarioProgress) return;
    scenarioProgress->SetPosition(n);
    ProcessPendingMessages();
}

#pragma once
// The base of the ten fund generators: a fund name and two owned parameter lists.
#include "data/ParameterList.h"

#include <memory>
#include <string>

class FundReturnGeneratorClass {
public:
    // Names the parameter list after the fund; the state-variable list keeps an empty name.
    explicit FundReturnGeneratorClass(const std::string& fundName);
    // Virtual: the model owns its funds through this base.
    virtual ~FundReturnGeneratorClass();
    FundReturnGeneratorClass(const FundReturnGeneratorClass&) = delete;
    FundReturnGeneratorClass& operator=(const FundReturnGeneratorClass&) = delete;

    // No fund overrides it and nothing calls it; the funds' own return operations are not virtual.
    virtual double PeriodReturn() { return 0.0; }

    std::unique_ptr<ParameterListClass> parameters;
    std::unique_ptr<ParameterListClass> stateVariables;
    std::string name;
};

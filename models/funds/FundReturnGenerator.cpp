/*
 * Builds the fund base by allocating both parameter lists and storing the fund name.
 */
#include "models/funds/FundReturnGenerator.h"

FundReturnGeneratorClass::FundReturnGeneratorClass(const std::string& fundName)
    : parameters(std::make_unique<ParameterListClass>()),
      stateVariables(std::make_unique<ParameterListClass>()),
      name(fundName)
{
    parameters->name = fundName;
}

FundReturnGeneratorClass::~FundReturnGeneratorClass() = default;

/*
 * Cuts the label from a rate file's name and returns the series name of the first maturity index
 * whose long or short label equals it.
 */
#include "data/RateSeriesName.h"

#include "data/ScenarioSet.h"

std::string RateSeriesNameFromFile(const std::string& fileName)
{
    const std::size_t underscore = fileName.rfind('_');
    const std::size_t dot = fileName.rfind('.');
    // A dot before the last underscore, as in "a.b_c", gives no label.
    if (underscore == std::string::npos || dot == std::string::npos || dot < underscore) return std::string();
    const std::string label = fileName.substr(underscore + 1, dot - underscore - 1);
    for (int i = 0; i < IntScenarioClass::numRates; ++i)
        if (label == ScenarioSetClass::maturityLabels[i] || label == ScenarioSetClass::shortMaturityLabels[i])
            return IntScenarioClass::RateSeriesName(i);
    return std::string();
}

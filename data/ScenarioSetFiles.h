#pragma once
// The scenario-set folder that users take to their valuation systems. A set named N lives in a folder
// whose last component is N and holds, with no header and lines ended by CR LF:
//   N_3mo.csv ... N_30yr.csv   one line per scenario: the bond rate of that maturity at months 0 .. numPeriods, "%.4f"
//   N_<fund>.csv               one line per scenario: the wealth index 1, (1 + r1), (1 + r1)(1 + r2), ..., "%.4f"
// A file whose first value is exactly 1 is a fund file. The interest-rate reader also accepts
// UST_<label>.csv and UST_<short label>.csv for a maturity (sets made by other generators).
// The member functions are declared in data/ScenarioSet.h.
#include "data/ScenarioSet.h"

#include <string>

class TextBlockClass;

// One line of a set's files, as WriteScenarios writes it, for writers that stream a set without holding it:
// a rate file's line holds rates[0 .. points); a fund file's line the wealth from 1 that the period returns
// of points 1 .. points - 1 compound to (periodReturn[0] is not used).
void AppendRateFileRow(TextBlockClass& block, const double* rates, int points);
void AppendFundFileRow(TextBlockClass& block, const double* periodReturn, int points);

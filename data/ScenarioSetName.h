#pragma once
// A typed scenario-set name becomes a folder of the working folder and the prefix of every file in it,
// so it must name exactly one entry inside that folder: "../x" would write beside it.
#include <string>

// False for an empty or blank name, "." and "..", and names holding "/", "\" or a control character.
// Windows check an empty name first with their own message; every other refusal shows
// UnusableScenarioSetNameMessage().
bool IsUsableScenarioSetName(const std::string& name);
const std::string& UnusableScenarioSetNameMessage();

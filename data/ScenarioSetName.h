#pragma once
// A typed scenario-set name becomes a folder of the working folder and the prefix of every file in it,
// so it must name exactly one entry inside that folder: "../x" would write beside it.
#include <string>

// The text for a name of blanks, dots, slashes or control characters.
const std::string& UnusableScenarioSetNameMessage();
// Why name cannot be a set's name, as the message box's whole text; empty when it can. Refused: an empty
// or blank name, "." and "..", names holding "/", "\" or a control character, and names a save gives its
// own working folders (windows check an empty name first with their own message). A name such as
// ".K.saving-99999-0" is refused because the save of set K works under it: a set of that name would be
// hidden from the pickers and taken into set K by its next save.
std::string ScenarioSetNameProblem(const std::string& name);

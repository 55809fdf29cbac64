#pragma once
// Whether files about to become a scenario set read as one, before anything is put in place: each file
// is read with the set's own reader (ScenarioSetClass::ReadScenarioFile), so the rules are exactly those
// the set meets when it is opened: every value a number, every line as long as the first, no empty line
// inside, one number of scenarios and months in every file, and the memory to hold them.
#include "data/ScenarioSet.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// One file of the set, and what the set's readers expect it to hold.
struct ScenarioFileToCheck {
    std::string path;
    ScenarioFileKind kind = ScenarioFileKind::Either;
};

// The first file that does not read: its place in the list, and the reader's reason without the file's
// name ("line 11: the file has 10 scenarios where the set's other files have 20").
struct ScenarioFileCheckFailure {
    std::size_t file = 0;
    std::string reason;
};

// Reads the files in the given order into one scratch set, as a whole set folder is read: the first file
// gives the number of scenarios and months that every later one must have, rate and fund files alike.
// The set keeps only what the later files are measured against: the rate scenarios (the rate files fill
// their series, as when the set is opened), or the first fund's scenarios when no rate file came first;
// every other fund file is released once read. beforeFile, when given, hears each file's place in the
// list before it is read. Empty when every file reads.
std::optional<ScenarioFileCheckFailure>
CheckScenarioFiles(const std::vector<ScenarioFileToCheck>& files,
                   const std::function<void(std::size_t file)>& beforeFile = {});

#pragma once
// A generator that would take its scenarios from a file. Only its name is settled; it generates nothing
// of its own, so it stays abstract.
#include "models/ScenarioGenerator.h"

class ReadFileGenerator : public ScenarioGeneratorClass {
public:
    ReadFileGenerator();
};

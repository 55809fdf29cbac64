#pragma once
// A scenario or a scenario set that does not fit in memory. The message says what could not be held.
#include <stdexcept>

class ScenarioMemoryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

#pragma once
// Several parameter lists by group name, written to one file: a title row per group, then its rows.
#include "data/ParameterList.h"

#include <map>
#include <memory>
#include <string>

class ParameterListMap {
public:
    std::map<std::string, std::unique_ptr<ParameterListClass>> lists;

    // False when the map is empty or the file could not be written.
    bool WriteFile(const std::string& fileName) const;
    // Starts a new list at each one-field title row; takes the "Parameter" rows of that group.
    bool ReadFile(const std::string& fileName);
};

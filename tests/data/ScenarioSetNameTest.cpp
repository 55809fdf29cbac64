#include "data/ScenarioSetName.h"

#include <gtest/gtest.h>

TEST(ScenarioSetName, RefusesNamesThatDoNotNameOneEntryOfTheWorkingFolder)
{
    struct Case {
        std::string name;
        bool usable;
    };
    const Case cases[] = {
        {"Import 2023", true},
        {"Base", true},
        {"a.b", true},
        {"...", true},
        {" .. ", true},
        {"Zins-Szenarien \xC3\xBC", true},   // UTF-8 letters are fine
        {"", false},
        {"   ", false},
        {".", false},
        {"..", false},
        {"../x", false},
        {"x/..", false},
        {"/tmp/x", false},
        {"a\\b", false},
        {"tab\there", false},
        {"line\nbreak", false},
        {std::string("nul\0x", 5), false},
        {"del\x7F", false},
        {"c1 \xC2\x85", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsUsableScenarioSetName(c.name), c.usable) << '"' << c.name << '"';
}

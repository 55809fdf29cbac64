/*
 * Checks that the series name comes from the label between a file's last underscore and last dot,
 * and that unknown labels or names without that form give an empty name.
 */
#include "data/RateSeriesName.h"

#include <gtest/gtest.h>

TEST(RateSeriesName, TheLabelBetweenTheLastUnderscoreAndTheLastDotGivesTheSeries)
{
    struct Case {
        const char* file;
        const char* series;
    };
    const Case cases[] = {
        {"/a/N_10yr.csv", "10yr rate"},
        {"/a/UST_10y.csv", "10yr rate"},
        {"/a/My_set_3m.csv", "3mo rate"},
        {"/a_b/N_30yr.csv", "30yr rate"},
        {"/a/N_Money market.csv", ""},
        {"/a/N_11yr.csv", ""},
        {"/a.b_c/N", ""},
        {"/a/N_3mo", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(RateSeriesNameFromFile(c.file), c.series) << c.file;
}

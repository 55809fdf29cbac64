/*
 * Checks that each row is FormatFixed of every value at the given decimals, joined by commas and
 * ended by CRLF, including signed zero, huge, infinite and rounding values.
 */
#include "data/NumberText.h"
#include "data/TextBlock.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

TEST(TextBlock, RowsAreTheDigitsOfFormatFixedJoinedAndEndedByCRLF)
{
    const double values[] = {0.0425, -0.0012, -0.0, 1.0, 1e300, -1e30, std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity(), 0.00005, 123456.78905};
    std::string expected;
    for (double v : values) expected += (expected.empty() ? "" : ",") + FormatFixed(v, 4);
    expected += "\r\n";
    TextBlockClass block;
    block.AppendRow(values, 10, 4);
    // A row of zero values adds only CRLF.
    block.AppendRow(values, 0, 4);
    EXPECT_EQ(block.View(), expected + "\r\n");
}

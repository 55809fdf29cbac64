/*
 * Checks that SetRoundTicks picks the round step closest to range divided by the wanted tick
 * count. For example, 0.22 over 5 gives 0.044, which becomes 0.05, and 525 over 5 gives 105, which
 * becomes 100. The label decimals follow the step, and the axis range stays as given.
 */
#include "ui/widgets/Charts.h"

#include <QChart>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <memory>

TEST(Charts, RoundTicksTakeTheRoundStepClosestToTheWantedOne)
{
    const struct {
        double min, max;
        int about;
        double step;
        const char* format;
    } cases[] = {{-0.02, 0.2, 5, 0.05, "%.2f"}, {-0.02, 0.17, 5, 0.05, "%.2f"}, {0.0, 10.0, 5, 2.0, "%.0f"},
                 {-6.0, 6.0, 5, 2.0, "%.0f"},   {1.0, 526.0, 5, 100.0, "%.0f"}, {0.0, 30.0, 5, 5.0, "%.0f"},
                 {0.0, 1.0, 10, 0.1, "%.1f"},   {0.0, 0.003, 3, 0.001, "%.3f"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " .. " << c.max);
        auto chart = std::make_unique<QChart>();
        QValueAxis* axis = SetYAxis(chart.get(), c.min, c.max);
        SetRoundTicks(axis, c.about);
        EXPECT_EQ(axis->tickType(), QValueAxis::TicksDynamic);
        // With dynamic ticks and an anchor of 0, ticks fall on whole multiples of the step.
        EXPECT_EQ(axis->tickAnchor(), 0.0);
        // The tolerance is relative to the step, so tiny steps such as 0.001 are compared just as
        // strictly as large ones.
        EXPECT_NEAR(axis->tickInterval(), c.step, c.step * 1e-12);
        EXPECT_EQ(axis->labelFormat(), c.format);
        EXPECT_EQ(axis->min(), c.min);
        EXPECT_EQ(axis->max(), c.max);
    }
}

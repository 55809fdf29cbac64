#pragma once
// The expected future values of the interest-rate statistics window's consistency page: for months
// 0 .. M, the mean over a set's scenarios of the value of a zero-coupon bond maturing at month M (bought
// at month 0 for 1) and of a money-market fund (1 at month 0). Scenarios are valued in blocks on the
// program's threads and added up in scenario order, so the means are the same bits on any thread count.
#include <vector>

class ScenarioSetClass;

struct ExpectedFutureValueLines {
    std::vector<double> zeroCoupon;    // M + 1 values, 1.0 at month 0
    std::vector<double> moneyMarket;   // M + 1 values, 1.0 at month 0
};

// Needs 1 <= M <= set.numPeriods and at least one scenario. threads <= 0: every hardware thread.
ExpectedFutureValueLines ExpectedFutureValues(const ScenarioSetClass& set, int M, int threads);

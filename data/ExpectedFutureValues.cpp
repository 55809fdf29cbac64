/*
 * Splits the scenarios into blocks of kBlockScenarios. In ParallelForInOrder, the first lambda
 * values one block into a recycled buffer and parks it in values. The second lambda, run block by
 * block in order, adds that buffer's rows into ZC and MM and hands the buffer back. Dividing by n
 * at the end gives the means.
 */
#include "data/ExpectedFutureValues.h"

#include "data/BufferRecycler.h"
#include "data/ParallelFor.h"
#include "data/ScenarioSet.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Scenarios valued together before they are added up in scenario order.
constexpr int kBlockScenarios = 256;

} // namespace

ExpectedFutureValueLines ExpectedFutureValues(const ScenarioSetClass& set, int M, int threads)
{
    const int n = set.numScenarios;
    const auto months = static_cast<std::size_t>(M);
    // P0 is the bond's month-0 price from scenario 0's first curve; at M = 120 and a 4% spot rate
    // it is 1.04^-10 ≈ 0.6756, and every zero-coupon value is divided by it so the bond costs 1.
    const double P0 = std::pow(1.0 + set.scenarios[0]->CurveAt(0).SpotRateAt(M / 12.0), -M / 12.0);
    std::vector<double> ZC(months + 1, 0.0), MM(months + 1, 0.0);
    // This is a ceiling division, so n = 600 gives 3 blocks and the last block holds 88 scenarios.
    const int blocks = (n + kBlockScenarios - 1) / kBlockScenarios;
    // Per block, scenario by scenario, months 1 .. M: the zero-coupon values, then the money-market values.
    std::vector<std::unique_ptr<std::vector<double>>> values(static_cast<std::size_t>(blocks));
    BufferRecyclerClass<std::vector<double>> buffers;
    ParallelForInOrder(
        0, blocks, threads,
        [&](int block) {
            const int start = block * kBlockScenarios;
            const int count = std::min(kBlockScenarios, n - start);
            std::unique_ptr<std::vector<double>> buffer = buffers.Get();
            // Each scenario takes M zero-coupon values followed by M money-market values, so the
            // adding lambda can recover count as size / (2M).
            buffer->resize(2 * static_cast<std::size_t>(count) * months);
            for (int k = 0; k < count; ++k) {
                const IntScenarioClass& scenario = *set.scenarios[start + k];
                double* zcRow = buffer->data() + 2 * static_cast<std::size_t>(k) * months;
                double* mmRow = zcRow + months;
                // The bond's spot rates four months at a time with the bootstraps side by side, the last
                // months alone.
                int t = 1;
                for (; t + 3 <= M; t += 4) {
                    double years[4], spot[4];
                    for (int j = 0; j < 4; ++j) years[j] = (M - (t + j)) / 12.0;
                    scenario.FourSpotRatesAt(t, years, spot);
                    // At month t the bond has (M - t) / 12 years left, so its price is (1 +
                    // spot)^((t - M) / 12); at t = M the exponent is 0 and the value is 1/P0.
                    for (int j = 0; j < 4; ++j) zcRow[t + j - 1] = std::pow(1.0 + spot[j], (t + j - M) / 12.0) / P0;
                }
                // For example, with M = 10 the loop of four covers months 1 to 8, and months 9 and
                // 10 are handled here one at a time.
                for (; t <= M; ++t)
                    zcRow[t - 1] = std::pow(1.0 + scenario.SpotRateAt(t, (M - t) / 12.0), (t - M) / 12.0) / P0;
                double w = 1.0;
                for (int u = 1; u <= M; ++u) {
                    // The fund grows each month by the one-month spot rate compounded over 1/12
                    // year, and w is the running product of those growth factors.
                    w *= std::pow(1.0 + scenario.SpotRateAt(u, 1.0 / 12.0), 1.0 / 12.0);
                    mmRow[u - 1] = w;
                }
            }
            values[static_cast<std::size_t>(block)] = std::move(buffer);
        },
        [&](int block) {
            std::unique_ptr<std::vector<double>> buffer = std::move(values[static_cast<std::size_t>(block)]);
            const std::size_t count = buffer->size() / (2 * months);
            for (std::size_t k = 0; k < count; ++k) {
                const double* zcRow = buffer->data() + 2 * k * months;
                const double* mmRow = zcRow + months;
                for (std::size_t t = 1; t <= months; ++t) {
                    ZC[t] += zcRow[t - 1];
                    MM[t] += mmRow[t - 1];
                }
            }
            buffers.Put(std::move(buffer));
        });
    ExpectedFutureValueLines lines;
    // Index 0 is left at 1.0 because both lines start at 1 and ZC and MM are never added into at
    // month 0.
    lines.zeroCoupon.assign(months + 1, 1.0);
    lines.moneyMarket.assign(months + 1, 1.0);
    for (std::size_t t = 1; t <= months; ++t) {
        lines.zeroCoupon[t] = ZC[t] / n;
        lines.moneyMarket[t] = MM[t] / n;
    }
    return lines;
}

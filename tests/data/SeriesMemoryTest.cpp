#include "data/SeriesMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

bool AllZero(const double* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != 0.0) return false;
    return true;
}

} // namespace

TEST(SeriesMemory, ArraysAreZeroAlignedAndSeparateAlsoAfterReuse)
{
    // Sizes of rate and fund series, one odd size and one large enough for a mapping of its own.
    const std::size_t sizes[] = {12010, 2402, 7, 3000000};
    for (int round = 0; round < 3; ++round) {
        std::vector<ZeroedSeriesPtr> held;
        for (int k = 0; k < 400; ++k) {
            const std::size_t n = sizes[k % 4 == 3 && k > 8 ? k % 3 : k % 4];
            held.emplace_back(AllocateZeroedSeries(n));
            double* p = held.back().get();
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u);
            ASSERT_TRUE(AllZero(p, n)) << round << " " << k;
            // Fill it all: a neighbour that overlapped would see it.
            for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<double>(k + 1);
        }
        for (int k = 0; k < 400; ++k) {
            const std::size_t n = sizes[k % 4 == 3 && k > 8 ? k % 3 : k % 4];
            for (std::size_t i = 0; i < n; i += 97) ASSERT_EQ(held[k][i], static_cast<double>(k + 1));
        }
        // Released in a scattered order; the next round must still get zeros.
        for (std::size_t k = 0; k < held.size(); k += 2) held[k].reset();
    }
}

TEST(SeriesMemory, ArraysFromManyThreadsAtOnce)
{
    std::vector<std::vector<ZeroedSeriesPtr>> perThread(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 300; ++k) {
                perThread[t].emplace_back(AllocateZeroedSeries(2402));
                for (int i = 0; i < 2402; ++i) perThread[t].back()[i] = t;
            }
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < 8; ++t)
        for (const auto& p : perThread[t])
            for (int i = 0; i < 2402; i += 31) ASSERT_EQ(p[i], t);
}

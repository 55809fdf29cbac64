#include "data/AvailableMemory.h"
#include "data/ScenarioSet.h"
#include "data/SeriesMemory.h"
#include "support/FakeAvailableMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <vector>

TEST(AvailableMemory, TheSystemSaysHowMuchIsAvailable)
{
    const std::uint64_t bytes = AvailableMemoryBytes();
    EXPECT_GT(bytes, 0u);
    EXPECT_LT(bytes, UINT64_MAX);
}

// Requests larger than the memory available now are refused before anything is allocated, with the set's
// memory message, instead of being ended by the system midway.
TEST(AvailableMemory, RequestsLargerThanTheMemoryAvailableNowAreRefusedUpFront)
{
    FakeAvailableMemory fake(std::uint64_t{100} << 20);
    const std::vector<std::string> funds(std::begin(ScenarioSetClass::fundTypeNames), std::end(ScenarioSetClass::fundTypeNames));
    ASSERT_GT(ScenarioSetClass::SeriesBytes(1000, 1200, 10), std::uint64_t{100} << 20);
    try {
        ScenarioSetClass set(1000, 1200, funds);
        ADD_FAILURE() << "a set larger than the memory available was made";
    } catch (const ScenarioMemoryError& e) {
        EXPECT_STREQ(e.what(), "There is not enough memory for 1000 scenarios of 1200 months.");
    }
    EXPECT_THROW(AllocateZeroedSeries((std::size_t{200} << 20) / sizeof(double)), std::bad_alloc);

    ScenarioSetClass small(100, 12, {"Money market"});
    EXPECT_EQ(small.scenarios.size(), 100u);
    double* fits = AllocateZeroedSeries((std::size_t{10} << 20) / sizeof(double));
    EXPECT_EQ(fits[0], 0.0);
    ReleaseZeroedSeries(fits);
}

// Arrays handed out but not yet filled take memory only when they are filled, so the system's figure of
// what is available does not count them: the series memory does, so that arrays taken one by one never
// add up to more than is available. Once filled, they are in the system's figure and no longer counted.
TEST(AvailableMemory, ArraysNotYetFilledCountAgainstTheMemoryAvailable)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the address sanitizer the arrays come from the heap, filled when they are made";
#endif
    constexpr std::size_t kAvailable = std::size_t{100} << 20;
    FakeAvailableMemory fake(kAvailable);
    const struct {
        const char* what;
        std::size_t arrayBytes;
    } cases[] = {
        {"arrays with a mapping of their own", std::size_t{30} << 20},
        {"arrays cut from shared mappings", std::size_t{1} << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t count = c.arrayBytes / sizeof(double);
        std::vector<ZeroedSeriesPtr> held;
        bool refused = false;
        while (!refused && held.size() * c.arrayBytes <= 2 * kAvailable) {
            try {
                held.emplace_back(AllocateZeroedSeries(count));
            } catch (const std::bad_alloc&) {
                refused = true;
            }
        }
        EXPECT_TRUE(refused);
        EXPECT_LE(held.size() * c.arrayBytes, kAvailable);
        EXPECT_GE(held.size() * c.arrayBytes, kAvailable / 2);
        for (ZeroedSeriesPtr& values : held) std::fill(values.get(), values.get() + count, 1.0);
        ZeroedSeriesPtr more(AllocateZeroedSeries(count));
        EXPECT_EQ(more[count - 1], 0.0);
    }
}

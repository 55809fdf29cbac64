#include "data/AvailableMemory.h"
#include "data/ScenarioSet.h"
#include "data/SeriesMemory.h"

#include <gtest/gtest.h>

#include <new>

namespace {

class FakeAvailableMemory {
public:
    explicit FakeAvailableMemory(std::uint64_t bytes) { SetAvailableMemoryForTests(bytes); }
    ~FakeAvailableMemory() { SetAvailableMemoryForTests(std::nullopt); }
};

} // namespace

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

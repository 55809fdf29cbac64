/*
 * Checks that NormalRandomClass draws from a RandomStreamClass seeded with the given seed. It
 * fills each array column by column: (0,0), then (1,0), then (0,1). NormalArrays seeds once and
 * carries the same stream across arrays, so here the second array starts with the fourth draw.
 */
#include "data/NormalRandom.h"
#include "data/RandomStream.h"

#include <gtest/gtest.h>

#include <vector>

TEST(NormalRandom, FillsColumnByColumnFromTheStream)
{
    NormalRandomClass first, second;
    const Array2DClass a = first.NormalArray(7, 2, 3);
    EXPECT_EQ(second.NormalArray(7, 2, 3).Data(), a.Data());
    RandomStreamClass reference(7);
    const double d1 = reference.Normal(), d2 = reference.Normal(), d3 = reference.Normal();
    EXPECT_EQ(a(0, 0), d1);
    EXPECT_EQ(a(1, 0), d2);
    EXPECT_EQ(a(0, 1), d3);

    // Seed 0 keeps the stream going; NormalArrays reseeds once and continues across arrays.
    NormalRandomClass unseeded;
    RandomStreamClass fromStart(5489);
    EXPECT_EQ(unseeded.NormalArray(0, 1, 1)(0, 0), fromStart.Normal());
    NormalRandomClass many;
    const auto arrays = many.NormalArrays(7, 2, 1, 3);
    ASSERT_EQ(arrays.size(), 2u);
    EXPECT_EQ(arrays[0].Data(), (std::vector<double>{d1, d2, d3}));
    EXPECT_EQ(arrays[1](0, 0), reference.Normal());
}

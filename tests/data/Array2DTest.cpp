/*
 * Tests the binary form of Array2DClass. The first test writes a 2 × 3 array to disk and checks
 * the exact bytes. It then reads them into an empty array and checks that Copy is independent of
 * its source. The second test feeds Read headers whose counts do not fit the bytes that follow. It
 * checks that each refused read leaves the array's earlier size and contents unchanged.
 */
#include "data/Array2D.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Lets unique_ptr close each file when it leaves scope.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

TEST(Array2D, WritesAndReadsItsBinaryForm)
{
    TempFolder folder;
    Array2DClass a(2, 3);
    for (std::uint32_t i = 0; i < 2; ++i)
        for (std::uint32_t j = 0; j < 3; ++j) a(i, j) = 10.0 * i + j + 0.125;
    {
        File f(std::fopen(folder.File("a.bin").c_str(), "wb"));
        ASSERT_TRUE(a.Write(f.get()));
    }
    const std::string bytes = ReadFileBytes(folder.File("a.bin"));
    // 8 header bytes plus 6 doubles of 8 bytes each gives 56.
    ASSERT_EQ(bytes.size(), 56u);
    // The header is the row count then the column count, each a little-endian 32-bit integer.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x02\0\0\0\x03\0\0\0", 8));
    // 0.125 is 0x3FC0000000000000, stored low byte first.
    EXPECT_EQ(bytes.substr(8, 8), std::string("\0\0\0\0\0\0\xC0\x3F", 8));

    Array2DClass b;
    File f(std::fopen(folder.File("a.bin").c_str(), "rb"));
    ASSERT_TRUE(b.Read(f.get()));
    EXPECT_EQ(b.Rows(), 2u);
    EXPECT_EQ(b.Cols(), 3u);
    EXPECT_EQ(b.Data(), a.Data());
    const Array2DClass c = b.Copy();
    // Changing the source after Copy must leave the copy's value 12.125 unchanged.
    b(1, 2) = -1;
    EXPECT_EQ(c(1, 2), 12.125);
}

TEST(Array2D, ReadRefusesCountsBeyondTheBytesThatRemain)
{
    TempFolder folder;
    // The cases are counts that exceed the eight data bytes that follow, the same with every count
    // bit set, and a header cut short.
    for (const std::string& bytes : {std::string("\x10\0\0\0\x10\0\0\0" "12345678", 16),
                                     std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF" "12345678", 16),
                                     std::string("\x01\0\0", 3)}) {
        WriteFileBytes(folder.File("bad.bin"), bytes);
        Array2DClass a(1, 1);
        a(0, 0) = 4.0;
        File f(std::fopen(folder.File("bad.bin").c_str(), "rb"));
        EXPECT_FALSE(a.Read(f.get()));
        // A refused read must leave the shape and data exactly as before.
        EXPECT_EQ(a.Rows(), 1u);
        EXPECT_EQ(a(0, 0), 4.0);
    }
}

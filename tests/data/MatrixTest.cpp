/*
 * Tests MatrixClass together with MatrixMultiply and MatrixInverse, building inputs through Make,
 * which fills the rows directly. The cases pin down the product of matching shapes, and show that
 * rows of the right operand past the left's column count are ignored. They also check the
 * invalid_argument rejections for short or ragged shapes, and the all-zero result with a false
 * flag for a zero leading pivot or a singular input. Copy construction and WriteFile's
 * seven-decimal CRLF output are tested too.
 */
#include "data/Matrix.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// No shape check is made here, so ragged and empty row sets can reach the functions under test.
MatrixClass Make(std::vector<std::vector<double>> rows)
{
    MatrixClass m;
    m.rows = std::move(rows);
    return m;
}

} // namespace

TEST(Matrix, MultiplyGivesTheProductAndUsesOnlyTheRowsItNeeds)
{
    const MatrixClass a = Make({{1, 2, 3}, {4, 5, 6}});
    const MatrixClass b = Make({{7, 8}, {9, 10}, {11, 12}});
    const MatrixClass p = MatrixMultiply(a, b);
    // 58 = 1*7 + 2*9 + 3*11, 64 = 1*8 + 2*10 + 3*12, and 139 = 4*7 + 5*9 + 6*11.
    EXPECT_EQ(p.rows, (std::vector<std::vector<double>>{{58, 64}, {139, 154}}));

    // The fourth row of 1e300 would change the result if it were read, so equality with p shows
    // that only the first three rows, matching a's three columns, are used.
    const MatrixClass taller = Make({{7, 8}, {9, 10}, {11, 12}, {1e300, 1e300}});
    EXPECT_EQ(MatrixMultiply(a, taller).rows, p.rows);
}

TEST(Matrix, MultiplyRejectsShapesThatWouldReadOutsideTheMatrices)
{
    const MatrixClass a = Make({{1, 2, 3}, {4, 5, 6}});
    // The right operand has two rows, fewer than a's three columns.
    EXPECT_THROW(MatrixMultiply(a, Make({{1, 2}, {3, 4}})), std::invalid_argument);
    // The left operand's second row is one element short.
    EXPECT_THROW(MatrixMultiply(Make({{1, 2, 3}, {4, 5}}), Make({{1}, {2}, {3}})), std::invalid_argument);
    // The right operand's second row lacks a second column.
    EXPECT_THROW(MatrixMultiply(a, Make({{1, 2}, {3}, {5, 6}})), std::invalid_argument);
}

TEST(Matrix, InverseOfDiagonalAndOfSingularOrNonSquareMatrices)
{
    bool ok = false;
    EXPECT_EQ(MatrixInverse(Make({{2, 0}, {0, 4}}), &ok).rows, (std::vector<std::vector<double>>{{0.5, 0}, {0, 0.25}}));
    EXPECT_TRUE(ok);

    // A zero first pivot is not rescued by exchanging rows.
    EXPECT_EQ(MatrixInverse(Make({{0, 1}, {1, 0}}), &ok).rows, (std::vector<std::vector<double>>{{0, 0}, {0, 0}}));
    EXPECT_FALSE(ok);
    // The second row is twice the first, so elimination meets a zero pivot; the result is again
    // all zeros with ok false.
    EXPECT_EQ(MatrixInverse(Make({{1, 2}, {2, 4}}), &ok).rows, (std::vector<std::vector<double>>{{0, 0}, {0, 0}}));
    EXPECT_FALSE(ok);

    try {
        MatrixInverse(Make({{1, 2, 3}, {4, 5, 6}}), &ok);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Matrix must be square.");
    }
    EXPECT_THROW(MatrixInverse(Make({{1, 2}, {3}}), &ok), std::invalid_argument);
}

TEST(Matrix, InverseTimesMatrixIsTheIdentity)
{
    const MatrixClass a = Make({{4, 1, 0.5}, {1, 3, 0.2}, {0.5, 0.2, 2}});
    bool ok = false;
    const MatrixClass product = MatrixMultiply(MatrixInverse(a, &ok), a);
    ASSERT_TRUE(ok);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(product.rows[i][j], i == j ? 1.0 : 0.0, 1e-14);
}

TEST(Matrix, CopyKeepsTheShapeOfTheFirstRowAndRefusesAnEmptyMatrix)
{
    MatrixClass m(2, 3);
    m.rows[1][2] = 7.5;
    const MatrixClass copy(m);
    EXPECT_EQ(copy.rows, m.rows);
    const MatrixClass empty;
    // Copying takes its shape from the first row, so copying an empty matrix throws out_of_range.
    EXPECT_THROW(MatrixClass{empty}, std::out_of_range);
}

TEST(Matrix, WriteFileGivesSevenDecimalsPerElement)
{
    TempFolder folder;
    const MatrixClass m = Make({{1, -2.25}, {0.12345678, 3}});
    ASSERT_TRUE(m.WriteFile(folder.File("m.csv")));
    // 0.12345678 rounds to 0.1234568 at seven decimals, and each row ends with CRLF.
    EXPECT_EQ(ReadFileBytes(folder.File("m.csv")), "1.0000000,-2.2500000\r\n0.1234568,3.0000000\r\n");
    ASSERT_TRUE(MatrixClass().WriteFile(folder.File("empty.csv")));
    EXPECT_EQ(ReadFileBytes(folder.File("empty.csv")), "");
    // Writing into a folder that does not exist returns false instead of throwing.
    EXPECT_FALSE(m.WriteFile(folder.File("missing/m.csv")));
}

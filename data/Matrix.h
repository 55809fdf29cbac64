#pragma once
// A small dense matrix of doubles, read and written as rows[i][j]. The column count is the length of
// the first row.
#include <string>
#include <vector>

class MatrixClass {
public:
    MatrixClass() = default;
    MatrixClass(unsigned rowCount, unsigned colCount);   // rowCount x colCount zeros
    // A matrix of the other's row count and first-row length with every element copied.
    // Copying a matrix without rows throws std::out_of_range.
    MatrixClass(const MatrixClass& other);
    MatrixClass(MatrixClass&&) noexcept = default;
    MatrixClass& operator=(const MatrixClass&) = default;
    MatrixClass& operator=(MatrixClass&&) noexcept = default;

    std::size_t RowCount() const { return rows.size(); }
    std::size_t ColCount() const { return rows.empty() ? 0 : rows[0].size(); }

    // One CSV line per row, as many fields as the first row has, each "%.7f"; an empty matrix gives an
    // empty file. False when the file could not be written.
    bool WriteFile(const std::string& fileName) const;

    std::vector<std::vector<double>> rows;
};

// a x b, summed in increasing k. Only the first ColCount(a) rows of b are used. Throws
// std::invalid_argument when b has fewer rows than a has columns or a row that is used is shorter
// than its matrix's first row.
MatrixClass MatrixMultiply(const MatrixClass& a, const MatrixClass& b);

// Gauss-Jordan inverse without row exchanges. An exact zero pivot sets *ok false and returns the zero
// matrix (a nearly singular matrix is inverted without complaint); otherwise *ok is true. Throws
// std::invalid_argument "Matrix must be square." unless every row is as long as the row count.
MatrixClass MatrixInverse(const MatrixClass& a, bool* ok);

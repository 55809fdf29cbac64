#pragma once
// A flat rows x cols array of doubles, row-major, with a binary file form: rows and cols as unsigned
// 32-bit little-endian, then the elements as little-endian IEEE-754 doubles in row-major order.
#include <cstdint>
#include <cstdio>
#include <vector>

class Array2DClass {
public:
    Array2DClass() = default;
    Array2DClass(std::uint32_t rows, std::uint32_t cols) { Resize(rows, cols); }

    // rows x cols zeros; the old contents are discarded.
    void Resize(std::uint32_t newRows, std::uint32_t newCols);
    double& operator()(std::uint32_t row, std::uint32_t col) { return data[std::size_t(row) * cols + col]; }
    double operator()(std::uint32_t row, std::uint32_t col) const { return data[std::size_t(row) * cols + col]; }
    Array2DClass Copy() const { return *this; }
    std::uint32_t Rows() const { return rows; }
    std::uint32_t Cols() const { return cols; }
    const std::vector<double>& Data() const { return data; }

    // False when a write fails.
    bool Write(std::FILE* file) const;
    // Replaces the array with the one stored at the stream's position. False, with the array unchanged,
    // when the stream holds fewer bytes than its counts announce.
    bool Read(std::FILE* file);

private:
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    std::vector<double> data;
};

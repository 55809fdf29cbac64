/*
 * Dense matrix helpers: zero-filled construction, a copy that gives every row the first row's
 * length, a CSV writer at seven decimals, a product and a Gauss-Jordan inverse. The column count
 * is always taken from the first row, so the product checks every row it will use before any
 * arithmetic and throws with nothing built.
 */
#include "data/Matrix.h"

#include "data/CSV.h"
#include "data/NumberText.h"

#include <algorithm>
#include <stdexcept>

MatrixClass::MatrixClass(unsigned rowCount, unsigned colCount) : rows(rowCount, std::vector<double>(colCount, 0.0)) {}

MatrixClass::MatrixClass(const MatrixClass& other)
{
    if (other.rows.empty()) throw std::out_of_range("A matrix without rows cannot be copied.");
    // Rows shorter than the first are padded with zeros and longer ones are cut: with a first row
    // of 3, a row {4, 5} copies as {4, 5, 0}.
    const std::size_t cols = other.rows[0].size();
    rows.assign(other.rows.size(), std::vector<double>(cols, 0.0));
    for (std::size_t i = 0; i < rows.size(); ++i)
        std::copy_n(other.rows[i].begin(), std::min(cols, other.rows[i].size()), rows[i].begin());
}

bool MatrixClass::WriteFile(const std::string& fileName) const
{
    CSVWriterClass writer;
    if (!writer.Open(fileName)) return false;
    const std::size_t cols = ColCount();
    std::string line;
    for (const auto& row : rows) {
        line.clear();
        // Fields past the first row's length are dropped, and a shorter row just gives fewer
        // fields.
        for (std::size_t j = 0; j < cols && j < row.size(); ++j) {
            if (j > 0) line += ',';
            AppendFixed(line, row[j], 7);
        }
        writer.WriteLine(line);
    }
    return writer.Close();
}

MatrixClass MatrixMultiply(const MatrixClass& a, const MatrixClass& b)
{
    const std::size_t inner = a.ColCount();
    for (const auto& row : a.rows)
        if (row.size() < inner) throw std::invalid_argument("A row of the left matrix is shorter than its first row.");
    if (b.RowCount() < inner) throw std::invalid_argument("The right matrix has fewer rows than the left has columns.");
    const std::size_t cols = b.ColCount();
    for (std::size_t k = 0; k < inner; ++k)
        if (b.rows[k].size() < cols) throw std::invalid_argument("A row of the right matrix is shorter than its first row.");

    MatrixClass result;
    result.rows.assign(a.RowCount(), std::vector<double>(cols, 0.0));
    for (std::size_t i = 0; i < a.RowCount(); ++i)
        for (std::size_t j = 0; j < cols; ++j)
            for (std::size_t k = 0; k < inner; ++k) result.rows[i][j] += a.rows[i][k] * b.rows[k][j];
    return result;
}

MatrixClass MatrixInverse(const MatrixClass& a, bool* ok)
{
    if (ok) *ok = true;
    const std::size_t n = a.RowCount();
    for (const auto& row : a.rows)
        if (row.size() != n) throw std::invalid_argument("Matrix must be square.");

    MatrixClass result;
    result.rows.assign(n, std::vector<double>(n, 0.0));
    std::vector<std::vector<double>> aug(n, std::vector<double>(2 * n, 0.0));
    for (std::size_t i = 0; i < n; ++i) {
        std::copy(a.rows[i].begin(), a.rows[i].end(), aug[i].begin());
        aug[i][n + i] = 1.0;
    }
    for (std::size_t i = 0; i < n; ++i) {
        // The pivot is read after the earlier steps, so a nonzero diagonal can still stop here:
        // for [[1,1],[1,1]], step 0 leaves row 1 as [0,0 | -1,1] and this pivot is 0.
        const double pivot = aug[i][i];
        if (pivot == 0.0) {
            if (ok) *ok = false;
            return result;
        }
        for (double& x : aug[i]) x /= pivot;
        for (std::size_t j = 0; j < n; ++j) {
            if (j == i) continue;
            const double factor = aug[j][i];
            for (std::size_t c = 0; c < 2 * n; ++c) aug[j][c] -= factor * aug[i][c];
        }
    }
    for (std::size_t i = 0; i < n; ++i) std::copy(aug[i].begin() + n, aug[i].end(), result.rows[i].begin());
    return result;
}

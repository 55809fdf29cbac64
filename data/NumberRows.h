#pragma once
// Rows of numbers in large CSV files (the scenario files): formatted into big text blocks and parsed from
// line views, with the CSV layer's field rules and NumberText's number rules, at the speed those files need.
#include "data/CSV.h"
#include "data/TextBlock.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The number of fields of a line (without its end) by the CSV layer's splitting rules.
int CountCSVFields(std::string_view line);
// Reads the first min(count, fields of the line) fields of line into out, each as ParseDouble reads the
// field's text (a field without a number reads 0). Returns how many were read.
int ParseNumberRow(std::string_view line, double* out, int count);

// Reads exactly count fields of line into out, each one finite number and nothing else ("nan", "inf",
// "1e999", "4,5" in quotes, "" are not). Empty when it did; otherwise why not (which value, or how many
// fields the line has), and out is partly filled.
std::string ParseNumberRowExactly(std::string_view line, double* out, int count);

// Writes rows 0 .. rows - 1 through writer in order. formatRow(row, block) appends one row; rows are
// formatted on up to threads threads (<= 0: one per hardware thread) into blocks of about a megabyte and
// written in few large writes, so the bytes are the same for every thread count. False when a write failed.
// rowsWritten, when given, is called on the calling thread with the count of rows in the file after each write.
bool WriteRowsInBlocks(CSVWriterClass& writer, int rows, std::size_t bytesPerRowEstimate, int threads,
                       const std::function<void(int row, TextBlockClass& block)>& formatRow,
                       const std::function<void(int rowsWritten)>& rowsWritten = {});

#pragma once
// The maturity a rate file's name gives, for the file reader and the set's folder readers alike.
#include <string>

// The rate series a rate file fills: the text between the last "_" and the last "." of fileName, when it
// is a maturity label or short label, + " rate" ("N_10yr.csv" and "UST_10y.csv" give "10yr rate");
// an empty text for any other name.
std::string RateSeriesNameFromFile(const std::string& fileName);

#pragma once
// A typed value beyond its bounds is used at the bound. Before work that uses it (generating, saving) the
// user is told which values those are and chooses to go on with them or to stop.
#include <QString>

#include <string>
#include <vector>

class ParameterClass;

struct ValueAtBound {
    std::string row;   // where it was typed, as the window names it ("10yr", "Short rate, Rev. low stretch")
    QString typed;     // the cell's text
    double used;       // the bound
    double min;
    double max;
};

// The value that would be used for typed under parameter's bounds, when it is not typed itself.
bool IsBeyondBounds(const ParameterClass& parameter, double typed);
ValueAtBound AtBound(const std::string& row, const QString& typedText, const ParameterClass& parameter, double typed);

// True when values is empty or the user chooses to go on; work names what follows ("generating the
// scenarios", "saving the parameters").
bool GoOnWithValuesAtBounds(const std::vector<ValueAtBound>& values, const std::string& work);

#pragma once
#include <string>

// One named model parameter with its bounds.
class ParameterClass {
public:
    ParameterClass(const std::string& name, double value, double min, double max)
        : name(name), value(value), min(min), max(max) {}

    // Clamps to [min, max]; a NaN leaves the value as it was.
    void SetValue(double v)
    {
        if (v >= min && v <= max) value = v;
        else if (v > max) value = max;
        else if (v < min) value = min;
    }
    double GetValue() const { return value; }

    std::string name;
    double value;
    double min;
    double max;
};

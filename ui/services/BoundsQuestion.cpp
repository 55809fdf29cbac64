/*
 * Checks typed parameter values against their bounds, records for each one outside them the value
 * that would be used, and asks about all such values in a single Yes/No box.
 */
#include "ui/services/BoundsQuestion.h"

#include "data/NumberText.h"
#include "data/Parameter.h"
#include "data/UiSeams.h"

bool IsBeyondBounds(const ParameterClass& parameter, double typed)
{
    // A NaN fails both comparisons and so does not count as beyond its bounds.
    return typed < parameter.min || typed > parameter.max;
}

ValueAtBound AtBound(const std::string& row, const QString& typedText, const ParameterClass& parameter, double typed)
{
    // Works on a copy, so the caller's parameter is unchanged; used is whatever SetValue leaves in
    // value.
    ParameterClass clamped = parameter;
    clamped.SetValue(typed);
    return {row, typedText.trimmed(), clamped.value, parameter.min, parameter.max};
}

bool GoOnWithValuesAtBounds(const std::vector<ValueAtBound>& values, const std::string& work)
{
    // No question is asked when nothing is beyond its bounds.
    if (values.empty()) return true;
    std::string text = "These values are beyond their bounds and would be used at the bound:\n";
    for (const ValueAtBound& v : values)
        text += "\n" + v.row + ": typed " + v.typed.toStdString() + ", used " + FormatFixed(v.used, 4) + " (bounds " +
                FormatFixed(v.min, 4) + " to " + FormatFixed(v.max, 4) + ")";
    text += "\n\nGo on " + work + " with these values?  No stops here and changes nothing.";
    // Any answer other than Yes, including closing the box, counts as stopping.
    return ShowMessageBox(text, "Values beyond their bounds", MessageIcon::Question, MessageButtons::YesNo) ==
           MessageAnswer::Yes;
}

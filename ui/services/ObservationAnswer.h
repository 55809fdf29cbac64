#pragma once
// Reads the rate out of the economic-data service's answer to a one-month series-observations request.
// Only the body counts: an error document sent with an HTTP error status fails like any other answer
// without a number. Needs nothing of Qt but its XML reader, so that it can be fed any bytes on its own.
#include <QByteArray>

#include <optional>
#include <string>

// The "value" attribute of the first child element of the document element, as the service wrote it.
// Nothing when the body is not a well-formed document from its first byte to its last (a later element,
// a document type declaration out of place, trailing bytes, or a character no document may hold, in a
// name as anywhere else, spoil it all), the document element has no child element, or the child has no
// "value" attribute.
std::optional<std::string> ObservationValueText(const QByteArray& body);

// A value text read as a decimal number in the "C" locale and divided by 100: the service answers in
// percent, 4.79 becomes 0.0479. Blanks around the number aside, the whole text must be the number: a
// number read from the start of "4,64" or "4.64abc" would be another number than the one answered.
// Nothing for any other text (the service's "." for a missing observation, "", "0x4", "nan", "inf") or a
// number beyond the range of a double ("1e-400" would read as 0, "1e400" as an infinity).
std::optional<double> RateOfObservationValue(const std::string& value);

// Both of the above: the answer's rate, or nothing.
std::optional<double> ObservationRate(const QByteArray& body);

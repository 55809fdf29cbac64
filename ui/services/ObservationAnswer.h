#pragma once
// Reads the rate out of the economic-data service's answer to a one-month series-observations request.
// Only the body counts: an error document sent with an HTTP error status fails like any other answer
// without a number. Needs nothing of Qt but its XML reader, so that it can be fed any bytes on its own.
#include <QByteArray>

#include <optional>
#include <string>

// The "value" attribute of the first child element of the document element, as the service wrote it.
// Nothing when the body is not a well-formed document from its first byte to its last (a later element,
// a document type declaration out of place or trailing bytes spoil it all), the document element has no
// child element, or the child has no "value" attribute.
std::optional<std::string> ObservationValueText(const QByteArray& body);

// A value text read as a decimal number in the "C" locale (leading blanks allowed, trailing text ignored)
// and divided by 100: the service answers in percent, 4.79 becomes 0.0479. Nothing when the text does not
// start with a finite number (the service's "." for a missing observation, "nan", "inf").
std::optional<double> RateOfObservationValue(const std::string& value);

// Both of the above: the answer's rate, or nothing.
std::optional<double> ObservationRate(const QByteArray& body);

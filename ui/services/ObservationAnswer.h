#pragma once
// Reads the rate out of the economic-data service's answer to a one-month series-observations request.
// Only the body counts: an error document sent with an HTTP error status fails like any other answer
// without a number. Needs nothing of Qt but its XML reader, so that it can be fed any bytes on its own.
#include <QByteArray>

#include <optional>

// The "value" attribute of the first child element of the document element, read as a decimal number
// in the "C" locale (leading blanks allowed, trailing text ignored) and divided by 100: the service
// answers in percent, 4.79 becomes 0.0479. Nothing when the body is not well-formed XML, the document
// element has no child element, the child has no "value" attribute, or the value does not start with a
// finite number (the service's "." for a missing observation, "nan", "inf").
std::optional<double> ObservationRate(const QByteArray& body);

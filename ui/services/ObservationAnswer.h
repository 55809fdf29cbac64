#pragma once
// Reads the economic-data service's answer to a one-month series-observations request: the month's value,
// that the service has none, or the service's own error message. Only the body counts: an error document
// is told by its layout, not by the HTTP status it came with. Needs nothing of Qt but its XML reader, so
// that it can be fed any bytes on its own.
#include <QByteArray>

#include <optional>
#include <string>

// What one answer holds.
struct ObservationAnswer {
    enum class Kind {
        // Not a well-formed document from its first byte to its last (a later element, a document type
        // declaration out of place, trailing bytes, or a character no document may hold, in a name as
        // anywhere else, spoil it all), or a document of neither layout below.
        Unreadable,
        // The "value" attribute of the first child element of the document element, as the service wrote
        // it (text); whether it is a rate is RateOfObservationValue's to say.
        Value,
        // The service holds no observation of the month: an "observations" document element without a
        // child element (the service then writes count="0"), or a first child whose value is the service's
        // "." for a missing observation.
        NoObservation,
        // An "error" document element with a "message" attribute: that attribute, as the service wrote it
        // (text).
        ServiceError,
    };
    Kind kind = Kind::Unreadable;
    std::string text;
};

ObservationAnswer ReadObservationAnswer(const QByteArray& body);

// A value text read as a decimal number in the "C" locale and divided by 100: the service answers in
// percent, 4.79 becomes 0.0479. Blanks around the number aside, the whole text must be the number: a
// number read from the start of "4,64" or "4.64abc" would be another number than the one answered.
// Nothing for any other text (the service's "." for a missing observation, "", "0x4", "nan", "inf") or a
// number beyond the range of a double ("1e-400" would read as 0, "1e400" as an infinity).
std::optional<double> RateOfObservationValue(const std::string& value);

// Both of the above: the rate of an answer with a value, or nothing.
std::optional<double> ObservationRate(const QByteArray& body);

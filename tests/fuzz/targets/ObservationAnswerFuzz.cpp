// The economic-data service's answer: any body gives a finite rate or nothing, a rate only from a body
// that is well-formed to its last byte and from a value that is wholly a decimal number; a value, a missing
// observation or an error message only from a body well-formed to its last byte.
#include "FuzzTargets.h"

#include "ui/services/ObservationAnswer.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// Whether the body is read as UTF-8, so that a byte put into it is one character of its text.
bool ReadAsUtf8(const QByteArray& body)
{
    // A byte order mark, or a NUL among the first two bytes, makes the reader take UTF-16 or UTF-32.
    if (body.startsWith("\xfe\xff") || body.startsWith("\xff\xfe") || body.left(2).contains('\0')) return false;
    QXmlStreamReader reader(body);
    reader.readNext();
    const QString encoding = reader.documentEncoding().toString();
    return encoding.isEmpty() || encoding.compare(QStringLiteral("utf-8"), Qt::CaseInsensitive) == 0;
}

// The value text's promises: a rate only from one decimal number with nothing but blanks around it.
void CheckValueText(const char* target, const std::string& value)
{
    const std::optional<double> rate = RateOfObservationValue(value);
    if (!rate) return;
    FUZZ_CHECK(target, std::isfinite(*rate), "a value gave a rate that is not a finite number");
    const std::string_view number = [&] {
        const std::size_t first = value.find_first_not_of(" \t\r\n");
        const std::size_t last = value.find_last_not_of(" \t\r\n");
        return std::string_view(value).substr(first, last - first + 1);
    }();
    FUZZ_CHECK(target, std::all_of(number.begin(), number.end(),
                                   [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' ||
                                                       c == 'e' || c == 'E'; }),
               "a rate came from a value holding other characters than a decimal number's");
    for (const char* spoilt : {"x", ",5", "%"})
        FUZZ_CHECK(target, !RateOfObservationValue(value + spoilt).has_value(),
                   std::string("a rate came from a value followed by ") + spoilt);
    FUZZ_CHECK(target, !RateOfObservationValue("0x" + std::string(number)).has_value(),
               "a rate came from a value after 0x");
}

} // namespace

void FuzzObservationAnswer(const std::uint8_t* data, std::size_t size)
{
    constexpr const char* kTarget = "observation_answer";
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CheckValueText(kTarget, std::string(reinterpret_cast<const char*>(data), size));
    const ObservationAnswer answer = ReadObservationAnswer(body);
    const std::optional<double> rate = ObservationRate(body);
    if (rate) {
        FUZZ_CHECK(kTarget, std::isfinite(*rate), "the answer gave a rate that is not a finite number");
        FUZZ_CHECK(kTarget, answer.kind == ObservationAnswer::Kind::Value, "a rate came from a body without a value");
    }
    if (answer.kind == ObservationAnswer::Kind::Value)
        FUZZ_CHECK(kTarget, answer.text != ".", "the service's \".\" for a missing observation was taken for a value");
    if (answer.kind == ObservationAnswer::Kind::NoObservation)
        FUZZ_CHECK(kTarget, answer.text.empty(), "a missing observation came with a text");
    if (answer.kind == ObservationAnswer::Kind::Unreadable) {
        FUZZ_CHECK(kTarget, answer.text.empty(), "an unreadable answer came with a text");
        return;
    }
    // Whatever follows a document is spoilt by a later element, a second document element or a document
    // type: each must turn the answer away, as must a body cut before its last markup ends.
    auto unreadable = [](const QByteArray& spoilt) {
        return ReadObservationAnswer(spoilt).kind == ObservationAnswer::Kind::Unreadable;
    };
    for (const char* later : {"<", "<x/>", "<!DOCTYPE x>", "<x a=\"1\" a=\"2\"/>", "&x;"})
        FUZZ_CHECK(kTarget, unreadable(body + later), std::string("an answer was read from a body followed by ") + later);
    const qsizetype lastClose = body.lastIndexOf('>');
    if (lastClose >= 0)
        FUZZ_CHECK(kTarget, unreadable(body.left(lastClose)), "an answer was read from a body cut before its last markup ends");
    // No document holds a control character: one put anywhere into a UTF-8 body, a name included, spoils it.
    if (ReadAsUtf8(body)) {
        FUZZ_CHECK(kTarget, !body.contains('\0'), "an answer was read from a UTF-8 body holding a NUL");
        for (qsizetype k = 0; k <= 16; ++k) {
            const qsizetype at = body.size() * k / 16;
            FUZZ_CHECK(kTarget, unreadable(QByteArray(body).insert(at, '\x01')),
                       "an answer was read from a body with a control character at byte " + std::to_string(at));
        }
    }
}

// The economic-data service's answer: any body gives a finite rate or nothing, and a rate only from a
// body that is well-formed to its last byte.
#include "FuzzTargets.h"

#include "ui/services/ObservationAnswer.h"

#include <cmath>

void FuzzObservationAnswer(const std::uint8_t* data, std::size_t size)
{
    constexpr const char* kTarget = "observation_answer";
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<double> rate = ObservationRate(body);
    if (!rate) return;
    FUZZ_CHECK(kTarget, std::isfinite(*rate), "the answer gave a rate that is not a finite number");
    FUZZ_CHECK(kTarget, ObservationValueText(body).has_value(), "a rate came from a body without a value");
    // Whatever follows a document is spoilt by a later element, a second document element or a document
    // type: each must turn the answer away, as must a body cut before its last markup ends.
    for (const char* later : {"<", "<x/>", "<!DOCTYPE x>", "<x a=\"1\" a=\"2\"/>", "&x;"})
        FUZZ_CHECK(kTarget, !ObservationRate(body + later).has_value(),
                   std::string("a rate came from a body followed by ") + later);
    const qsizetype lastClose = body.lastIndexOf('>');
    if (lastClose >= 0)
        FUZZ_CHECK(kTarget, !ObservationRate(body.left(lastClose)).has_value(),
                   "a rate came from a body cut before its last markup ends");
}

// The economic-data service's answer: any body gives a finite rate or nothing.
#include "FuzzTargets.h"

#include "ui/services/ObservationAnswer.h"

#include <cmath>

void FuzzObservationAnswer(const std::uint8_t* data, std::size_t size)
{
    constexpr const char* kTarget = "observation_answer";
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<double> rate = ObservationRate(body);
    if (rate) FUZZ_CHECK(kTarget, std::isfinite(*rate), "the answer gave a rate that is not a finite number");
}

#pragma once
// Makes one scenario's phase of the DMR generation fail, as a state that stops being a number would (or as
// memory that runs out there would), for as long as the object lives.
#include "models/dmr/DMRGenerationParts.h"
#include "models/dmr/DMRGenerationRun.h"

#include <new>
#include <stdexcept>
#include <string>

class FailingScenario {
public:
    enum class Failure { StateOffTheNumbers, NoMemory };

    FailingScenario(int scenario, GenerationPhase phase, Failure failure = Failure::StateOffTheNumbers)
    {
        chosenScenario = scenario;
        chosenPhase = phase;
        chosenFailure = failure;
        SetGenerationPhaseHook(&Fail);
    }
    ~FailingScenario() { SetGenerationPhaseHook(nullptr); }
    FailingScenario(const FailingScenario&) = delete;
    FailingScenario& operator=(const FailingScenario&) = delete;

    // What the failure of scenario s (counted from 0) says.
    static std::string Message(int s) { return dmr_generation::StateFailure(s, 7); }

private:
    static void Fail(int s, GenerationPhase phase)
    {
        if (s != chosenScenario || phase != chosenPhase) return;
        if (chosenFailure == Failure::NoMemory) throw std::bad_alloc();
        throw std::runtime_error(Message(s));
    }
    static inline int chosenScenario = -1;
    static inline GenerationPhase chosenPhase = GenerationPhase::First;
    static inline Failure chosenFailure = Failure::StateOffTheNumbers;
};

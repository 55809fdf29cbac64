#pragma once
// Makes one scenario's phase of the DMR generation fail, as a state that stops being a number would, for as
// long as the object lives.
#include "models/dmr/DMRGenerationParts.h"
#include "models/dmr/DMRGenerationRun.h"

#include <stdexcept>
#include <string>

class FailingScenario {
public:
    FailingScenario(int scenario, GenerationPhase phase)
    {
        chosenScenario = scenario;
        chosenPhase = phase;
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
        if (s == chosenScenario && phase == chosenPhase) throw std::runtime_error(Message(s));
    }
    static inline int chosenScenario = -1;
    static inline GenerationPhase chosenPhase = GenerationPhase::First;
};

// The libFuzzer entry of one target, chosen at build time by GEN_FUZZ_TARGET_NAME.
#include "targets/FuzzTargets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

FuzzTargetFunction target = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceEngineSeams();
    for (const FuzzTarget& t : FuzzTargets())
        if (std::strcmp(t.name, GEN_FUZZ_TARGET_NAME) == 0) target = t.run;
    if (!target) {
        std::fprintf(stderr, "no fuzz target named %s\n", GEN_FUZZ_TARGET_NAME);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    target(data, size);
    return 0;
}

// The DMR model's parameter file: a bad file throws the documented std::out_of_range (the caller then
// discards the generator); any other exception is a fault. A file read to its end leaves every
// parameter inside its bounds.
#include "FuzzTargets.h"

#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/funds/FundReturnGenerator.h"

#include <cmath>
#include <stdexcept>

namespace {

constexpr const char* kTarget = "dmr_parameters";

void CheckWithinBounds(const ParameterListClass& list, const std::string& group)
{
    for (const auto& p : list.params)
        FUZZ_CHECK(kTarget, p->value >= p->min && p->value <= p->max,
                   group + " parameter " + p->name + " outside its bounds after a read");
}

} // namespace

void FuzzDMRParameters(const std::uint8_t* data, std::size_t size)
{
    SilenceEngineSeams();
    FuzzScratchFolder folder;
    const std::string path = folder.Write("model.param", data, size);
    auto generator = std::make_unique<DMR_ShortRate_IntGenerator>();
    try {
        generator->ReadParameters(path);
    } catch (const std::out_of_range&) {
        return;   // the caller discards the generator
    } catch (const std::exception& e) {
        ReportFuzzCheckFailure(kTarget, std::string("undocumented exception: ") + e.what());
        return;
    }
    CheckWithinBounds(*generator->parameters, "Int rates");
    for (const auto& [name, fund] : generator->funds) CheckWithinBounds(*fund->parameters, name);
    FUZZ_CHECK(kTarget, std::isfinite(generator->volAt2) && std::isfinite(generator->revToCurrentMean),
               "loaded parameters are not numbers");
}

// The reduced parameter file: a file that cannot be read throws its documented error or reports false,
// and either way leaves the caller's list exactly as it was.
#include "FuzzTargets.h"

#include "data/ParameterList.h"

#include <cmath>
#include <stdexcept>
#include <tuple>

namespace {

constexpr const char* kTarget = "parameter_list";

using Snapshot = std::vector<std::tuple<std::string, double, double, double>>;

Snapshot Take(const ParameterListClass& list)
{
    Snapshot s;
    for (const auto& p : list.params) s.emplace_back(p->name, p->value, p->min, p->max);
    return s;
}

} // namespace

void FuzzParameterList(const std::uint8_t* data, std::size_t size)
{
    FuzzScratchFolder folder;
    const std::string path = folder.Write("reduced.param", data, size);
    ParameterListClass list;
    list.name = "Before";
    list.Add("alpha", 0.5, 0.0, 1.0);
    list.Add("beta", -2.0, -5.0, 5.0);
    list.Add("gamma", 0.01, 0.0, 0.2);
    const Snapshot before = Take(list);
    try {
        if (list.ReadFile(path)) {
            FUZZ_CHECK(kTarget, list.Count() >= 1 && list.Count() <= 3, "a read that succeeded took no rows or too many");
            return;
        }
    } catch (const std::out_of_range&) {
        // The documented error for a file without a first row.
    } catch (const std::exception& e) {
        ReportFuzzCheckFailure(kTarget, std::string("undocumented exception: ") + e.what());
    }
    FUZZ_CHECK(kTarget, Take(list) == before, "a failed read changed the parameters");
    FUZZ_CHECK(kTarget, list.name == "Before", "a failed read renamed the list to " + list.name);
}

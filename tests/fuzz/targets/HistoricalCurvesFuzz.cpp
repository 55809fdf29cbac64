// The history of month-end curves: a load that stopped early refuses to save over its own file (which
// stays as it was); a complete load saves, reloads to the same months, and saves again to the same bytes.
#include "FuzzTargets.h"

#include "data/HistoricalCurves.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr const char* kTarget = "historical_curves";

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<int> Months(const HistoricalCurvesClass& history)
{
    std::vector<int> months;
    for (const auto& entry : history.curves) months.push_back(entry.first);
    return months;
}

} // namespace

void FuzzHistoricalCurves(const std::uint8_t* data, std::size_t size)
{
    SilenceEngineSeams();
    FuzzScratchFolder folder;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string path = folder.Write("historical curves.csv", input);
    HistoricalCurvesClass history;
    if (!history.Load(path)) {
        FUZZ_CHECK(kTarget, history.LoadStoppedEarly(), "a failed load of an existing file is not marked as stopped early");
        FUZZ_CHECK(kTarget, !history.Save(path), "a load that stopped early saved over its own file");
        FUZZ_CHECK(kTarget, Bytes(path) == input, "the refused save changed the file");
        return;
    }
    FUZZ_CHECK(kTarget, !history.LoadStoppedEarly(), "a complete load is marked as stopped early");
    const std::string first = folder.Path() + "/first.csv";
    const std::string second = folder.Path() + "/second.csv";
    FUZZ_CHECK(kTarget, history.Save(first), "a complete load could not be saved");
    HistoricalCurvesClass reloaded;
    FUZZ_CHECK(kTarget, reloaded.Load(first), "the saved history does not load completely");
    FUZZ_CHECK(kTarget, Months(reloaded) == Months(history), "the saved history reloads to other months");
    FUZZ_CHECK(kTarget, reloaded.Save(second), "the reloaded history could not be saved");
    FUZZ_CHECK(kTarget, Bytes(first) == Bytes(second), "saving the reloaded history changed its bytes");
}

#include "support/TestSupport.h"

#include "data/RandomStream.h"
#include "models/StateVariableFitter.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

std::string FixturePath(const std::string& name) { return std::string(GEN_FIXTURES_DIR) + "/" + name; }

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Throws rather than returning empty bytes, so a missing file is never taken for an empty one.
    if (!in) throw std::runtime_error("cannot open " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> FileNamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Sorted because directory_iterator gives no order, so tests can compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

TempFolder::TempFolder()
{
    // The process id, a per-process counter and a random number together keep apart the folders of
    // parallel test processes and of one process.
    static std::atomic<int> counter{0};
    std::random_device rd;
    fs::path base = fs::temp_directory_path() /
                    ("gen-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(rd()));
    fs::create_directories(base);
    path = base.string();
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    // The error_code form keeps the destructor from throwing when removal fails.
    fs::remove_all(path, ec);
}

ScopedWorkingFolder::ScopedWorkingFolder(const std::string& folder)
{
    // The folder is captured by value, so the caller's string need not outlive this object.
    SetWorkingFolderProvider([folder]() { return folder; });
}

ScopedWorkingFolder::~ScopedWorkingFolder() { SetWorkingFolderProvider(nullptr); }

ScriptedMessageBoxes::ScriptedMessageBoxes()
{
    SetMessageBoxHandler([this](const std::string& text, const std::string& caption, MessageIcon icon,
                                MessageButtons buttons) {
        shown.push_back({text, caption, icon, buttons});
        // Ok-only boxes take no scripted answer, so the queue is spent only on questions.
        if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
        if (next < answers.size()) return answers[next++];
        // Past the end of the script, every question is answered No.
        return MessageAnswer::No;
    });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() { SetMessageBoxHandler(nullptr); }

namespace {

class RecordingWaitWindow : public WaitWindowInterface {
public:
    explicit RecordingWaitWindow(std::vector<std::string>& calls) : calls(calls) {}
    void Show() override { calls.push_back("show"); }
    void SetText(const std::string& text) override { calls.push_back("text:" + text); }
    void Close() override { calls.push_back("close"); }

private:
    std::vector<std::string>& calls;
};

} // namespace

RecordedWaitWindows::RecordedWaitWindows()
{
    // Every wait window the program makes records into this one calls list, so the order of show,
    // text and close across windows is kept.
    SetWaitWindowFactory([this]() { return std::make_unique<RecordingWaitWindow>(calls); });
}

RecordedWaitWindows::~RecordedWaitWindows() { SetWaitWindowFactory(nullptr); }

std::vector<std::vector<double>> ReseededNormalDraws(int numScenarios, int drawsPerScenario, int firstSeed)
{
    // The stream is seeded once and then only reseeded, so any value it holds over from one
    // scenario carries into the next, as the header describes.
    RandomStreamClass stream(5489);
    std::vector<std::vector<double>> draws(static_cast<std::size_t>(numScenarios));
    for (int s = 0; s < numScenarios; ++s) {
        // Example: firstSeed 100 seeds scenario 0 with 100 and scenario 2 with 102.
        stream.Seed(static_cast<std::uint64_t>(firstSeed + s));
        for (int i = 0; i < drawsPerScenario; ++i) draws[static_cast<std::size_t>(s)].push_back(stream.Normal());
    }
    return draws;
}

std::unique_ptr<StateVariableFitterClass> GridOfCurves(const double min[3], const double max[3], const double step[3],
                                                       const std::function<void(const double state[3], double spot[10])>& spot)
{
    auto grid = std::make_unique<StateVariableFitterClass>(3, min, max, step);
    // Every node is visited, with its state taken from NodeValue; each curve is moved into the
    // grid under the key of its state.
    for (int i0 = 0; i0 < grid->count[0]; ++i0)
        for (int i1 = 0; i1 < grid->count[1]; ++i1)
            for (int i2 = 0; i2 < grid->count[2]; ++i2) {
                const double x[3] = {grid->NodeValue(0, i0), grid->NodeValue(1, i1), grid->NodeValue(2, i2)};
                double rates[10];
                spot(x, rates);
                auto curve = std::make_unique<YieldCurveClass>();
                curve->SetSpotRates(rates);
                grid->AddCurve(grid->KeyOf(x[0], x[1], x[2]), std::move(curve));
            }
    return grid;
}

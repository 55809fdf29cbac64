// Feeds the stored fuzz corpora and every past finding to each reader's target, in every build, so the
// readers keep their promises about bad input (FuzzTargets.h) without a fuzzer at hand.
#include "targets/FuzzTargets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Gathers every regular file from both the target's corpus folder and its findings folder; a
// folder that does not exist is skipped, and the sort gives the same replay order on every run.
std::vector<fs::path> InputsOf(const std::string& target)
{
    std::vector<fs::path> inputs;
    for (const fs::path& root : {fs::path(GEN_FUZZ_CORPUS_DIR) / target, fs::path(GEN_FUZZ_FINDINGS_DIR) / target}) {
        if (!fs::is_directory(root)) continue;
        for (const auto& entry : fs::directory_iterator(root))
            if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

std::string Bytes(const fs::path& path)
{
    // Binary mode keeps each byte as stored, so a CR LF or NUL reaches the target exactly as the
    // fuzzer saw it.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// Lets gtest print a parameter by its target name instead of its raw bytes.
void PrintTo(const FuzzTarget& target, std::ostream* os)
{
    *os << target.name;
}

namespace {

class FuzzReplay : public ::testing::TestWithParam<FuzzTarget> {
protected:
    void SetUp() override
    {
        SilenceEngineSeams();
        // Records each broken promise instead of aborting, so one input can report several and the
        // loop goes on to the next input.
        SetFuzzCheckHandler([this](const std::string& target, const std::string& what) {
            failures.push_back(target + ": " + what);
        });
    }
    // An empty handler restores the default of ReportFuzzCheckFailure, which aborts.
    void TearDown() override { SetFuzzCheckHandler({}); }

    // Runs the target on bytes; the broken promises it reported.
    std::vector<std::string> Run(const std::string& bytes)
    {
        // Only the promises broken by this input are returned.
        failures.clear();
        GetParam().run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        return failures;
    }

    std::vector<std::string> failures;
};

TEST_P(FuzzReplay, StoredInputsKeepTheReadersPromises)
{
    const std::vector<fs::path> inputs = InputsOf(GetParam().name);
    // A target without stored inputs fails here instead of passing with nothing replayed.
    ASSERT_FALSE(inputs.empty()) << "no corpus for " << GetParam().name;
    for (const fs::path& input : inputs) {
        const std::vector<std::string> broken = Run(Bytes(input));
        for (const std::string& what : broken) ADD_FAILURE() << input << ": " << what;
    }
}

TEST_P(FuzzReplay, EmptyAndTinyInputsAreHandled)
{
    for (const std::string& bytes : {std::string(), std::string("\n"), std::string(1, '\0'), std::string("\r\n\r\n"),
                                    std::string(","), std::string("\"")}) {
        for (const std::string& what : Run(bytes)) ADD_FAILURE() << "input of " << bytes.size() << " bytes: " << what;
    }
}

// Each target becomes its own instance named after it, e.g.
// Readers/FuzzReplay.EmptyAndTinyInputsAreHandled/csv.
INSTANTIATE_TEST_SUITE_P(Readers, FuzzReplay, ::testing::ValuesIn(FuzzTargets()),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) { return std::string(info.param.name); });

} // namespace

// Writes the default DMR parameter set and its full yield-curve database, built by the program's own
// build code, as <folder>/Default.param and <folder>/Default.curves. Usage: make_default_database <folder>
#include "models/dmr/DMR_ShortRate_IntGenerator.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// Prints the build's progress now and then on the terminal.
class PrintedProgress : public ProgressBarInterface {
public:
    void SetMax(int m) override { max = m; }
    int Max() const override { return max; }
    void SetPosition(int p) override
    {
        position = p;
        if (p > 0 && (p % 1000 == 0 || p == max)) {
            std::printf("  %d of %d nodes\n", p, max);
            std::fflush(stdout);
        }
    }
    int Position() const override { return position; }
    void SetVisible(bool) override {}

private:
    int max = 0;
    int position = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_default_database <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    DMR_ShortRate_IntGenerator g;
    if (!g.SaveParameters(folder + "/Default.param")) {
        std::fprintf(stderr, "could not write %s/Default.param\n", folder.c_str());
        return 1;
    }
    g.LoadParameters();
    PrintedProgress bar;
    g.scenarioProgress = &bar;
    const auto start = std::chrono::steady_clock::now();
    const bool built = g.BuildCurveDatabase(false, folder + "/Default.curves");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s in %.1f minutes\n", built ? "built" : "FAILED", seconds / 60.0);
    return built ? 0 : 1;
}

// The yield-curve database file: any file reads without an exception; whether the grid can be used is
// said by IsComplete (with a reason when not), and no lookup, on a complete grid or not, adds a node.
#include "FuzzTargets.h"

#include "models/StateVariableFitter.h"

#include <cmath>
#include <stdexcept>

namespace {

constexpr const char* kTarget = "curves_file";

} // namespace

void FuzzCurvesFile(const std::uint8_t* data, std::size_t size)
{
    FuzzScratchFolder folder;
    const std::string path = folder.Write("grid.curves", data, size);
    StateVariableFitterClass fitter;
    try {
        fitter.ReadFile(path);
    } catch (const std::exception& e) {
        ReportFuzzCheckFailure(kTarget, std::string("reading threw: ") + e.what());
        return;
    }
    const int32_t stored = fitter.CurveCount();
    const std::string reason = fitter.IncompleteReason();
    FUZZ_CHECK(kTarget, reason.empty() || !fitter.IncompleteMessage(path).empty(), "an incomplete grid without a message");
    for (int32_t key : {0, 1, 100, 10000, -1, INT32_MAX, INT32_MIN})
        (void)fitter.FindCurve(key);
    FUZZ_CHECK(kTarget, fitter.CurveCount() == stored, "a lookup added a node");
    if (!reason.empty()) return;

    for (int d = 0; d < 3; ++d)
        FUZZ_CHECK(kTarget, std::isfinite(fitter.min[d]) && fitter.step[d] > 0 && fitter.count[d] >= 2,
                   "a complete grid with unusable bounds");
    // Fit the lowest node's own curve, then ask for the curve at the state found.
    double buffer[10];
    const double* spot = fitter.NodeSpotRates(0, 0, 0, buffer);
    FUZZ_CHECK(kTarget, spot != nullptr, "a complete grid without its first node");
    if (!spot) return;
    double target[10];
    for (int i = 0; i < 10; ++i) target[i] = spot[i];
    try {
        const std::array<double, 3> state = fitter.FitState(target);
        double at[3] = {state[0], state[1], state[2]};
        for (int d = 0; d < 3; ++d) {
            const double top = fitter.NodeValue(d, fitter.count[d] - 1);
            FUZZ_CHECK(kTarget, std::isfinite(at[d]) && at[d] >= fitter.min[d] - 1e-9 * std::fabs(fitter.min[d]) - 1e-12 &&
                                    at[d] <= top + 1e-9 * std::fabs(top) + 1e-12,
                       "the fitted state lies outside the grid");
        }
        (void)fitter.CurveAt(at);
        double nan[3] = {NAN, 0.0, 0.0};
        try {
            (void)fitter.CurveAt(nan);
            ReportFuzzCheckFailure(kTarget, "a state that is not a number gave a curve");
        } catch (const std::domain_error&) {
        }
    } catch (const std::exception& e) {
        ReportFuzzCheckFailure(kTarget, std::string("a lookup on a complete grid threw: ") + e.what());
    }
    FUZZ_CHECK(kTarget, fitter.CurveCount() == stored, "a lookup added a node");
}

/*
 * Tests for StateVariableFitterClass, a three-dimensional grid of yield curves stored under
 * integer keys built from node indices. Helpers fill grids with curves that are linear in the
 * state, so expected interpolations, fitted states and file rows can be computed directly from
 * LinearCurves::Spot. The tests cover node counts, key mapping, interpolation with clamping, the
 * coordinate fit, concurrent insertion, and the ".curves" file format on writing and reading. They
 * also cover the reasons an incomplete file is reported.
 */
#include "models/StateVariableFitter.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>

namespace {

// Node curves that are linear in the state: trilinear interpolation then reproduces the same linear
// function everywhere, so interpolated curves and fitted states have answers we can write down. The
// three state directions act on orthogonal patterns of maturities (level, alternating, a short-end
// twist), so the fit error separates by dimension and the coordinate search walks straight to the target.
struct LinearCurves {
    // Scales the twist pattern on the third state. Setting it to 0 leaves every curve unchanged
    // along that axis, which the tie-breaking FitState test relies on.
    double vCoefficient = 0.001;
    void Spot(const double x[3], double spot[10]) const
    {
        // The all-ones level pattern and these two patterns are mutually orthogonal. For example,
        // alternating · twist = 1 − 1 − 1 + 1 = 0, so an error in one coordinate adds nothing to
        // the others.
        static const double alternating[10] = {1, -1, 1, -1, 1, -1, 1, -1, 1, -1};
        static const double twist[10] = {1, 1, -1, -1, 0, 0, 0, 0, 0, 0};
        // Example: x = {1, 0, 0.5} gives 0.03 + 0.004 plus 0.0005 times the twist, which is 0.0345
        // on the first two maturities, 0.0335 on the next two and 0.034 on the rest.
        for (int k = 0; k < 10; ++k)
            spot[k] = 0.03 + 0.004 * x[0] + 0.002 * alternating[k] * x[1] + vCoefficient * twist[k] * x[2];
    }
};

// With a step of 0.5 in the third dimension, node index i2 stands for state 0.5 × i2. Node (1, 0,
// 1) therefore has state {1, 0, 0.5}.
const double SmallMin[3] = {0.0, 0.0, 0.0};
const double SmallMax[3] = {4.0, 3.0, 2.0};
const double SmallStep[3] = {1.0, 1.0, 0.5}; // 5 x 4 x 5 = 100 nodes

// Counts are (0.25 + 0.05) / 0.005 + 1 = 61, (0.21 + 0.01) / 0.005 + 1 = 45 and 2 / 0.5 + 1 = 5,
// giving 13725 nodes.
const double BuildMin[3] = {-0.05, -0.01, 0.0};
const double BuildMax[3] = {0.25, 0.21, 2.0};
const double BuildStep[3] = {0.005, 0.005, 0.5};

// Packs indices in base 100, so it is unambiguous only while each index is below 100. Example: (4,
// 3, 4) gives 4 + 300 + 40000 = 40304.
int32_t NodeKey(int i0, int i1, int i2) { return i0 + 100 * i1 + 10000 * i2; }

// Visits every node with i0 varying fastest and hands ownership of each new curve to the grid
// under its packed key.
void Fill(StateVariableFitterClass& grid, const LinearCurves& shape)
{
    for (int i2 = 0; i2 < grid.count[2]; ++i2)
        for (int i1 = 0; i1 < grid.count[1]; ++i1)
            for (int i0 = 0; i0 < grid.count[0]; ++i0) {
                const double x[3] = {grid.NodeValue(0, i0), grid.NodeValue(1, i1), grid.NodeValue(2, i2)};
                double spot[10];
                shape.Spot(x, spot);
                auto c = std::make_unique<YieldCurveClass>();
                c->SetSpotRates(spot);
                grid.AddCurve(NodeKey(i0, i1, i2), std::move(c));
            }
}

// A 100-node grid on the small bounds, filled from the given shape. The default shape has the
// 0.001 twist.
std::unique_ptr<StateVariableFitterClass> SmallGrid(const LinearCurves& shape = {})
{
    auto grid = std::make_unique<StateVariableFitterClass>(3, SmallMin, SmallMax, SmallStep);
    Fill(*grid, shape);
    return grid;
}

// Splits on CRLF only. A final CRLF produces no trailing empty line because p moves past the end,
// while an empty line in the middle comes back as "".
std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t p = 0;
    while (p < bytes.size()) {
        std::size_t e = bytes.find("\r\n", p);
        if (e == std::string::npos) e = bytes.size();
        lines.push_back(bytes.substr(p, e - p));
        // When no CRLF was found, e equals the size and p jumps two past it, which ends the loop.
        p = e + 2;
    }
    return lines;
}

// Appends CRLF after every line, so Join(Lines(bytes)) gives back bytes that end in CRLF.
std::string Join(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

// Arguments are name, value, min and max. The file keeps four decimals, so 0.123456789 is written
// as 0.1235.
void SmallParameters(ParameterListClass& list)
{
    list.Add("Ult. mean rev. point", 0.0475, 0.0001, 0.25);
    list.Add("Short rate vol", 0.123456789, -1.5, 3.0);
}

} // namespace

TEST(StateVariableFitter, NodeCountsFollowTheTruncationRule)
{
    StateVariableFitterClass byDefault;
    EXPECT_EQ(byDefault.count, (std::vector<int32_t>{61, 53, 5}));
    EXPECT_EQ(byDefault.NodeCount(), 16165);
    // Uses the build bounds, whose counts are worked out above.
    StateVariableFitterClass build(3, BuildMin, BuildMax, BuildStep);
    EXPECT_EQ(build.count, (std::vector<int32_t>{61, 45, 5}));
    EXPECT_EQ(build.NodeCount(), 13725);
    // Only three state dimensions are accepted. A dimension count of 2 throws before any node is
    // set up.
    EXPECT_THROW(StateVariableFitterClass(2, BuildMin, BuildMax, BuildStep), std::invalid_argument);
}

TEST(StateVariableFitter, KeyOfANodeStateGivesBackItsIndicesOnBothGridsInUse)
{
    StateVariableFitterClass byDefault;
    StateVariableFitterClass build(3, BuildMin, BuildMax, BuildStep);
    // Node (60, 44, 4) is the last node of the build grid: 60 + 4400 + 40000.
    EXPECT_EQ(build.KeyOf(build.NodeValue(0, 60), build.NodeValue(1, 44), build.NodeValue(2, 4)), 44460);
    for (const StateVariableFitterClass* g : {&byDefault, &build})
        for (int i0 = 0; i0 < g->count[0]; ++i0)
            for (int i1 = 0; i1 < g->count[1]; ++i1)
                for (int i2 = 0; i2 < g->count[2]; ++i2)
                    ASSERT_EQ(g->KeyOf(g->NodeValue(0, i0), g->NodeValue(1, i1), g->NodeValue(2, i2)),
                              NodeKey(i0, i1, i2))
                        << i0 << "," << i1 << "," << i2;
}

// CurveAt writes the clamped state back into the caller's array. The expected curve is the shape
// at that clamped state, since trilinear interpolation of linear nodes is exact.
TEST(StateVariableFitter, CurveAtInterpolatesAndClampsTheCallersState)
{
    const LinearCurves shape;
    auto grid = SmallGrid(shape);
    struct Case {
        double state[3];
        double clamped[3];
    };
    const Case cases[] = {
        {{2.3, 1.7, 0.8}, {2.3, 1.7, 0.8}},      // inside a cell
        {{3.0, 2.0, 1.5}, {3.0, 2.0, 1.5}},      // on a node
        {{4.0, 3.0, 2.0}, {4.0, 3.0, 2.0}},      // on the upper corner: last cell, fraction 1
        {{4.0, 0.25, 2.0}, {4.0, 0.25, 2.0}},    // on two upper faces
        {{-1.0, 1.5, 0.25}, {0.0, 1.5, 0.25}},   // below the grid
        {{4.5, 3.5, 9.0}, {4.0, 3.0, 2.0}},      // above the grid
        {{-0.5, 7.0, -3.0}, {0.0, 3.0, 0.0}},
    };
    for (const Case& c : cases) {
        double state[3] = {c.state[0], c.state[1], c.state[2]};
        // Each case starts from a fresh copy, because CurveAt may overwrite it.
        auto curve = grid->CurveAt(state);
        for (int d = 0; d < 3; ++d) EXPECT_EQ(state[d], c.clamped[d]);
        double expected[10], expectedPar[10];
        shape.Spot(c.clamped, expected);
        ParYieldsFromSpotRates(expected, expectedPar);
        for (int k = 0; k < 10; ++k) {
            EXPECT_NEAR(curve->GetSpotRate(k), expected[k], 1e-15) << c.state[0] << " k=" << k;
            EXPECT_NEAR(curve->GetParYield(k), expectedPar[k], 1e-14);
        }
    }
    // Interpolated curves are returned to the caller and not stored, so the grid still holds
    // exactly its 100 nodes.
    EXPECT_EQ(grid->CurveCount(), 100);
}

TEST(StateVariableFitter, CurveAtRefusesWhatItCannotInterpolateWithoutInserting)
{
    auto grid = SmallGrid();
    // A NaN coordinate cannot be located in a cell and is refused with a domain_error.
    double nan[3] = {1.0, std::numeric_limits<double>::quiet_NaN(), 1.0};
    EXPECT_THROW(grid->CurveAt(nan), std::domain_error);

    // Removing one corner of the cell makes interpolation there impossible, and the call must not
    // create the missing node.
    grid->curves.erase(NodeKey(3, 2, 2));
    double state[3] = {2.5, 1.5, 0.75}; // a cell with node (3,2,2) as a corner
    EXPECT_THROW(grid->CurveAt(state), std::runtime_error);
    EXPECT_EQ(grid->CurveCount(), 99);
    EXPECT_EQ(grid->FindCurve(NodeKey(3, 2, 2)), nullptr);

    // A dimension of a single node has no cell to interpolate in; no node -1 is looked up.
    const double flatMax[3] = {4.0, 0.0, 2.0};
    // flatMax leaves the second dimension with a single node at 0.
    StateVariableFitterClass single(3, SmallMin, flatMax, SmallStep);
    Fill(single, LinearCurves{});
    double s[3] = {1.0, 0.0, 1.0};
    EXPECT_THROW(single.CurveAt(s), std::runtime_error);
}

// Odd k differ by 0.001 and even k by −0.002. That gives 5 × 1e-6 + 5 × 4e-6 = 2.5e-5.
TEST(StateVariableFitter, CurveFitErrorIsTheSumOfSquaredSpotDifferences)
{
    double spot[10], target[10];
    for (int k = 0; k < 10; ++k) {
        spot[k] = 0.01 * k;
        target[k] = 0.01 * k + (k % 2 ? 0.001 : -0.002);
    }
    YieldCurveClass c;
    c.SetSpotRates(spot);
    EXPECT_NEAR(StateVariableFitterClass::CurveFitError(c, target), 5 * 1e-6 + 5 * 4e-6, 1e-18);
}

TEST(StateVariableFitter, FitStateFindsTheStateOfALinearGrid)
{
    const LinearCurves shape;
    auto grid = SmallGrid(shape);
    struct Case {
        double target[3];
        double expected[3];
    };
    // The expected state is the target clamped into the grid bounds, because the search never
    // leaves them.
    const Case cases[] = {
        {{3.0, 1.0, 1.5}, {3.0, 1.0, 1.5}},       // a node's own curve: error 0 at the scan
        {{2.35, 1.6, 0.775}, {2.35, 1.6, 0.775}}, // steps of step/20 from the nearest node
        {{0.1, 2.95, 1.975}, {0.1, 2.95, 1.975}},
        {{5.2, 1.0, 0.5}, {4.0, 1.0, 0.5}},       // beyond the grid: the probes are clamped back
        {{2.0, -0.4, 3.0}, {2.0, 0.0, 2.0}},
    };
    for (const Case& c : cases) {
        double target[10];
        shape.Spot(c.target, target);
        const std::array<double, 3> fitted = grid->FitState(target);
        for (int d = 0; d < 3; ++d) EXPECT_NEAR(fitted[d], c.expected[d], 1e-9) << c.target[0] << " d=" << d;
    }
    double nodeTarget[10];
    const double node[3] = {3.0, 1.0, 1.5};
    shape.Spot(node, nodeTarget);
    // At a node the result matches exactly, with no tolerance.
    EXPECT_EQ(grid->FitState(nodeTarget), (std::array<double, 3>{3.0, 1.0, 1.5}));
}

// When several nodes share the lowest error, the scan keeps the first one met.
TEST(StateVariableFitter, FitStateKeepsTheFirstOfEqualErrorsAndAlwaysSetsItsResult)
{
    LinearCurves flatInV;
    // With the twist removed, i2 = 0 is the first of five equal candidates, so the fitted v is 0
    // rather than the 1.5 used to build the target.
    flatInV.vCoefficient = 0.0; // every v gives the same curve: the scan keeps i2 = 0
    auto grid = SmallGrid(flatInV);
    double target[10];
    const double x[3] = {1.0, 2.0, 1.5};
    flatInV.Spot(x, target);
    EXPECT_EQ(grid->FitState(target), (std::array<double, 3>{1.0, 2.0, 0.0}));

    double nan[10];
    std::fill(nan, nan + 10, std::numeric_limits<double>::quiet_NaN());
    // A target of NaNs gives errors that compare as neither smaller nor larger. The result still
    // comes back set, here to {0, 0, 0}.
    EXPECT_EQ(grid->FitState(nan), (std::array<double, 3>{0.0, 0.0, 0.0}));
}

// Eight threads each insert keys 0 to 499 with their own curve, and the grid must end with one
// curve per key.
TEST(StateVariableFitter, AddCurveKeepsTheFirstCurveUnderAKeyAcrossThreads)
{
    StateVariableFitterClass grid(3, SmallMin, SmallMax, SmallStep);
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t)
        workers.emplace_back([&grid, t] {
            for (int key = 0; key < 500; ++key) {
                double spot[10];
                std::fill(spot, spot + 10, 0.01 * t);
                auto c = std::make_unique<YieldCurveClass>();
                c->SetSpotRates(spot);
                grid.AddCurve(key, std::move(c));
            }
        });
    for (auto& w : workers) w.join();
    EXPECT_EQ(grid.CurveCount(), 500);

    double first[10], second[10];
    std::fill(first, first + 10, 0.01);
    std::fill(second, second + 10, 0.02);
    StateVariableFitterClass single;
    auto a = std::make_unique<YieldCurveClass>();
    a->SetSpotRates(first);
    auto b = std::make_unique<YieldCurveClass>();
    b->SetSpotRates(second);
    // A second AddCurve under an existing key is dropped, so the curve at key 7 keeps rate 0.01.
    single.AddCurve(7, std::move(a));
    single.AddCurve(7, std::move(b));
    EXPECT_EQ(single.FindCurve(7)->spotRate[0], 0.01);
}

TEST(StateVariableFitter, WritesTheCurvesFileRowByRow)
{
    TempFolder folder;
    auto grid = SmallGrid();
    ParameterListClass params;
    SmallParameters(params);
    ASSERT_TRUE(grid->WriteFile("My title", folder.File("a.curves"), params));
    const std::vector<std::string> lines = Lines(ReadFileBytes(folder.File("a.curves")));
    // One title row, two parameter rows, three state rows and 100 node rows.
    ASSERT_EQ(lines.size(), 1u + 2 + 3 + 100);
    EXPECT_EQ(lines[0], "My title");
    // Parameter rows use four decimals; state rows below use six.
    EXPECT_EQ(lines[1], "Parameter,Ult. mean rev. point,0.0475,0.0001,0.2500");
    EXPECT_EQ(lines[2], "Parameter,Short rate vol,0.1235,-1.5000,3.0000");
    EXPECT_EQ(lines[3], "State variable,0.000000,4.000000,1.000000");
    EXPECT_EQ(lines[4], "State variable,0.000000,3.000000,1.000000");
    EXPECT_EQ(lines[5], "State variable,0.000000,2.000000,0.500000");
    EXPECT_EQ(lines[6], "0,0.030000,0.030000,0.030000,0.030000,0.030000,0.030000,0.030000,0.030000,0.030000,0.030000");
    // node (1, 0, 1): 0.03 + 0.004 + 0.001 * (1, 1, -1, -1, 0...)
    EXPECT_EQ(lines[7], "1,0.034000,0.034000,0.034000,0.034000,0.034000,0.034000,0.034000,0.034000,0.034000,0.034000");
    // rfind with position 0 only matches at the start, so this finds the row whose key is 10001.
    const auto node10001 = std::find_if(lines.begin(), lines.end(),
                                        [](const std::string& l) { return l.rfind("10001,", 0) == 0; });
    ASSERT_NE(node10001, lines.end());
    EXPECT_EQ(*node10001, "10001,0.034500,0.034500,0.033500,0.033500,0.034000,0.034000,0.034000,0.034000,0.034000,0.034000");
    // Node rows come out in ascending key order, so the last row is the highest key.
    EXPECT_EQ(lines.back().substr(0, 6), "40304,"); // node (4, 3, 4), keys ascending
}

TEST(StateVariableFitter, ReadingAndWritingAgainReproducesTheFileByteForByte)
{
    TempFolder folder;
    StateVariableFitterClass build(3, BuildMin, BuildMax, BuildStep);
    Fill(build, LinearCurves{});
    ParameterListClass params;
    SmallParameters(params);
    ASSERT_TRUE(build.WriteFile("Source text", folder.File("a.curves"), params));
    const std::string written = ReadFileBytes(folder.File("a.curves"));
    const std::vector<std::string> lines = Lines(written);
    // With the build bounds the file holds all 13725 node rows.
    ASSERT_EQ(lines.size(), 1u + 2 + 3 + 13725);
    EXPECT_EQ(lines[3], "State variable,-0.050000,0.250000,0.005000");
    EXPECT_EQ(lines[4], "State variable,-0.010000,0.210000,0.005000");
    EXPECT_EQ(lines[5], "State variable,0.000000,2.000000,0.500000");
    EXPECT_EQ(lines.back().substr(0, 6), "44460,");

    StateVariableFitterClass read; // the default bounds are replaced by the file's
    auto list = read.ReadFile(folder.File("a.curves"));
    EXPECT_TRUE(read.IsComplete()) << read.IncompleteReason();
    EXPECT_EQ(read.count, build.count);
    EXPECT_EQ(read.CurveCount(), 13725);
    ASSERT_EQ(list->Count(), 2);
    // The list returned by ReadFile has an empty name.
    EXPECT_EQ(list->name, "");
    EXPECT_EQ(list->At(1)->name, "Short rate vol");
    EXPECT_EQ(list->At(1)->value, 0.1235); // four decimals survive the file
    EXPECT_EQ(list->At(1)->min, -1.5);
    ASSERT_TRUE(read.WriteFile("Source text", folder.File("b.curves"), *list));
    // The parameters were already rounded to four decimals on the first write, so writing them
    // again gives identical bytes.
    EXPECT_TRUE(ReadFileBytes(folder.File("b.curves")) == written);
}

TEST(StateVariableFitter, ShuffledNodeRowsReadIntoTheSameGrid)
{
    TempFolder folder;
    auto grid = SmallGrid();
    ParameterListClass params;
    SmallParameters(params);
    grid->WriteFile("t", folder.File("a.curves"), params);
    const std::string written = ReadFileBytes(folder.File("a.curves"));
    std::vector<std::string> lines = Lines(written);
    // Only the node rows from index 6 on are reordered; the title, parameter and state rows stay
    // in place.
    std::reverse(lines.begin() + 6, lines.end());
    // Reverse, then rotate, so the node rows are neither ascending nor descending. Byte-equal
    // output afterwards shows the rows are stored by key, not by file order.
    std::rotate(lines.begin() + 6, lines.begin() + 40, lines.end());
    WriteFileBytes(folder.File("shuffled.curves"), Join(lines));

    StateVariableFitterClass read;
    auto list = read.ReadFile(folder.File("shuffled.curves"));
    EXPECT_TRUE(read.IsComplete()) << read.IncompleteReason();
    read.WriteFile("t", folder.File("b.curves"), *list);
    EXPECT_TRUE(ReadFileBytes(folder.File("b.curves")) == written);
}

TEST(StateVariableFitter, OddNodeRowsFollowTheReadingRules)
{
    TempFolder folder;
    auto grid = SmallGrid();
    ParameterListClass params;
    // An empty parameter list makes rows 1 to 3 the state rows, with the nodes after them.
    grid->WriteFile("t", folder.File("a.curves"), params);
    std::vector<std::string> lines = Lines(ReadFileBytes(folder.File("a.curves")));
    const std::string rates = ",0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5";
    lines.push_back("2" + rates + ",extra,fields");   // a second key 2: the first curve stays
    lines.push_back("x" + rates);                     // no number: key 0, already stored
    lines.push_back("0x1F9" + rates);                 // strtol's automatic base: 505
    WriteFileBytes(folder.File("odd.curves"), Join(lines));

    StateVariableFitterClass read;
    read.ReadFile(folder.File("odd.curves"));
    // The 100 original nodes plus key 505. The duplicate key 2 and the key 0 from "x" add nothing.
    EXPECT_EQ(read.CurveCount(), 101);
    // Node key 2 is (2, 0, 0), whose first rate is 0.038. The appended 0.5 row did not replace it.
    EXPECT_EQ(read.FindCurve(2)->spotRate[0], 0.03 + 0.004 * 2);
    EXPECT_EQ(read.FindCurve(0)->spotRate[0], 0.03);
    ASSERT_NE(read.FindCurve(505), nullptr);
    EXPECT_EQ(read.FindCurve(505)->spotRate[9], 0.5);
    EXPECT_TRUE(read.IsComplete()) << read.IncompleteReason(); // a node outside the bounds does no harm
}

TEST(StateVariableFitter, IncompleteFilesAreReportedWithTheirReason)
{
    TempFolder folder;
    auto grid = SmallGrid();
    ParameterListClass params;
    SmallParameters(params);
    grid->WriteFile("t", folder.File("a.curves"), params);
    const std::vector<std::string> good = Lines(ReadFileBytes(folder.File("a.curves")));
    // Rows: 0 title, 1-2 parameters, 3-5 state variables, 6-105 the 100 nodes.
    struct Case {
        const char* what;
        std::function<void(std::vector<std::string>&)> edit;
        const char* reason;
        int curves;
    };
    // Row 50 is the 45th node row, so 44 curves are read before the short row stops the reading.
    // Node row 37 in file order is (2, 3, 1), key 10302. Bad state rows still let all 100 node
    // rows be read, and a key such as 50000 is node (0, 0, 5) in the too-large third dimension.
    const Case cases[] = {
        {"100th node row one field short", [](auto& l) { l[105] = l[105].substr(0, l[105].rfind(',')); },
         "the node with key 40304 is missing", 99},
        {"short row ends the reading", [](auto& l) { l[50] = "123,0.1"; }, "is missing", 44},
        {"a node dropped", [](auto& l) { l.erase(l.begin() + 6 + 37); },
         "the node with key 10302 is missing", 99},
        {"two state rows", [](auto& l) { l.erase(l.begin() + 5); }, "it has 2 \"State variable\" rows", 100},
        {"four state rows", [](auto& l) { l.insert(l.begin() + 6, "State variable,0,9,0.001"); },
         "it has 4 \"State variable\" rows", 100},
        {"step of 0", [](auto& l) { l[4] = "State variable,0,3,0"; },
         "the step of state variable 2 (mean-reversion point) is not above 0", 100},
        {"negative step", [](auto& l) { l[3] = "State variable,4,0,-1"; }, "is not above 0", 100},
        {"bound not a number", [](auto& l) { l[5] = "State variable,nan,2,0.5"; },
         "the bounds of state variable 3 (volatility state) are not all numbers", 100},
        {"infinite bound", [](auto& l) { l[3] = "State variable,0,inf,1"; }, "are not all numbers", 100},
        {"a single node", [](auto& l) { l[4] = "State variable,0,0,1"; },
         "state variable 2 (mean-reversion point) has fewer than two nodes", 100},
        // A quotient no int32 holds: counted as no nodes rather than converted out of range.
        {"bounds far the wrong way round", [](auto& l) { l[4] = "State variable,0,-1e308,1"; },
         "state variable 2 (mean-reversion point) has fewer than two nodes", 100},
        {"over 100 nodes", [](auto& l) { l[3] = "State variable,0,100,1"; },
         "state variable 1 (short rate) has more than 100 nodes", 100},
        {"huge third dimension", [](auto& l) { l[5] = "State variable,0,1e15,1"; },
         "the node with key 50000 is missing (the bounds call for", 100},
        {"empty line after the parameters", [](auto& l) { l[3] = ""; }, "it has 0 \"State variable\" rows", 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = good;
        c.edit(lines);
        WriteFileBytes(folder.File("bad.curves"), Join(lines));
        StateVariableFitterClass read;
        auto list = read.ReadFile(folder.File("bad.curves"));
        // Every edit must leave the grid incomplete.
        EXPECT_FALSE(read.IsComplete()) << c.what;
        EXPECT_NE(read.IncompleteReason().find(c.reason), std::string::npos)
            << c.what << ": " << read.IncompleteReason();
        EXPECT_EQ(read.CurveCount(), c.curves) << c.what;
        // The two parameter rows come before every edit, so they are returned in every case.
        EXPECT_EQ(list->Count(), 2) << c.what;
        // The message wraps the reason with the path in quotes and ends with a full stop.
        EXPECT_EQ(read.IncompleteMessage("/x/bad.curves"),
                  "The yield-curve database \"/x/bad.curves\" cannot be used: " + read.IncompleteReason() + ".");
    }
}

// The title row is passed over whatever it holds, an empty one too (it used to end the read there).
TEST(StateVariableFitter, AnEmptyTitleLineIsPassedOverLikeAnyTitle)
{
    TempFolder folder;
    auto grid = SmallGrid();
    ParameterListClass params;
    SmallParameters(params);
    // An empty title makes the file begin with a bare CRLF.
    grid->WriteFile("", folder.File("untitled.curves"), params);
    ASSERT_EQ(ReadFileBytes(folder.File("untitled.curves")).substr(0, 2), "\r\n");
    StateVariableFitterClass read;
    auto list = read.ReadFile(folder.File("untitled.curves"));
    EXPECT_TRUE(read.IsComplete()) << read.IncompleteReason();
    EXPECT_EQ(read.CurveCount(), 100);
    EXPECT_EQ(list->Count(), 2);
}

TEST(StateVariableFitter, AMissingFileLeavesAnEmptyGridWithItsBounds)
{
    auto grid = SmallGrid();
    EXPECT_TRUE(grid->IsComplete());
    // A complete grid gives an empty message.
    EXPECT_EQ(grid->IncompleteMessage("x.curves"), "");
    TempFolder folder;
    // Reading a file that cannot be opened empties the curves and returns an empty list, but keeps
    // the bounds the grid already had.
    auto list = grid->ReadFile(folder.File("absent.curves"));
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(grid->CurveCount(), 0);
    EXPECT_EQ(grid->max, (std::vector<double>{4.0, 3.0, 2.0}));
    EXPECT_EQ(grid->IncompleteReason(), "the file could not be opened");

    // Bounds without any curves report the first missing key, 0, together with the count of
    // missing nodes.
    StateVariableFitterClass empty(3, SmallMin, SmallMax, SmallStep);
    EXPECT_EQ(empty.IncompleteReason(), "the node with key 0 is missing (100 of 100 nodes are missing)");
}

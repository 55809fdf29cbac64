/*
 * Holds a three-dimensional grid of yield curves keyed by node, reads and writes it as a CSV
 * database, and turns a model state into a curve by trilinear interpolation between the eight
 * nodes of its cell. Each dimension's bounds and step fix its node count, and a node's indices
 * fold into one int32 key that maps to its stored curve. IncompleteReason checks that the bounds
 * are usable and that every node is stored. CurveAt and FitState depend on that, so ReadFile and
 * then IncompleteReason come before them.
 */
#include "models/StateVariableFitter.h"

#include "data/CSV.h"
#include "data/NumberText.h"

#include <climits>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace {

const char* const DimensionNames[3] = {"short rate", "mean-reversion point", "volatility state"};

// trunc((hi - lo) / by) + 1, kept within what an int32 holds; a quotient that is not a number gives 0.
int32_t NodesAlong(double lo, double hi, double by)
{
    // Example: lo 0, hi 2, by 0.5 gives q = 4, so 5 nodes at 0, 0.5, 1, 1.5 and 2.
    const double q = (hi - lo) / by;
    if (!std::isfinite(q)) return 0;
    // Saturating here keeps trunc(q) + 1 from overflowing; such a count is later refused as too
    // many nodes or as nodes missing.
    if (q >= 1e9) return 1000000000;
    if (q <= -1e9) return 0;   // bounds the wrong way round by far: no nodes (an int32 cannot hold trunc(q))
    const int32_t n = static_cast<int32_t>(std::trunc(q)) + 1;
    return n < 0 ? 0 : n;
}

// trunc(q) as an int32 for a finite q; anything else saturates, so the node it names is simply absent.
int32_t TruncIndex(double q)
{
    // A NaN maps to a far negative index that no stored node has, so lookups just miss.
    if (std::isnan(q)) return INT32_MIN / 2;
    if (q >= 1e9) return 1000000000;
    if (q <= -1e9) return -1000000000;
    return static_cast<int32_t>(std::trunc(q));
}

int32_t KeyFromIndices(int64_t i0, int64_t i1, int64_t i2)
{
    // Example: indices (3, 2, 1) give 3 + 200 + 10000 = 10203. Keys stay distinct only while the
    // first two indices are below 100, which IncompleteReason requires.
    const int64_t key = i0 + 100 * i1 + 10000 * i2;
    // Wraps like the 32-bit key it is; indices that far out never name a stored node anyway.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(key)));
}

// The spot rates of a curve, derived into buffer when the curve holds only par yields.
const double* SpotRatesOf(const YieldCurveClass& curve, double buffer[10])
{
    // A curve that holds valid spot rates is read in place and the buffer is left unused.
    if (curve.SpotValid()) return curve.spotRate;
    SpotRatesFromParYields(curve.parYield, buffer);
    return buffer;
}

std::string DimensionText(int d)
{
    return "state variable " + std::to_string(d + 1) + " (" + DimensionNames[d] + ")";
}

} // namespace

StateVariableFitterClass::StateVariableFitterClass()
    : min{-0.05, -0.05, 0.0}, max{0.25, 0.21, 2.0}, step{0.005, 0.005, 0.5}, count(3, 0)
{
    // With these bounds the third dimension has 5 nodes; the first two are counted by NodesAlong
    // the same way.
    for (int32_t d = 0; d < numVars; ++d) count[d] = NodesAlong(min[d], max[d], step[d]);
}

StateVariableFitterClass::StateVariableFitterClass(int32_t vars, const double* lo, const double* hi,
                                                   const double* by)
{
    // Every other method indexes exactly three dimensions, so any other count is refused before
    // the vectors are filled.
    if (vars != 3) throw std::invalid_argument("A state-variable grid has three dimensions");
    numVars = vars;
    min.assign(lo, lo + vars);
    max.assign(hi, hi + vars);
    step.assign(by, by + vars);
    count.assign(static_cast<std::size_t>(vars), 0);
    for (int32_t d = 0; d < numVars; ++d) count[d] = NodesAlong(min[d], max[d], step[d]);
}

void StateVariableFitterClass::SetBounds(int32_t dim, double lo, double hi, double by)
{
    min[dim] = lo;
    max[dim] = hi;
    step[dim] = by;
    // Only this dimension's count is recomputed; the stored curves are not checked against the new
    // grid.
    count[dim] = NodesAlong(lo, hi, by);
}

void StateVariableFitterClass::AddCurve(int32_t key, std::unique_ptr<YieldCurveClass> curve)
{
    if (!curve) return;
    // ReadFile calls this for each curve row; the lock guards insertion into curves.
    std::lock_guard<std::mutex> lock(mutex);
    // try_emplace leaves curve untouched when the key is taken, so a second curve is released here.
    curves.try_emplace(key, std::move(curve));
}

int32_t StateVariableFitterClass::KeyOf(double x0, double x1, double x2) const
{
    const double x[3] = {x0, x1, x2};
    int32_t i[3];
    // The 1e-7 nudge keeps a node value whose quotient falls just below a whole number on that
    // node instead of the one before it.
    for (int d = 0; d < 3; ++d) i[d] = TruncIndex((x[d] + 1e-7 - min[d]) / step[d]);
    return KeyFromIndices(i[0], i[1], i[2]);
}

const YieldCurveClass* StateVariableFitterClass::FindCurve(int32_t key) const
{
    auto it = curves.find(key);
    return it == curves.end() ? nullptr : it->second.get();
}

const YieldCurveClass& StateVariableFitterClass::NodeCurve(int32_t key) const
{
    const YieldCurveClass* c = FindCurve(key);
    // CurveAt relies on this throw, so interpolating in a grid with a missing corner node stops
    // with the key named.
    if (!c) throw std::runtime_error("The yield-curve database has no curve for the node with key " +
                                     std::to_string(key));
    return *c;
}

void StateVariableFitterClass::LocateCell(double state[3], int32_t index[3], double frac[3]) const
{
    for (int d = 0; d < 3; ++d) {
        // A NaN state would slip through both clamps below, so it is refused here with its
        // dimension named.
        if (std::isnan(state[d]))
            throw std::domain_error("The model state (" + std::string(DimensionNames[d]) + ") is not a number");
        // The clamp writes back into the caller's state, so a probe outside the grid comes back
        // moved onto its edge.
        if (state[d] < min[d]) state[d] = min[d];
        if (state[d] > max[d]) state[d] = max[d];
        int32_t i = TruncIndex((state[d] - min[d]) / step[d]);
        // A state on the last node uses the cell below with frac 1. Example: min 0, step 0.5,
        // count 5, state 2 gives i = 4, moved to 3, frac (2 - 1.5) / 0.5 = 1.
        if (i == count[d] - 1) i = count[d] - 2;
        // Both nodes of the cell must lie on the grid; only a malformed grid fails this.
        if (i < 0 || i + 1 > count[d] - 1)
            throw std::runtime_error("The yield-curve database's grid cannot interpolate along the " +
                                     std::string(DimensionNames[d]));
        index[d] = i;
        // frac is the state's position inside its cell, from 0 at node i to 1 at node i + 1.
        frac[d] = (state[d] - (i * step[d] + min[d])) / step[d];
    }
}

void StateVariableFitterClass::InterpolateCorners(const double frac[3], const double* const cornerSpot[8],
                                                  double sums[10])
{
    for (int k = 0; k < 10; ++k) sums[k] = 0.0;
    for (int c = 0; c < 8; ++c) {
        double weight = 1.0;
        // A corner that takes the upper node along a dimension is weighted by frac there,
        // otherwise by 1 - frac; its weight is the product over the three dimensions.
        for (int d = 0; d < 3; ++d) weight = weight * (kCorners[c][d] ? frac[d] : 1.0 - frac[d]);
        const double* spot = cornerSpot[c];
        for (int k = 0; k < 10; ++k) sums[k] += weight * spot[k];
    }
}

std::unique_ptr<YieldCurveClass> StateVariableFitterClass::CurveAt(double state[3]) const
{
    int32_t index[3];
    double frac[3];
    LocateCell(state, index, frac);
    double buffers[8][10];
    const double* cornerSpot[8];
    for (int c = 0; c < 8; ++c) {
        // Each corner's key comes from the cell's lower indices plus that corner's offsets from
        // kCorners.
        const YieldCurveClass& curve = NodeCurve(
            KeyFromIndices(index[0] + kCorners[c][0], index[1] + kCorners[c][1], index[2] + kCorners[c][2]));
        cornerSpot[c] = SpotRatesOf(curve, buffers[c]);
    }
    double sums[10];
    InterpolateCorners(frac, cornerSpot, sums);
    auto result = std::make_unique<YieldCurveClass>();
    // The result holds spot rates only, interpolated from the corners' spot rates, even for
    // corners stored as par yields.
    result->SetSpotRates(sums);
    return result;
}

double StateVariableFitterClass::CurveFitError(const YieldCurveClass& curve, const double target[10])
{
    double buffer[10];
    const double* spot = SpotRatesOf(curve, buffer);
    double sum = 0.0;
    for (int i = 0; i < 10; ++i) {
        // The error is the sum of squared spot-rate differences over the ten maturities, with no
        // weighting.
        const double diff = spot[i] - target[i];
        sum += diff * diff;
    }
    return sum;
}

std::array<double, 3> StateVariableFitterClass::FitState(const double target[10]) const
{
    // The search keeps the first nodes unless some stored curve's error is below 1000; nodes
    // without a curve are skipped.
    double best = 1000.0;
    std::array<double, 3> result = {NodeValue(0, 0), NodeValue(1, 0), NodeValue(2, 0)};

    for (int32_t i0 = 0; i0 < count[0]; ++i0)
        for (int32_t i1 = 0; i1 < count[1]; ++i1)
            for (int32_t i2 = 0; i2 < count[2]; ++i2) {
                const double x0 = NodeValue(0, i0), x1 = NodeValue(1, i1), x2 = NodeValue(2, i2);
                const YieldCurveClass* c = FindCurve(KeyOf(x0, x1, x2));
                if (!c) continue;
                const double e = CurveFitError(*c, target);
                if (e < best) {
                    result = {x0, x1, x2};
                    best = e;
                }
            }

    // Refinement is a coordinate search: each pass tries each dimension up and then down by a
    // twentieth of its step, takes the first probe that improves the error, and the passes repeat
    // until none improves.
    const double delta[3] = {step[0] / 20, step[1] / 20, step[2] / 20};
    bool moved;
    do {
        moved = false;
        for (int k = 0; k < 3; ++k) {
            for (double sign : {1.0, -1.0}) {
                std::array<double, 3> probe = result;
                if (sign > 0) probe[k] += delta[k];
                else probe[k] -= delta[k];
                // CurveAt may clamp the probe onto the grid's edge and throws on a missing corner;
                // the clamped value is the one kept.
                const double e = CurveFitError(*CurveAt(probe.data()), target);
                if (e < best) {
                    result[k] = probe[k];
                    best = e;
                    moved = true;
                    break;
                }
            }
        }
    } while (moved);
    return result;
}

bool StateVariableFitterClass::WriteFile(const std::string& title, const std::string& fileName,
                                         const ParameterListClass& parameters) const
{
    // The file has a title row, one row per parameter (value, min, max to 4 decimals), one "State
    // variable" row per dimension (min, max, step to 6 decimals), and one row per curve: its key
    // and ten spot rates to 6 decimals. ReadFile reads the same layout.
    CSVWriterClass writer;
    if (!writer.Open(fileName)) return false;
    std::string line = title;
    writer.WriteLine(line);
    for (const auto& p : parameters.params) {
        line = "Parameter,";
        line += p->name;
        for (double v : {p->GetValue(), p->min, p->max}) {
            line += ',';
            AppendFixed(line, v, 4);
        }
        writer.WriteLine(line);
    }
    for (int32_t d = 0; d < numVars; ++d) {
        line = "State variable";
        for (double v : {min[d], max[d], step[d]}) {
            line += ',';
            AppendFixed(line, v, 6);
        }
        writer.WriteLine(line);
    }
    for (const auto& [key, curve] : curves) {
        line = std::to_string(key);
        double buffer[10];
        const double* spot = SpotRatesOf(*curve, buffer);
        for (int i = 0; i < 10; ++i) {
            line += ',';
            AppendFixed(line, spot[i], 6);
        }
        writer.WriteLine(line);
    }
    // Success rests on Close, so a failure while writing shows up as false here.
    return writer.Close();
}

std::unique_ptr<ParameterListClass> StateVariableFitterClass::ReadFile(const std::string& fileName)
{
    auto list = std::make_unique<ParameterListClass>();
    // Clearing first means a failed or partial read leaves only what this file supplied, and
    // readProblem names what went wrong.
    curves.clear();
    readProblem.clear();

    std::ifstream in(fileName, std::ios::binary);
    if (!in.is_open()) {
        readProblem = "the file could not be opened";
        return list;
    }
    CSVRowClass row;
    ReadCSVRow(in, row); // the title row says nothing the grid needs

    int stateRows = 0;
    while (ReadCSVRow(in, row)) {
        const std::vector<std::string>& f = row.fields;
        const std::size_t n = f.size();
        if (f[0] == "Parameter") {
            // A row too short for its kind ends the read, and the rows after it are ignored.
            if (n < 5) break;
            list->Add(f[1], ParseDouble(f[2]), ParseDouble(f[3]), ParseDouble(f[4]));
        } else if (f[0] == "State variable") {
            if (n < 4) break;
            // Rows beyond the grid's dimensions have nowhere to go; they make the file unusable.
            if (stateRows < numVars) SetBounds(stateRows, ParseDouble(f[1]), ParseDouble(f[2]), ParseDouble(f[3]));
            ++stateRows;
        } else {
            if (n < 11) break;
            long key = ParseLong(f[0].c_str(), nullptr, 0);
            // The key is clamped into int32 range before the cast, so an out-of-range key cannot
            // wrap onto a real node's key.
            if (key > INT32_MAX) key = INT32_MAX;
            if (key < INT32_MIN) key = INT32_MIN;
            double spot[10];
            for (int i = 0; i < 10; ++i) spot[i] = ParseDouble(f[static_cast<std::size_t>(i) + 1]);
            auto curve = std::make_unique<YieldCurveClass>();
            curve->SetSpotRates(spot);
            // A repeated key keeps the first curve read (see AddCurve).
            AddCurve(static_cast<int32_t>(key), std::move(curve));
        }
    }
    // Too many or too few "State variable" rows are only reported here, and IncompleteReason
    // returns the report before any other check.
    if (stateRows != numVars)
        readProblem = "it has " + std::to_string(stateRows) + " \"State variable\" rows where " +
                      std::to_string(numVars) + " belong";
    return list;
}

int32_t StateVariableFitterClass::NodeCount() const
{
    int64_t n = 1;
    for (int32_t d = 0; d < numVars; ++d) {
        // A negative count is taken as 0, and the product saturates at INT32_MAX.
        n *= count[d] > 0 ? count[d] : 0;
        if (n > INT32_MAX) return INT32_MAX;
    }
    return static_cast<int32_t>(n);
}

std::string StateVariableFitterClass::IncompleteReason() const
{
    if (!readProblem.empty()) return readProblem;
    for (int d = 0; d < 3; ++d) {
        if (!std::isfinite(min[d]) || !std::isfinite(max[d]) || !std::isfinite(step[d]))
            return "the bounds of " + DimensionText(d) + " are not all numbers";
        if (!(step[d] > 0)) return "the step of " + DimensionText(d) + " is not above 0";
        if (count[d] < 2) return DimensionText(d) + " has fewer than two nodes";
        // The first two dimensions are limited to 100 nodes each so that KeyFromIndices gives
        // distinct keys; the third is not limited.
        if (d < 2 && count[d] > 100) return DimensionText(d) + " has more than 100 nodes";
    }
    const int64_t wanted = static_cast<int64_t>(count[0]) * count[1] * count[2];
    // Every node must be stored. A grid too large to walk is walked only to its first missing node, which
    // lies within CurveCount() + 1 nodes of the start.
    const bool walkAll = wanted <= 10000000;
    int64_t missing = 0;
    int32_t firstMissing = 0;
    // With i0 innermost, keys ascend in walk order, so firstMissing is the lowest missing key.
    for (int32_t i2 = 0; i2 < count[2] && (walkAll || missing == 0); ++i2)
        for (int32_t i1 = 0; i1 < count[1] && (walkAll || missing == 0); ++i1)
            for (int32_t i0 = 0; i0 < count[0] && (walkAll || missing == 0); ++i0) {
                const int32_t key = KeyFromIndices(i0, i1, i2);
                if (!FindCurve(key) && missing++ == 0) firstMissing = key;
            }
    if (missing == 0) return "";
    std::string text = "the node with key " + std::to_string(firstMissing) + " is missing";
    if (!walkAll)
        text += " (the bounds call for " + std::to_string(wanted) + " nodes, the grid holds " +
                std::to_string(curves.size()) + ")";
    else if (missing > 1)
        text += " (" + std::to_string(missing) + " of " + std::to_string(wanted) + " nodes are missing)";
    return text;
}

std::string StateVariableFitterClass::IncompleteMessage(const std::string& fileName) const
{
    const std::string reason = IncompleteReason();
    // An empty result means the database can be used.
    if (reason.empty()) return "";
    return "The yield-curve database \"" + fileName + "\" cannot be used: " + reason + ".";
}

const double* StateVariableFitterClass::NodeSpotRates(int32_t i0, int32_t i1, int32_t i2, double buffer[10]) const
{
    const YieldCurveClass* c = FindCurve(KeyFromIndices(i0, i1, i2));
    // A node without a stored curve gives nullptr rather than a throw, unlike NodeCurve.
    return c ? SpotRatesOf(*c, buffer) : nullptr;
}

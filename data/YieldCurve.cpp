#include "data/YieldCurve.h"

#include <algorithm>
#include <array>
#include <cmath>

const double MaturityYears[10] = {0.25, 0.5, 1, 2, 3, 5, 7, 10, 20, 30};

namespace {

// Each fraction is the double nearest to the decimal or fraction it stands for, not a sum of steps.
constexpr double kQuarters[4] = {0.25, 0.5, 0.75, 1.0};
const double kSixths[6] = {1.0 / 6.0, 1.0 / 3.0, 0.5, 2.0 / 3.0, 5.0 / 6.0, 1.0};
constexpr double kTwentieths[20] = {0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.45, 0.5,
                                    0.55, 0.6, 0.65, 0.7, 0.75, 0.8, 0.85, 0.9, 0.95, 1.0};
constexpr int kStandardPoints[10] = {0, 1, 2, 4, 6, 10, 14, 20, 40, 60};

constexpr std::array<bool, 61> StandardPointFlags()
{
    std::array<bool, 61> flags{};
    for (int k : kStandardPoints) flags[static_cast<std::size_t>(k)] = true;
    return flags;
}
constexpr std::array<bool, 61> kIsStandardPoint = StandardPointFlags();

double Between(double a, double b, double f) { return a + f * (b - a); }

} // namespace

void SpreadOverHalfYearGrid(const double v[10], double g[61])
{
    g[0] = v[0];
    g[1] = v[1];
    g[2] = v[2];
    g[3] = (v[2] + v[3]) * 0.5;
    g[4] = v[3];
    g[5] = (v[3] + v[4]) * 0.5;
    g[6] = v[4];
    for (int j = 0; j < 4; ++j) g[7 + j] = Between(v[4], v[5], kQuarters[j]);
    for (int j = 0; j < 4; ++j) g[11 + j] = Between(v[5], v[6], kQuarters[j]);
    for (int j = 0; j < 6; ++j) g[15 + j] = Between(v[6], v[7], kSixths[j]);
    for (int j = 0; j < 20; ++j) g[21 + j] = Between(v[7], v[8], kTwentieths[j]);
    for (int j = 0; j < 20; ++j) g[41 + j] = Between(v[8], v[9], kTwentieths[j]);
}

void ParYieldsFromSpotRates(const double spot[10], double par[10])
{
    double s[61];
    SpreadOverHalfYearGrid(spot, s);
    double p[61] = {};
    double d = std::pow(1.0 + s[1], -0.5);
    double sum = d;
    for (int k = 2; k <= 60; ++k) {
        d = std::pow(1.0 + s[k], k * (-0.5));
        sum += d;
        p[k] = 2.0 * (1.0 - d) / sum;
    }
    par[0] = spot[0];
    par[1] = spot[1];
    for (int i = 2; i < 10; ++i) par[i] = p[kStandardPoints[i]];
}

void SpotRatesFromParYields(const double par[10], double spot[10])
{
    double g[61];
    SpreadOverHalfYearGrid(par, g);
    double h[61];
    double c0 = g[0] * 0.5;
    double c1 = g[1] * 0.5;
    h[0] = c0;
    h[1] = c1;
    double sum = 1.0 / (1.0 + c1);
    for (int k = 2; k <= 60; ++k) {
        double c = g[k] * 0.5;
        double d = (1.0 - c * sum) / (1.0 + c);
        // A non-positive (or NaN) discount factor has no rate; the running sum still takes it. Only the
        // standard points' rates are read: the power, most of a curve's cost, is taken for them alone.
        if (kIsStandardPoint[k]) h[k] = d > 0.0 ? std::pow(1.0 / d, 1.0 / k) - 1.0 : 0.0;
        sum += d;
    }
    for (int i = 0; i < 10; ++i) {
        double x = 1.0 + h[kStandardPoints[i]];
        spot[i] = x * x - 1.0;
    }
}

YieldCurveClass::YieldCurveClass(double oneYear, double twentyYear, double parameter)
    : oneYearAnchor(oneYear), twentyYearAnchor(twentyYear), curveParameter(parameter)
{
    RecalculateAnchoredCurve();
}

void YieldCurveClass::RecalculateAnchoredCurve()
{
    constexpr double F1 = 0.8241998849109017;
    constexpr double F1minusF20 = 0.6992418177393895;
    for (int i = 0; i < 10; ++i) {
        double m = MaturityYears[i];
        double F = (1.0 - std::exp(-0.4 * m)) / (0.4 * m);
        parYield[i] = oneYearAnchor + (oneYearAnchor - twentyYearAnchor) * (F - F1) / F1minusF20;
    }
}

void YieldCurveClass::SetParYields(const double par[10])
{
    for (int i = 0; i < 10; ++i) parYield[i] = par[i];
    curveParameter = 0.0;
    spotValid = false;
}

void YieldCurveClass::SetSpotRates(const double spot[10])
{
    for (int i = 0; i < 10; ++i) spotRate[i] = spot[i];
    ParFromSpot(spot);
    spotValid = true;
}

void YieldCurveClass::ParFromSpot(const double spot[10])
{
    ParYieldsFromSpotRates(spot, parYield);
}

void YieldCurveClass::SpotFromPar()
{
    SpotRatesFromParYields(parYield, spotRate);
    spotValid = true;
}

double YieldCurveClass::GetSpotRate(int i)
{
    if (!spotValid) SpotFromPar();
    return spotRate[i];
}

double RateBetweenNodes(const double r[10], double years)
{
    if (years < 0.25) return r[0];
    if (!(years < 30.0)) return r[9];
    if (years < 0.5) return Between(r[0], r[1], (years - 0.25) * 4);
    if (years < 1) return Between(r[1], r[2], 2 * (years - 0.5));
    if (years < 2) return Between(r[2], r[3], years - 1);
    if (years < 3) return Between(r[3], r[4], years - 2);
    if (years < 5) return Between(r[4], r[5], (years - 3) * 0.5);
    if (years < 7) return Between(r[5], r[6], (years - 5) * 0.5);
    if (years < 10) return Between(r[6], r[7], (years - 7) / 3);
    if (years < 20) return Between(r[7], r[8], (years - 10) / 10);
    return Between(r[8], r[9], (years - 20) / 10);
}

namespace {

// The nodes RateBetweenNodes reads at years: the first or the last alone outside 0.25 .. 30 years (and for
// a NaN), else the two around years.
void NodesReadAt(double years, int& lo, int& hi)
{
    lo = hi = 0;
    if (years >= 0.25 && years < 30.0) {
        hi = 1;
        while (!(years < MaturityYears[hi])) ++hi;
        lo = hi - 1;
    } else if (!(years < 0.25)) {
        lo = hi = 9;
    }
}

// The spot rates of N curves at their terms, side by side: lane by lane the bootstrap of
// SpotRatesFromParYields, step for step, as far as the farthest node read, with the power taken only for
// the one or two nodes each lane reads. A lane that goes on past its own last node does so to no purpose
// and harms nothing; the lanes' independent chains of divisions overlap in the processor.
template <int N>
void SpotRatesAtSideBySide(const double (*par)[10], const double* years, double* rates)
{
    int lo[N], hi[N], longest = 0;
    double g[N][61], d[N][61], sum[N];
    for (int l = 0; l < N; ++l) {
        NodesReadAt(years[l], lo[l], hi[l]);
        SpreadOverHalfYearGrid(par[l], g[l]);
        sum[l] = 1.0 / (1.0 + g[l][1] * 0.5);
        longest = std::max(longest, kStandardPoints[hi[l]]);
    }
    for (int k = 2; k <= longest; ++k)
        for (int l = 0; l < N; ++l) {
            const double c = g[l][k] * 0.5;
            d[l][k] = (1.0 - c * sum[l]) / (1.0 + c);
            sum[l] += d[l][k];
        }
    for (int l = 0; l < N; ++l) {
        double spot[10] = {};
        for (int i : {lo[l], hi[l]}) {
            const int k = kStandardPoints[i];
            const double h = k < 2 ? g[l][k] * 0.5 : (d[l][k] > 0.0 ? std::pow(1.0 / d[l][k], 1.0 / k) - 1.0 : 0.0);
            const double x = 1.0 + h;
            spot[i] = x * x - 1.0;
        }
        rates[l] = RateBetweenNodes(spot, years[l]);
    }
}

} // namespace

double SpotRateAtFromParYields(const double par[10], double years)
{
    double rate;
    SpotRatesAtSideBySide<1>(reinterpret_cast<const double(*)[10]>(par), &years, &rate);
    return rate;
}

void FourSpotRatesAtFromParYields(const double par[4][10], const double years[4], double rates[4])
{
    SpotRatesAtSideBySide<4>(par, years, rates);
}

double YieldCurveClass::ParYieldAt(double years) const
{
    return RateBetweenNodes(parYield, years);
}

double YieldCurveClass::SpotRateAt(double years)
{
    if (!spotValid) SpotFromPar();
    return RateBetweenNodes(spotRate, years);
}

void YieldCurveClass::ShiftSpotRates(const double delta[10])
{
    if (!spotValid) SpotFromPar();
    for (int i = 0; i < 10; ++i) spotRate[i] += delta[i];
    ParFromSpot(spotRate);
    spotValid = true;
}

int YieldCurveClass::Shape() const
{
    return CurveShapeOf(parYield[2], parYield[6], parYield[8]);
}

int CurveShapeOf(double y1, double y7, double y20)
{
    if (y1 <= y7 && y7 <= y20) return 0;
    if (y1 >= y7 && y7 >= y20) return 1;
    if (y7 >= y1 && y7 >= y20) return 2;
    if (y7 <= y1 && y7 <= y20) return 3;
    return 4;
}

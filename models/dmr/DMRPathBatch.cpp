#include "models/dmr/DMRPathBatch.h"

#include "data/RandomStream.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

// The vector helpers below are always inlined into the kernel's copies for each instruction set; none
// crosses a function boundary, so the note that passing such vectors differs between sets does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

#define GEN_INLINE inline __attribute__((always_inline))

constexpr int kMonths = DMR_ShortRate_IntGenerator::kCurveMonths;
constexpr int kLanes = 8;
// Vectors stepped together, so that the month's chain of dependent operations of one overlaps the others'.
constexpr int kGroup = 4;
constexpr double kTwelfth = 0.08333333333333333;

typedef double VD __attribute__((vector_size(64)));
typedef long long VL __attribute__((vector_size(64)));
// The same vector at any address of a double.
typedef double VDU __attribute__((vector_size(64), aligned(8)));

GEN_INLINE VD Splat(double x) { return VD{x, x, x, x, x, x, x, x}; }

// x^(1/12) as exp(ln(x) / 12) with the classic polynomial logarithm and exponential, in basic operations
// only, so every instruction set gives the same bits. Valid where |ln(x) / 12| < ln(2) / 2, that is for x
// in [0.016, 63]; the caller takes std::pow for anything else.
GEN_INLINE VD TwelfthRootInRange(VD x)
{
    const double ln2Hi = 0x1.62e42feep-1, ln2Lo = 0x1.a39ef35793c76p-33;
    const double Lg1 = 0x1.5555555555593p-1, Lg2 = 0x1.999999997fa04p-2, Lg3 = 0x1.2492494229359p-2,
                 Lg4 = 0x1.c71c51d8e78afp-3, Lg5 = 0x1.7466496cb03dep-3, Lg6 = 0x1.39a09d078c69fp-3,
                 Lg7 = 0x1.2f112df3e5244p-3;
    const double P1 = 0x1.555555555553ep-3, P2 = -0x1.6c16c16bebd93p-9, P3 = 0x1.1566aaf25de2cp-14,
                 P4 = -0x1.bbd41c5d26bf1p-20, P5 = 0x1.6376972bea4d0p-25;

    // x = 2^k (1 + f) with 1 + f in [sqrt(2)/2, sqrt(2)).
    const VL bits = (VL)x;   // the same bits (a cast between vector types of one size)
    VL hx = bits >> 32;
    VL k = (hx >> 20) - 1023;
    hx = hx & 0x000fffff;
    const VL i = (hx + 0x95f64) & 0x100000;
    const VL reduced = ((hx | (i ^ 0x3ff00000)) << 32) | (bits & 0xffffffffLL);
    k = k + (i >> 20);
    const VD f = (VD)reduced - 1.0;
    // k exactly as a double: 2^52 + 2^51 + k, less 2^52 + 2^51.
    const VL kBiased = k + 0x4338000000000000LL;
    const VD dk = (VD)kBiased - 6755399441055744.0;
    const VD s = f / (2.0 + f);
    const VD z = s * s;
    const VD w = z * z;
    const VD t1 = w * (Lg2 + w * (Lg4 + w * Lg6));
    const VD t2 = z * (Lg1 + w * (Lg3 + w * (Lg5 + w * Lg7)));
    const VD R = t2 + t1;
    const VD hfsq = 0.5 * f * f;
    const VD logFar = dk * ln2Hi - ((hfsq - (s * (hfsq + R) + dk * ln2Lo)) - f);
    const VD logNear = dk * ln2Hi - ((s * (f - R) - dk * ln2Lo) - f);
    const VD lg = ((hx - 0x6147a) | (0x6b851 - hx)) > 0 ? logFar : logNear;

    const VD y = lg * kTwelfth;
    const VD t = y * y;
    const VD c = y - t * (P1 + t * (P2 + t * (P3 + t * (P4 + t * P5))));
    return 1.0 - ((y * c) / (c - 2.0) - y);
}

// 0.0 in the lanes where TwelfthRootInRange holds, 1.0 elsewhere. Worked out as selects of doubles: a
// comparison's mask taken as a value is worked out lane by lane with scalar comparisons.
GEN_INLINE VD OutOfRange(VD x)
{
    return x >= 0.016 ? (x <= 63.0 ? Splat(0.0) : Splat(1.0)) : Splat(1.0);
}

// Whether no lane of flags (sums of OutOfRange) is set, folded by whole-vector steps (a shuffle both GCC
// and clang know, so the fuzz build's clang compiles the kernel too).
GEN_INLINE bool NoLane(VD flags)
{
    flags += __builtin_shufflevector(flags, flags, 4, 5, 6, 7, 0, 1, 2, 3);
    flags += __builtin_shufflevector(flags, flags, 2, 3, 0, 1, 2, 3, 0, 1);
    flags += __builtin_shufflevector(flags, flags, 1, 0, 1, 0, 1, 0, 1, 0);
    return flags[0] == 0.0;
}

// root (TwelfthRootInRange(x)) with std::pow in the lanes outside its range.
GEN_INLINE VD TwelfthRootOutside(VD x, VD root)
{
    const VL inside = (x >= 0.016) & (x <= 63.0);
    for (int l = 0; l < kLanes; ++l)
        if (!inside[l]) root[l] = std::pow(x[l], kTwelfth);
    return root;
}

GEN_INLINE VD TwelfthRoot(VD x)
{
    VD root = TwelfthRootInRange(x);
    return NoLane(OutOfRange(x)) ? root : TwelfthRootOutside(x, root);
}

// The piecewise-linear volatility by level (the model's VolAt and MrpVolAt) with one division per lane.
GEN_INLINE VD VolByLevel(VD x, double at2, double at6, double at14, double zero, double at14less6, double at6less2,
                     double twoLessZero)
{
    const VL above14 = x > 0.14, above6 = x > 0.06, above2 = x > 0.02;
    const VD corner = above6 ? Splat(0.06) : (above2 ? Splat(0.02) : Splat(zero));
    const VD slope = above6 ? Splat(at14less6) : (above2 ? Splat(at6less2) : Splat(at2));
    const VD width = above6 ? Splat(0.08) : (above2 ? Splat(0.04) : Splat(twoLessZero));
    const VD q = ((x - corner) * slope) / width;
    const VD base = above6 ? Splat(at6) : Splat(at2);
    return above14 ? Splat(at14) : (above2 ? base + q : q);
}

// One path for the group of G vectors from v0: lane starts in r0, m0; the month's growth scale exp(v - 1)
// of each vector's level in scale[level * (kMonths + 1) + t - 1]; sums (with Fresh: set to this path's
// account, else added to) and the end states are updated. The monthly step is the model's StepShortRate,
// then the volatility multiple (in scale), then StepMeanReversionPoint, then the money-market account.
// A lane's arithmetic is the same whatever G and Fresh (a fresh sum is the account itself, as 0 + it is).
template <int G, bool Fresh>
GEN_INLINE void RunPathKernelGroup(const DMRPathBatchClass::Constants& c, int v0, const double* r0, const double* m0,
                                   const int* vectorLevel, const double* scale, const double* za, const double* zm,
                                   double* sums, double* endR, double* endM)
{
    const VD U = Splat(c.U), quarter = Splat(0.25), one = Splat(1.0), Fm = Splat(c.Fm), Fr = Splat(c.Fr);
    const VD kamHigh = Splat(c.kamHigh), kamHighInverse = Splat(c.kamHighInverse), kamLow = Splat(c.kamLow),
             kamLowInverse = Splat(c.kamLowInverse), kamOne = Splat(c.kamOne);
    const VD KmHigh = Splat(c.KmHigh), KmLow = Splat(c.KmLow);
    {
        VD r[G], m[G], acc[G], growth[G];
        const double* e[G];
        double* sum[G];
        for (int q = 0; q < G; ++q) {
            r[q] = *reinterpret_cast<const VDU*>(r0 + (v0 + q) * kLanes);
            m[q] = *reinterpret_cast<const VDU*>(m0 + (v0 + q) * kLanes);
            acc[q] = one;
            e[q] = scale + static_cast<std::size_t>(vectorLevel[v0 + q]) * (kMonths + 1);
            sum[q] = sums + static_cast<std::size_t>(v0 + q) * (kMonths + 1) * kLanes;
        }
        for (int t = 1; t <= kMonths; ++t) {
            const double a = za[t - 1];
            const double b = zm[t - 1];
#pragma GCC unroll 4
            for (int q = 0; q < G; ++q) {
                VD rr = r[q];
                VD mm = m[q];
                const VD rOld = rr;
                const VD kam = mm > U ? (mm > rr ? kamHigh : kamHighInverse)
                                      : (mm < U ? (rr > mm ? kamLow : kamLowInverse) : kamOne);
                const VD carried = rr > 0.25 ? quarter : rr;
                const VD vol = VolByLevel(rr, c.at2, c.at6, c.at14, c.zero, c.at14less6, c.at6less2, c.twoLessZero);
                rr = carried + kam * (mm - rr) + (Splat(e[q][t - 1]) * vol) * a;

                const VD capped = mm > 0.25 ? quarter : mm;
                const VD lifted = 2.0 * rr - c.Zr;
                const VD L = lifted > capped ? lifted : capped;
                VD km = one;
                if (b > 0.0) km = mm > U ? KmHigh : one;
                else if (b < 0.0) km = mm < U ? KmLow : one;
                const VD mrpVol =
                    VolByLevel(L, c.mAt2, c.mAt6, c.mAt14, c.mZero, c.mAt14less6, c.mAt6less2, c.mTwoLessZero);
                const VD next = L + c.alphaU * (U - L) + (mrpVol * b) * km;
                mm = next < Fm ? Fm : next;

                const VD average = (rOld + rr) * 0.5;
                growth[q] = (Fr < average ? average : Fr) + 1.0;
                r[q] = rr;
                m[q] = mm;
            }
            // The group's roots with one test of the range for all its lanes: the test of each vector
            // alone cost as much as a fifth of the step.
            VD root[G];
            VD outside = OutOfRange(growth[0]);
#pragma GCC unroll 4
            for (int q = 0; q < G; ++q) {
                root[q] = TwelfthRootInRange(growth[q]);
                if (q > 0) outside += OutOfRange(growth[q]);
            }
            if (!NoLane(outside))
                for (int q = 0; q < G; ++q) root[q] = TwelfthRootOutside(growth[q], root[q]);
#pragma GCC unroll 4
            for (int q = 0; q < G; ++q) {
                acc[q] = acc[q] * root[q];
                VDU& s = *reinterpret_cast<VDU*>(sum[q] + t * kLanes);
                if constexpr (Fresh) s = acc[q];
                else s = s + acc[q];
            }
        }
        for (int q = 0; q < G; ++q) {
            *reinterpret_cast<VDU*>(endR + (v0 + q) * kLanes) = r[q];
            *reinterpret_cast<VDU*>(endM + (v0 + q) * kLanes) = m[q];
        }
    }
}

// One path for vectors 0 .. vectors - 1: groups of kGroup, so that the month's chain of dependent
// operations of one vector overlaps the others', then the vectors left one at a time.
template <bool Fresh>
GEN_INLINE void RunPathKernelBody(const DMRPathBatchClass::Constants& c, int vectors, const double* r0,
                                  const double* m0, const int* vectorLevel, const double* scale, const double* za,
                                  const double* zm, double* sums, double* endR, double* endM)
{
    int v0 = 0;
    for (; v0 + kGroup <= vectors; v0 += kGroup)
        RunPathKernelGroup<kGroup, Fresh>(c, v0, r0, m0, vectorLevel, scale, za, zm, sums, endR, endM);
    for (; v0 < vectors; ++v0) RunPathKernelGroup<1, Fresh>(c, v0, r0, m0, vectorLevel, scale, za, zm, sums, endR, endM);
}

// The kernel compiled for each vector width; the widest the processor has is chosen once at start-up.
// (Not by the compiler's function clones: their loader-time resolvers run before a thread sanitizer is
// ready and stop it from loading the program.) Every copy gives the same bits.
#define GEN_PATH_KERNEL_PARAMETERS                                                                                  \
    const DMRPathBatchClass::Constants &c, int vectors, const double *r0, const double *m0, const int *vectorLevel, \
        const double *scale, const double *za, const double *zm, double *sums, double *endR, double *endM, bool fresh
#define GEN_PATH_KERNEL_ARGUMENTS c, vectors, r0, m0, vectorLevel, scale, za, zm, sums, endR, endM

__attribute__((target("avx512f"))) void RunPathKernelAvx512(GEN_PATH_KERNEL_PARAMETERS)
{
    if (fresh) RunPathKernelBody<true>(GEN_PATH_KERNEL_ARGUMENTS);
    else RunPathKernelBody<false>(GEN_PATH_KERNEL_ARGUMENTS);
}

__attribute__((target("avx2"))) void RunPathKernelAvx2(GEN_PATH_KERNEL_PARAMETERS)
{
    if (fresh) RunPathKernelBody<true>(GEN_PATH_KERNEL_ARGUMENTS);
    else RunPathKernelBody<false>(GEN_PATH_KERNEL_ARGUMENTS);
}

void RunPathKernelBaseline(GEN_PATH_KERNEL_PARAMETERS)
{
    if (fresh) RunPathKernelBody<true>(GEN_PATH_KERNEL_ARGUMENTS);
    else RunPathKernelBody<false>(GEN_PATH_KERNEL_ARGUMENTS);
}

using PathKernel = void (*)(GEN_PATH_KERNEL_PARAMETERS);

struct NamedPathKernel {
    const char* name;
    PathKernel kernel;
};

// Those this processor can run, widest first.
std::vector<NamedPathKernel> UsablePathKernels()
{
    __builtin_cpu_init();
    std::vector<NamedPathKernel> usable;
    if (__builtin_cpu_supports("avx512f")) usable.push_back({"avx512f", RunPathKernelAvx512});
    if (__builtin_cpu_supports("avx2")) usable.push_back({"avx2", RunPathKernelAvx2});
    usable.push_back({"baseline", RunPathKernelBaseline});
    return usable;
}

PathKernel RunPathKernel = UsablePathKernels().front().kernel;

} // namespace

std::vector<std::string> UsablePathKernelNames()
{
    std::vector<std::string> names;
    for (const NamedPathKernel& k : UsablePathKernels()) names.push_back(k.name);
    return names;
}

bool UsePathKernel(const std::string& name)
{
    for (const NamedPathKernel& k : UsablePathKernels())
        if (name == k.name) {
            RunPathKernel = k.kernel;
            return true;
        }
    return false;
}

void VectorTwelfthRoots(const double* x, double* out, int n)
{
    for (int i = 0; i < n; i += kLanes) {
        VD v = Splat(1.0);
        for (int l = 0; l < kLanes && i + l < n; ++l) v[l] = x[i + l];
        const VD root = TwelfthRoot(v);
        for (int l = 0; l < kLanes && i + l < n; ++l) out[i + l] = root[l];
    }
}

DMRPathDraws DMRPathDraws::Generate(const DMR_ShortRate_IntGenerator& model, int paths)
{
    DMRPathDraws d;
    d.paths = paths;
    d.months = kMonths;
    const std::size_t n = static_cast<std::size_t>(paths) * kMonths;
    d.za.resize(n);
    d.zm.resize(n);
    d.zc.resize(n);
    RandomStreamClass random(123);
    const double rho = model.correlationOfShocks;
    const double independent = std::pow(1.0 - rho * rho, 0.5);
    for (std::size_t k = 0; k < n; ++k) {
        const double za = random.Normal();
        const double zb = random.Normal();
        d.zc[k] = random.Normal();
        d.za[k] = za;
        d.zm[k] = rho * za + independent * zb;
    }
    return d;
}

DMRPathBatchClass::DMRPathBatchClass(const DMR_ShortRate_IntGenerator& g, const std::vector<std::array<double, 3>>& s)
    : states(s)
{
    c.U = g.ultMeanRevPoint;
    c.alphaU = g.revToUltMean;
    c.Zr = g.zeroRevPoint;
    c.Fm = g.mrpFloor;
    c.Fr = g.shortRateFloor;
    c.muV = g.meanOfVolMultiple;
    c.alphaV = g.revToVolMultipleMean;
    c.sigmaV = g.volOfVolMultiple;
    c.kamHigh = g.revHighStretch * g.revToCurrentMean;
    c.kamHighInverse = (1.0 / g.revHighStretch) * g.revToCurrentMean;
    c.kamLow = g.revLowStretch * g.revToCurrentMean;
    c.kamLowInverse = (1.0 / g.revLowStretch) * g.revToCurrentMean;
    c.kamOne = 1.0 * g.revToCurrentMean;
    c.KmHigh = g.mrpHighStretch;
    c.KmLow = g.mrpLowStretch;
    c.at2 = g.volAt2;
    c.at6 = g.volAt6;
    c.at14 = g.volAt14;
    c.zero = g.zeroVolPoint;
    c.at14less6 = g.volAt14 - g.volAt6;
    c.at6less2 = g.volAt6 - g.volAt2;
    c.twoLessZero = 0.02 - g.zeroVolPoint;
    c.mAt2 = g.mrpVolAt2;
    c.mAt6 = g.mrpVolAt6;
    c.mAt14 = g.mrpVolAt14;
    c.mZero = g.mrpFloor;
    c.mAt14less6 = g.mrpVolAt14 - g.mrpVolAt6;
    c.mAt6less2 = g.mrpVolAt6 - g.mrpVolAt2;
    c.mTwoLessZero = 0.02 - g.mrpFloor;

    // States grouped by their starting v (bitwise), in order of first appearance; each group fills whole
    // vectors, the last one padded with repeats of the group's last state.
    std::vector<std::vector<int>> groups;
    std::map<std::uint64_t, int> levelOf;
    for (int i = 0; i < static_cast<int>(states.size()); ++i) {
        std::uint64_t key;
        std::memcpy(&key, &states[i][2], sizeof key);
        auto [it, added] = levelOf.emplace(key, static_cast<int>(levels.size()));
        if (added) {
            levels.push_back(states[i][2]);
            groups.emplace_back();
        }
        groups[it->second].push_back(i);
    }
    for (int level = 0; level < static_cast<int>(groups.size()); ++level) {
        const std::vector<int>& members = groups[level];
        for (std::size_t k = 0; k < members.size(); k += kLanes) {
            for (int l = 0; l < kLanes; ++l) {
                const bool live = k + l < members.size();
                const int state = live ? members[k + l] : members.back();
                laneR.push_back(states[state][0]);
                laneM.push_back(states[state][1]);
                laneState.push_back(live ? state : -1);
            }
            vectorLevel.push_back(level);
        }
    }
    sums.assign(vectorLevel.size() * (kMonths + 1) * kLanes, 0.0);
    endR.assign(laneR.size(), 0.0);
    endM.assign(laneM.size(), 0.0);
    endV.assign(levels.size(), 0.0);
    growthScale.assign(levels.size() * (kMonths + 1), 0.0);
}

void DMRPathBatchClass::RunPath(const double* za, const double* zm, const double* zc) { Run(za, zm, zc, false); }

void DMRPathBatchClass::RunPathAlone(const double* za, const double* zm, const double* zc) { Run(za, zm, zc, true); }

void DMRPathBatchClass::Run(const double* za, const double* zm, const double* zc, bool fresh)
{
    // The volatility multiple's path of each starting level; the short rate's step scales its shock by
    // exp(v - 1) of the v before the month's own step.
    for (std::size_t level = 0; level < levels.size(); ++level) {
        double v = levels[level];
        double* e = growthScale.data() + level * (kMonths + 1);
        for (int t = 1; t <= kMonths; ++t) {
            e[t - 1] = std::exp(v - 1.0);
            v = v + (c.muV - v) * c.alphaV + c.sigmaV * zc[t - 1];
        }
        endV[level] = v;
    }
    RunPathKernel(c, static_cast<int>(vectorLevel.size()), laneR.data(), laneM.data(), vectorLevel.data(),
                  growthScale.data(), za, zm, sums.data(), endR.data(), endM.data(), fresh);
}

namespace {

// The lane that carries state i (its first live lane).
int LaneOf(const std::vector<int>& laneState, int i)
{
    return static_cast<int>(std::find(laneState.begin(), laneState.end(), i) - laneState.begin());
}

} // namespace

void DMRPathBatchClass::AccountSums(int i, double* sum) const
{
    const int lane = LaneOf(laneState, i);
    const int vector = lane / kLanes;
    for (int t = 0; t <= kMonths; ++t)
        sum[t] = sums[(static_cast<std::size_t>(vector) * (kMonths + 1) + t) * kLanes + lane % kLanes];
}

std::array<double, 10> DMRPathBatchClass::Curve(int i, int paths) const
{
    double sum[kMonths + 1];
    AccountSums(i, sum);
    return DMR_ShortRate_IntGenerator::CurveFromAccountSums(sum, paths);
}

std::array<double, 3> DMRPathBatchClass::EndState(int i) const
{
    const int lane = LaneOf(laneState, i);
    return {endR[lane], endM[lane], endV[vectorLevel[lane / kLanes]]};
}

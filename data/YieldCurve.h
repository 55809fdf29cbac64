#pragma once
// A Treasury curve at the ten standard maturities, as par (bond) yields with half-yearly coupons and as
// annually compounded spot rates. Setting spot rates derives the par yields at once; setting par yields
// leaves the spot rates to be bootstrapped when first read. The two conversions are not inverses: the
// 0.25- and 0.5-year points are copied one way and compounded half-yearly the other.

extern const double MaturityYears[10];

class YieldCurveClass {
public:
    YieldCurveClass() = default;
    // A par curve through oneYear at 1 year and twentyYear at 20 years; the parameter is only stored.
    YieldCurveClass(double oneYear, double twentyYear, double parameter);

    void SetParYields(const double par[10]);
    void SetSpotRates(const double spot[10]);
    double GetParYield(int i) const { return parYield[i]; }
    double GetSpotRate(int i);
    double ParYieldAt(double years) const;
    double SpotRateAt(double years);
    void ShiftSpotRates(const double delta[10]);
    // 0 rising, 1 falling, 2 humped, 3 dipped, 4 undefined (a NaN among the 1-, 7- and 20-year yields).
    int Shape() const;
    bool SpotValid() const { return spotValid; }
    // Recomputes the par yields of the anchored curve from its stored anchors.
    void RecalculateAnchoredCurve();

    void ParFromSpot(const double spot[10]);
    void SpotFromPar();

    double oneYearAnchor = 0.0;
    double twentyYearAnchor = 0.0;
    double parYield[10] = {};
    double spotRate[10] = {};
    bool spotValid = false;
    double curveParameter = 0.0;
};

// The shape of a curve from its 1-, 7- and 20-year rates, tested in this order: 0 rising (y1 <= y7 <= y20),
// 1 falling (y1 >= y7 >= y20), 2 humped (y7 at or above both), 3 dipped (y7 at or below both),
// 4 undefined (a NaN among them).
int CurveShapeOf(double y1, double y7, double y20);

// The ten values spread over the 61-point half-year grid (point 0 at 0.25 years, point k at k/2 years).
void SpreadOverHalfYearGrid(const double v[10], double g[61]);
// Par yields from spot rates, without a curve object (the same arithmetic as ParFromSpot).
void ParYieldsFromSpotRates(const double spot[10], double par[10]);
// Spot rates bootstrapped from par yields (the same arithmetic as SpotFromPar).
void SpotRatesFromParYields(const double par[10], double spot[10]);
// The rate at years between the ten nodes' rates r, as a curve reads its par yields or spot rates.
double RateBetweenNodes(const double r[10], double years);
// The spot rate at years of the curve through these par yields, the same bits as a curve set with
// SetParYields(par) then asked SpotRateAt(years). The bootstrap stops at the last node that rate reads and
// takes the power for the one or two nodes it reads only, so a rate costs a fraction of a whole curve.
double SpotRateAtFromParYields(const double par[10], double years);
// The same for four curves at once (rates[l] of par[l] at years[l]), lane by lane the same bits: the four
// bootstraps run side by side, so that the processor overlaps their chains of divisions.
void FourSpotRatesAtFromParYields(const double par[4][10], const double years[4], double rates[4]);

/*
 * Sets up the DMR short-rate model and performs its monthly step. The constructor creates the ten
 * fund generators in model order, adds the 22 rate parameters with their bounds and the ten
 * starting rates, and sets a microsecond clock. LoadParameters copies the list values into the
 * rate fields through RateFieldsOf and converts them to monthly terms. Step then advances r, then
 * v, then m; the mean-reversion step reads the r that was just updated. CopyOfLoadedModel copies
 * the loaded fields to a fresh model, and TermPremiums and CurveFromAccountSums derive curves from
 * parameters and path sums.
 */
#include "models/dmr/DMR_ShortRate_IntGenerator.h"

#include "data/ParallelFor.h"
#include "models/funds/VM20EquityGenerator.h"
#include "models/funds/VM20FixedFundGenerator.h"

#include <chrono>
#include <cmath>

// This order must match kParameterBounds and RateFieldsOf, because the constructor, LoadParameters
// and CopyOfLoadedModel index all three with the same i.
const std::array<const char*, 22> DMR_ShortRate_IntGenerator::kParameterNames = {
    "Ult. mean rev. point", "Rev. to ult. mean",    "MRP vol at 2%",        "MRP vol at 6%",
    "MRP vol at 14%",       "MRP floor",            "MRP low stretch",      "MRP high stretch",
    "Zero rev. point",      "Rev. to current mean", "Rev. low stretch",     "Rev. high stretch",
    "Vol at 2%",            "Vol at 6%",            "Vol at 14%",           "Zero vol point",
    "Mean of vol multiple", "Vol of vol multiple",  "Rev. to vol multiple mean", "Correlation of shocks",
    "Market price of risk", "Short rate floor"};

const std::array<const char*, 10> DMR_ShortRate_IntGenerator::kStartingRateNames = {
    "3 month rate", "6 month rate", "1 year rate",  "2 year rate",  "3 year rate",
    "5 year rate",  "7 year rate",  "10 year rate", "20 year rate", "30 year rate"};

namespace {

// The default value and clamp range that the constructor passes to parameters->Add.
struct Bounds {
    double value, min, max;
};
// Defaults and bounds of the rate parameters, in the order of kParameterNames.
constexpr Bounds kParameterBounds[22] = {
    {0.0475, 0.0001, 0.25}, {0.05, 0.0, 1.0},    {0.009, 0.0, 0.1},   {0.009, 0.0, 0.1},  {0.005, 0.0, 0.1},
    {-0.002, -0.1, 0.1},    {1.0, 0.0, 5.0},     {1.0, 0.0, 5.0},     {0.3, 0.2, 1.0},    {0.22, 0.0, 1.0},
    {1.8, 0.0, 10.0},       {1.05, 0.0, 10.0},   {0.012, 0.0, 0.1},   {0.0166, 0.0, 0.1}, {0.032, 0.0, 0.1},
    {-0.002, -0.1, 0.0},    {1.0, -2.0, 5.0},    {0.25, 0.0, 0.99},   {0.9, 0.0001, 1.0}, {0.2, 0.0, 1.0},
    {0.3, 0.0, 1.0},        {-0.001, -1.0, 1.0}};
// These are in the order of kStartingRateNames, and each is added with the range -0.01 to 0.2.
constexpr double kStartingRates[10] = {0.001, 0.001, 0.001, 0.0013, 0.0017, 0.0036, 0.0065, 0.0093, 0.0145, 0.0165};

// Converts an annual reversion speed to a monthly fraction. For example, 0.05 a year gives 1 -
// exp(-0.05/12) ≈ 0.004158 a month.
double MonthlyFraction(double annual) { return 1.0 - std::exp(annual / -12.0); }

// The piecewise-linear volatility by level through (zero, 0), (0.02, at2), (0.06, at6), (0.14, at14).
double VolByLevel(double x, double at2, double at6, double at14, double zero)
{
    // Flat above 14%, then linear between neighbouring points. For example, with at2 = 0.012 and
    // at6 = 0.0166, x = 0.04 gives 0.012 + 0.02 × 0.0046 / 0.04 = 0.0143.
    if (x > 0.14) return at14;
    if (x > 0.06) return at6 + (x - 0.06) * (at14 - at6) / 0.08;
    if (x > 0.02) return at2 + (x - 0.02) * (at6 - at2) / 0.04;
    // Below 2% this is the line from (zero, 0) to (0.02, at2), extended past zero. With zero =
    // -0.002, x = 0.009 gives at2 / 2, and x below zero gives a negative value.
    return at2 * (x - zero) / (0.02 - zero);
}

// The 22 loaded fields of model in parameter order, writable or not as model is.
template <class Model>
auto RateFieldsOf(Model& model) -> std::array<decltype(&model.ultMeanRevPoint), 22>
{
    // The pointer type follows the model's constness: const double* for a const model and double*
    // otherwise. The order must stay that of kParameterNames.
    return {&model.ultMeanRevPoint,   &model.revToUltMean,     &model.mrpVolAt2,          &model.mrpVolAt6,
            &model.mrpVolAt14,        &model.mrpFloor,         &model.mrpLowStretch,      &model.mrpHighStretch,
            &model.zeroRevPoint,      &model.revToCurrentMean, &model.revLowStretch,      &model.revHighStretch,
            &model.volAt2,            &model.volAt6,           &model.volAt14,            &model.zeroVolPoint,
            &model.meanOfVolMultiple, &model.volOfVolMultiple, &model.revToVolMultipleMean, &model.correlationOfShocks,
            &model.marketPriceOfRisk, &model.shortRateFloor};
}

} // namespace

DMR_ShortRate_IntGenerator::DMR_ShortRate_IntGenerator()
{
    // The push order becomes the model order that fundGenerators and FundsInModelOrder report.
    constructedFunds.push_back(std::make_unique<DiversifiedGeneratorClass>());
    constructedFunds.push_back(std::make_unique<InternationalGeneratorClass>());
    constructedFunds.push_back(std::make_unique<IntermediateRiskGeneratorClass>());
    constructedFunds.push_back(std::make_unique<AggressiveGeneratorClass>());
    constructedFunds.push_back(std::make_unique<MoneyMarketGeneratorClass>());
    constructedFunds.push_back(std::make_unique<IntermediateGovtGeneratorClass>());
    constructedFunds.push_back(std::make_unique<LongCorpBondGeneratorClass>());
    constructedFunds.push_back(std::make_unique<HighYieldBondGeneratorClass>());
    constructedFunds.push_back(std::make_unique<MidCorpBondGeneratorClass>());
    constructedFunds.push_back(std::make_unique<ShortCorpBondGeneratorClass>());
    // The funds map is keyed by each generator's name, so a repeated name would keep only the
    // later generator.
    for (int i = 0; i < kNumFunds; ++i) {
        fundGenerators[i] = constructedFunds[i].get();
        funds[fundGenerators[i]->name] = fundGenerators[i];
    }

    seed = 123;
    name = "Short Rate DMR / SLV";
    source = "Startup";

    // LoadParameters later reads these values back by name.
    for (int i = 0; i < 22; ++i)
        parameters->Add(kParameterNames[i], kParameterBounds[i].value, kParameterBounds[i].min,
                        kParameterBounds[i].max);
    parameters->name = "Int rates";
    for (int i = 0; i < 10; ++i) stateVariables->Add(kStartingRateNames[i], kStartingRates[i], -0.01, 0.2);

    // The default clock is microseconds since the system clock's epoch.
    clockMicroseconds = [] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
}

DMR_ShortRate_IntGenerator::~DMR_ShortRate_IntGenerator() = default;

std::unique_ptr<DMR_ShortRate_IntGenerator> DMR_ShortRate_IntGenerator::CopyOfLoadedModel() const
{
    // The copy is freshly constructed, so it has its own funds, lists, seed and r, m, v. Only the
    // 22 loaded fields and databaseSettings are overwritten; curveDatabase stays null.
    auto copy = std::make_unique<DMR_ShortRate_IntGenerator>();
    const std::array<const double*, 22> from = RateFieldsOf(*this);
    const std::array<double*, 22> to = RateFieldsOf(*copy);
    for (int i = 0; i < 22; ++i) *to[i] = *from[i];
    copy->databaseSettings = databaseSettings;
    return copy;
}

void DMR_ShortRate_IntGenerator::InstallCurveDatabase(std::shared_ptr<StateVariableFitterClass> database)
{
    // ownedDatabase keeps the grid alive, and curveDatabase is the raw pointer that generation
    // reads. Replacing it drops this model's share of the previous one.
    ownedDatabase = std::move(database);
    curveDatabase = ownedDatabase.get();
}

void DMR_ShortRate_IntGenerator::UseRunFunds(std::vector<std::unique_ptr<FundReturnGeneratorClass>> funds)
{
    runFunds = std::move(funds);
    // After this call fundGenerators points into runFunds, while the funds map still points at the
    // constructed generators.
    for (int i = 0; i < kNumFunds; ++i) fundGenerators[i] = runFunds[i].get();
}

void DMR_ShortRate_IntGenerator::LoadParameters()
{
    // Values are read afresh from the list each time, so repeated calls do not divide by sqrt12
    // twice. This must run before any step.
    const std::array<double*, 22> fields = RateFieldsOf(*this);
    for (int i = 0; i < 22; ++i) *fields[i] = parameters->GetValue(kParameterNames[i]);

    // Converts annual volatility to monthly: 0.012 becomes about 0.003464.
    volAt2 /= sqrt12;
    volAt6 /= sqrt12;
    volAt14 /= sqrt12;
    mrpVolAt2 /= sqrt12;
    mrpVolAt6 /= sqrt12;
    mrpVolAt14 /= sqrt12;
    volOfVolMultiple /= sqrt12;
    revToCurrentMean = MonthlyFraction(revToCurrentMean);
    revToUltMean = MonthlyFraction(revToUltMean);
    revToVolMultipleMean = MonthlyFraction(revToVolMultipleMean);
}

double DMR_ShortRate_IntGenerator::VolAt(double x) const
{
    return VolByLevel(x, volAt2, volAt6, volAt14, zeroVolPoint);
}

double DMR_ShortRate_IntGenerator::MrpVolAt(double x) const
{
    return VolByLevel(x, mrpVolAt2, mrpVolAt6, mrpVolAt14, mrpFloor);
}

void DMR_ShortRate_IntGenerator::StepShortRate(double z)
{
    const double U = ultMeanRevPoint;
    double k = 1.0;
    // When m equals U, k stays 1. Above U, a rate below m reverts with revHighStretch and a rate
    // above m with its reciprocal; below U the low stretch is used in the same way.
    if (m > U) k = (m > r) ? revHighStretch : 1.0 / revHighStretch;
    else if (m < U) k = (r > m) ? revLowStretch : 1.0 / revLowStretch;
    // The carried level is capped at 0.25 while reversion and volatility use the uncapped rate; a rate
    // that is not a number stays one, so callers can see it.
    const double carried = r > 0.25 ? 0.25 : r;
    // At v = 1 the multiple exp(v - 1) is 1. Larger v raises the volatility taken at the uncapped
    // rate.
    r = carried + k * revToCurrentMean * (m - r) + std::exp(v - 1.0) * VolAt(r) * z;
}

void DMR_ShortRate_IntGenerator::StepVolMultiple(double z)
{
    // v moves the fraction revToVolMultipleMean of its gap to meanOfVolMultiple each month, plus
    // the scaled shock.
    v = v + (meanOfVolMultiple - v) * revToVolMultipleMean + volOfVolMultiple * z;
}

void DMR_ShortRate_IntGenerator::StepMeanReversionPoint(double z)
{
    const double U = ultMeanRevPoint;
    const double capped = m > 0.25 ? 0.25 : m;
    // A high short rate lifts the base that m reverts from. For example, r = 0.2 with Zr = 0.3
    // gives 0.1, which replaces any capped m below 0.1.
    const double lifted = 2.0 * r - zeroRevPoint;
    const double L = lifted > capped ? lifted : capped;
    double k = 1.0;
    // The stretch applies only when the shock pushes m further from U; a shock of exactly 0 keeps
    // k = 1.
    if (z > 0.0 && m > U) k = mrpHighStretch;
    else if (z < 0.0 && m < U) k = mrpLowStretch;
    const double next = L + revToUltMean * (U - L) + MrpVolAt(L) * z * k;
    // The result is floored at mrpFloor, which is also the zero point of MrpVolAt.
    m = next < mrpFloor ? mrpFloor : next;
}

void DMR_ShortRate_IntGenerator::Step(const double z[3])
{
    // The shocks are not used in array order: z[2] drives v and z[1] drives m. m is stepped last
    // so that it sees the new r.
    StepShortRate(z[0]);
    StepVolMultiple(z[2]);
    StepMeanReversionPoint(z[1]);
}

std::vector<double> DMR_ShortRate_IntGenerator::TermPremiums()
{
    std::vector<double> premiums(31, 0.0);
    // Reads annual list values by name, not loaded fields, so LoadParameters is not needed first.
    const double x = parameters->GetValue("Rev. to ult. mean");
    const double U = parameters->GetValue("Ult. mean rev. point");
    const double shift = parameters->GetValue("Shift of vol curve");
    const double currentVol = stateVariables->GetValue("Current volatility");
    const double shortRate = stateVariables->GetValue("Short term rate");
    const double a = 1.0 - std::exp(-x / 12.0);
    const double base = (shift + shortRate) / U;
    // premiums[0] stays 0, and index k is the k-year maturity. For example, x = 0.05 gives a ≈
    // 0.004158, so for k = 1, t ≈ 0.0499 and B ≈ 0.976.
    for (int k = 1; k <= 30; ++k) {
        const double t = 12.0 * a * k;
        // Without reversion the average factor is 1, its limit, rather than 0/0.
        const double B = t == 0.0 ? 1.0 : (1.0 - std::exp(-t)) / t;
        premiums[k] = 0.3 * B * (std::pow((U + 1.0) / (std::sqrt(base) * currentVol * B + U + 1.0), -k) - 1.0);
    }
    return premiums;
}

std::array<double, 10> DMR_ShortRate_IntGenerator::CurveFromAccountSums(const double sum[kCurveMonths + 1], int paths)
{
    static constexpr int kMaturityMonths[10] = {3, 6, 12, 24, 36, 60, 84, 120, 240, 360};
    static const double kAnnualPower[10] = {4.0, 2.0, 1.0, 0.5, 1.0 / 3.0, 0.2, 1.0 / 7.0, 0.1, 0.05, 1.0 / 30.0};
    std::array<double, 10> spot{};
    for (int k = 0; k < 10; ++k) {
        // sum[n] is the account value at month n summed over paths. The mean is raised to 12/n to
        // give an annual rate: for 3 months, a mean of 1.0025 gives 1.0025^4 - 1 ≈ 0.01004.
        const double mean = sum[kMaturityMonths[k]] / static_cast<double>(paths);
        // The 1-year rate skips pow, so it equals mean - 1 with no extra rounding.
        const double growth = kAnnualPower[k] == 1.0 ? mean : std::pow(mean, kAnnualPower[k]);
        spot[k] = growth - 1.0;
    }
    return spot;
}

std::vector<std::string> DMR_ShortRate_IntGenerator::FundsInModelOrder() const
{
    std::vector<std::string> names;
    // After a generation run these are the run's funds, taken from runFunds.
    for (const FundReturnGeneratorClass* fund : fundGenerators) names.push_back(fund->name);
    return names;
}

int DMR_ShortRate_IntGenerator::GenerationThreadCount() const
{
    // A count of zero or less falls back to DefaultThreadCount.
    return generationThreads > 0 ? generationThreads : DefaultThreadCount();
}

/*
 * Builds the CIR3 model from its 19-parameter list, checks the loaded values, gives curves at a
 * factor state and simulates monthly scenarios. LoadParameters copies the list into the fields and
 * calls CalcModelConstants, which caches the risk-neutral A and B terms per standard maturity.
 * ModelRates, ParameterProblem and the simulation all read those cached terms, so LoadParameters
 * must run before any of them. GenerateScenarios fits a starting state to the starting bond
 * yields, then for each scenario reseeds its own normal stream and steps the three factors month
 * by month under the real-world values.
 */
#include "models/cir3/CIR3_ShortRate_IntGenerator.h"

#include "data/FileReadError.h"
#include "data/ParameterList.h"
#include "data/RandomStream.h"
#include "data/ScenarioSet.h"
#include "data/UiSeams.h"
#include "data/YieldCurve.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace {

struct ParameterDefault {
    const char* name;
    double value, min, max;
};

// Default, lower and upper bound of each parameter; the order here is the order of the lists built
// by the constructor and ReadParameterSet, and of ParameterNames.
const ParameterDefault kParameters[19] = {
    {"RW mean 1", 0.0457, 0, 1},    {"RW rev 1", 0.2212, 0, 1},      {"RW vol 1", 0.0054, 0, 1},
    {"RW mean 2", 0.0534, 0, 1},    {"RW rev 2", 0.0999, 0, 1},      {"RW vol 2", 0.0133, 0, 1},
    {"RW mean 3", 0.0562, 0, 1},    {"RW rev 3", 0.0606, 0, 1},      {"RW vol 3", 0.0115, 0, 1},
    {"RN mean 1", 0.0482, 0, 1},    {"RN rev 1", 0.99994, 0, 1},     {"RN vol 1", 0.0055, 0, 1},
    {"RN mean 2", 0.0766, 0, 1},    {"RN rev 2", 0.1832, 0, 1},      {"RN vol 2", 0.0159, 0, 1},
    {"RN mean 3", 75.6149, 0, 100}, {"RN rev 3", 0.0000168, 0, 1},   {"RN vol 3", 0.4218, 0, 1},
    {"Shift", -0.1276, -1, 0.25},
};

// Default starting bond yields, one per entry of kStartingRateNames, in the same order.
const double kStartingRateDefaults[10] = {0.001, 0.001, 0.001, 0.0013, 0.0017, 0.0036, 0.0065, 0.0093, 0.0145, 0.0165};

// Factor j counts from 0 but names count from 1: FactorName("RW mean", 0) is "RW mean 1".
std::string FactorName(const char* prefix, int j) { return std::string(prefix) + " " + std::to_string(j + 1); }

// The closed-form terms of one factor at maturity tau: the log of the zero-coupon price is A + B x.
void FactorAB(double kappaMean, double kappa, double sigma, double gamma, double tau, double& a, double& b)
{
    // At tau = 0, e is 0 and the denominator is 2 gamma, so the log's argument is 1 and both a and
    // b are 0, which gives a zero-coupon price of exactly 1.
    const double e = std::exp(gamma * tau) - 1.0;
    const double denominator = 2.0 * gamma + (kappa + gamma) * e;
    // This divides by sigma squared, so a sigma of 0 makes a non-finite; ParameterProblem checks
    // every cached a and b for this.
    a = (2.0 * kappaMean / (sigma * sigma)) * std::log(2.0 * gamma * std::exp((kappa + gamma) * tau / 2.0) / denominator);
    b = -2.0 * e / denominator;
}

void Constants(const double mean[3], const double rev[3], const double vol[3], double kappaMean[3], double kappa[3],
               double sigma[3], double gamma[3])
{
    for (int j = 0; j < 3; ++j) {
        // kappa = -ln(1 - rev): a rev of 0.5 gives a kappa of about 0.693, while a rev of 1 or
        // more gives an infinite or NaN kappa, which is why ParameterProblem requires RN rev below
        // 1.
        kappa[j] = -std::log(1.0 - rev[j]);
        kappaMean[j] = kappa[j] * mean[j];
        // sigma = vol / sqrt(mean) needs a mean above 0; gamma, sqrt(kappa^2 + 2 sigma^2), is
        // never below |kappa|.
        sigma[j] = vol[j] / std::sqrt(mean[j]);
        gamma[j] = std::sqrt(kappa[j] * kappa[j] + 2.0 * sigma[j] * sigma[j]);
    }
}

bool UsableState(const double x[3])
{
    // Written so that a NaN fails too.
    return x[0] > 0.0 && x[1] > 0.0 && x[2] > 0.0;
}

// rate_i = exp(shift - L / tau) - 1 with L = sum_j (A_j + B_j x_j).
double RateFromTerms(const double a[3], const double b[3], const double x[3], double shift, double tau)
{
    double l = 0.0;
    for (int j = 0; j < 3; ++j) l += a[j] + b[j] * x[j];
    // -L / tau is the continuously compounded yield: L = -0.05 at tau = 1 with a shift of 0 gives
    // exp(0.05) - 1, about 0.0513 annual-effective.
    return std::exp(shift - l / tau) - 1.0;
}

}  // namespace

const std::array<const char*, 10> CIR3_ShortRate_IntGenerator::kStartingRateNames = {
    "3 month rate", "6 month rate", "1 year rate",  "2 year rate",  "3 year rate",
    "5 year rate",  "7 year rate",  "10 year rate", "20 year rate", "30 year rate"};

CIR3_ShortRate_IntGenerator::CIR3_ShortRate_IntGenerator() : sqrt12(std::sqrt(12.0))
{
    name = "Cox-Ingersoll-Ross 3-factor";
    source = "Startup";
    seed = 123;
    // The 19 parameters and the 10 starting-rate state variables (each bounded to -0.01 .. 0.2)
    // are added before LoadParameters, which reads them by name.
    for (const ParameterDefault& p : kParameters) parameters->Add(p.name, p.value, p.min, p.max);
    parameters->name = "Int rates";
    for (int i = 0; i < 10; ++i) stateVariables->Add(kStartingRateNames[i], kStartingRateDefaults[i], -0.01, 0.2);
    // Loading the defaults makes the fields, the constants and the cached A and B terms usable
    // right after construction.
    LoadParameters();
}

CIR3_ShortRate_IntGenerator::~CIR3_ShortRate_IntGenerator() = default;

const std::vector<std::string>& CIR3_ShortRate_IntGenerator::ParameterNames()
{
    // The list is built once, on the first call, from kParameters; a static local is initialized
    // only once even when several threads reach it together.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const ParameterDefault& p : kParameters) all.emplace_back(p.name);
        return all;
    }();
    return names;
}

std::string CIR3_ShortRate_IntGenerator::MissingParameter(const ParameterListClass& list)
{
    // The scan follows kParameters order and returns the first name that Find does not locate, so
    // a list missing several names reports only the earliest.
    for (const std::string& name : ParameterNames())
        if (!list.Find(name)) return name;
    return std::string();
}

std::unique_ptr<ParameterListClass> CIR3_ShortRate_IntGenerator::ReadParameterSet(const std::string& file)
{
    // The model's own list gives the reader its row count; the file then replaces every entry.
    auto list = std::make_unique<ParameterListClass>();
    for (const ParameterDefault& p : kParameters) list->Add(p.name, p.value, p.min, p.max);
    bool read = false;
    try {
        read = list->ReadFile(file);
    } catch (const FileReadError& e) {
        // Read, but refused: the file, the line and the reason.
        throw CIR3ParameterSetError(std::string("Cannot read the parameter file ") + e.what());
    } catch (const std::out_of_range&) {
        throw std::runtime_error("Cannot read the parameter file \"" + file +
                                 "\": it is missing, its first line is empty or a parameter row is short.");
    }
    if (!read)
        throw CIR3ParameterSetError("Cannot read the parameter file \"" + file +
                                    "\": it does not hold a complete set of \"Int rates\" parameter rows.");
    // Another model's file (a DMR set starts with its own "Int rates" rows) reads as well: taking it
    // would put that model's names under a CIR3 file.
    const std::string missing = MissingParameter(*list);
    if (!missing.empty())
        throw CIR3ParameterSetError("The parameter file \"" + file + "\" is not a CIR3 parameter set: it has no \"" +
                                    missing + "\" parameter.");
    return list;
}

void CIR3_ShortRate_IntGenerator::LoadParameters()
{
    // Every value is fetched by name, so the list may hold the 19 in any order; because each call
    // starts from the list, repeated calls give the same fields.
    for (int j = 0; j < 3; ++j) {
        rwMean[j] = parameters->GetValue(FactorName("RW mean", j));
        rwRev[j] = parameters->GetValue(FactorName("RW rev", j));
        rwVol[j] = parameters->GetValue(FactorName("RW vol", j));
        rnMean[j] = parameters->GetValue(FactorName("RN mean", j));
        rnRev[j] = parameters->GetValue(FactorName("RN rev", j));
        rnVol[j] = parameters->GetValue(FactorName("RN vol", j));
    }
    shift = parameters->GetValue("Shift");
    // CalcModelConstants runs before the conversion below, so the real-world constants used by
    // RealWorldCurve come from the yearly values; calling it again after LoadParameters would feed
    // it the monthly ones.
    CalcModelConstants();
    for (int j = 0; j < 3; ++j) {
        // Yearly speed to monthly fraction: the default RW rev 1 of 0.2212 becomes 1 - exp(-0.2212
        // / 12), about 0.0183, and the volatility of 0.0054 becomes 0.0054 / sqrt(12), about
        // 0.00156.
        rwRev[j] = 1.0 - std::exp(-rwRev[j] / 12.0);
        rwVol[j] = rwVol[j] / sqrt12;
    }
}

void CIR3_ShortRate_IntGenerator::CalcModelConstants()
{
    Constants(rwMean, rwRev, rwVol, rwKappaMean, rwKappa, rwSigma, rwGamma);
    Constants(rnMean, rnRev, rnVol, rnKappaMean, rnKappa, rnSigma, rnGamma);
    // CalcRiskNeutralAB writes into the shared A and B, which are copied out for each maturity;
    // afterwards A and B still hold the terms of the last maturity.
    for (int i = 0; i < 10; ++i) {
        CalcRiskNeutralAB(MaturityYears[i]);
        for (int j = 0; j < 3; ++j) {
            rnA[i][j] = A[j];
            rnB[i][j] = B[j];
        }
    }
}

void CIR3_ShortRate_IntGenerator::CalcRiskNeutralAB(double tau)
{
    for (int j = 0; j < 3; ++j) FactorAB(rnKappaMean[j], rnKappa[j], rnSigma[j], rnGamma[j], tau, A[j], B[j]);
}

void CIR3_ShortRate_IntGenerator::CalcRealWorldAB(double tau)
{
    for (int j = 0; j < 3; ++j) FactorAB(rwKappaMean[j], rwKappa[j], rwSigma[j], rwGamma[j], tau, A[j], B[j]);
}

void CIR3_ShortRate_IntGenerator::ModelRates(const double state[3], double rates[10]) const
{
    // A factor at or below 0, or NaN, yields a curve of zeros instead of a rate from the closed
    // form.
    if (!UsableState(state)) {
        for (int i = 0; i < 10; ++i) rates[i] = 0.0;
        return;
    }
    for (int i = 0; i < 10; ++i) rates[i] = RateFromTerms(rnA[i], rnB[i], state, shift, MaturityYears[i]);
}

std::vector<double> CIR3_ShortRate_IntGenerator::RiskNeutralCurve()
{
    std::vector<double> rates(10);
    ModelRates(curveState, rates.data());
    return rates;
}

std::vector<double> CIR3_ShortRate_IntGenerator::RealWorldCurve()
{
    std::vector<double> rates(10, 0.0);
    // Unlike RiskNeutralCurve, this recomputes the A and B terms for every maturity under the
    // real-world constants, overwriting the shared A and B.
    if (!UsableState(curveState)) return rates;
    for (int i = 0; i < 10; ++i) {
        CalcRealWorldAB(MaturityYears[i]);
        rates[i] = RateFromTerms(A, B, curveState, shift, MaturityYears[i]);
    }
    return rates;
}

std::vector<double> CIR3_ShortRate_IntGenerator::CurveFromState(const double state[3])
{
    // RiskNeutralCurve reads the member curveState, so the given state is placed there for the
    // call and the previous state is restored afterwards.
    double saved[3] = {curveState[0], curveState[1], curveState[2]};
    for (int j = 0; j < 3; ++j) curveState[j] = state[j];
    std::vector<double> rates = RiskNeutralCurve();
    for (int j = 0; j < 3; ++j) curveState[j] = saved[j];
    return rates;
}

std::string CIR3_ShortRate_IntGenerator::ParameterProblem() const
{
    // The loaded values are judged, not the list: they are what the curve and the step use.
    const auto named = [](const char* prefix, int j) { return "The CIR3 parameter \"" + FactorName(prefix, j) + "\" "; };
    // The checks run in order: finite values first, then each factor's domain, then the cached
    // terms; the message is the first problem found.
    for (int j = 0; j < 3; ++j) {
        const struct {
            const char* prefix;
            double value;
        } loaded[6] = {{"RW mean", rwMean[j]}, {"RW rev", rwRev[j]}, {"RW vol", rwVol[j]},
                       {"RN mean", rnMean[j]}, {"RN rev", rnRev[j]}, {"RN vol", rnVol[j]}};
        for (const auto& v : loaded)
            if (!std::isfinite(v.value)) return named(v.prefix, j) + "is not a number.";
    }
    if (!std::isfinite(shift)) return "The CIR3 parameter \"Shift\" is not a number.";
    for (int j = 0; j < 3; ++j) {
        // Each condition is negated so that a NaN fails too. RN rev below 1 keeps kappa finite, RN
        // mean above 0 keeps sigma defined, and RW mean above 0 keeps the step's division defined.
        if (!(rnRev[j] < 1.0)) return named("RN rev", j) + "must be below 1: the model's curves are undefined at 1.";
        if (!(rnMean[j] > 0.0)) return named("RN mean", j) + "must be above 0: the model's curves are undefined at 0.";
        if (!(rnVol[j] > 0.0)) return named("RN vol", j) + "must be above 0: the model's curves are undefined at 0.";
        if (!(rwMean[j] > 0.0)) return named("RW mean", j) + "must be above 0: the monthly step is undefined at 0.";
    }
    // Values inside those bounds can still overflow exp(gamma * tau) at long maturities. The
    // cached rnA and rnB come from the last LoadParameters, so this check reflects only the values
    // loaded by that call.
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 3; ++j)
            if (!std::isfinite(rnA[i][j]) || !std::isfinite(rnB[i][j]))
                return "The CIR3 risk-neutral parameters of factor " + std::to_string(j + 1) +
                       " give no finite curve: they are too extreme.";
    return {};
}

void CIR3_ShortRate_IntGenerator::RequireDefinedParameters() const
{
    const std::string problem = ParameterProblem();
    if (!problem.empty()) throw std::invalid_argument(problem);
}

void CIR3_ShortRate_IntGenerator::FitStartingCurve(double misfit[10])
{
    // The starting rates are par yields, so the curve is built from them as such; FitStateToCurve
    // then sets fittedState, which becomes startState.
    double start[10];
    for (int i = 0; i < 10; ++i) start[i] = stateVariables->GetValue(kStartingRateNames[i]);
    YieldCurveClass startCurve;
    startCurve.SetParYields(start);
    FitStateToCurve(startCurve);
    for (int j = 0; j < 3; ++j) startState[j] = fittedState[j];

    double model[10];
    ModelRates(startState, model);
    YieldCurveClass modelCurve;
    modelCurve.SetSpotRates(model);
    // The misfit is measured in par yields: for each maturity, the starting yield minus the par
    // yield of the model curve at the fitted state.
    for (int i = 0; i < 10; ++i) misfit[i] = start[i] - modelCurve.GetParYield(i);
}

void CIR3_ShortRate_IntGenerator::StepFactors(double z1, double z2, double z3)
{
    const double z[3] = {z1, z2, z3};
    StepFactorsOf(factors, z);
}

void CIR3_ShortRate_IntGenerator::StepFactorsOf(double factor[3], const double z[3]) const
{
    for (int j = 0; j < 3; ++j) {
        // The square root is truncated at 0: a factor stepped below zero would otherwise turn every later
        // month into NaN. The factor itself may stay negative (its curve is then all zeros).
        const double x = factor[j];
        // With x equal to the mean the drift is 0 and only the shock moves the factor: at the
        // default factor 1 (mean 0.0457, monthly vol about 0.00156), z = 1 gives about 0.0473.
        factor[j] = x + (rwMean[j] - x) * rwRev[j] + rwVol[j] * std::sqrt(std::fmax(x, 0.0) / rwMean[j]) * z[j];
    }
}

std::unique_ptr<ScenarioSetClass> CIR3_ShortRate_IntGenerator::GenerateScenarios(int numScenarios, int numPeriods)
{
    RandomStreamClass stream;
    // Reloading picks up any list edits made since the last load, and the check runs before the
    // set is allocated or anything is drawn.
    LoadParameters();
    RequireDefinedParameters();
    auto set = std::make_unique<ScenarioSetClass>(numScenarios, numPeriods);

    if (scenarioProgress) {
        scenarioProgress->SetPosition(0);
        scenarioProgress->SetMax(numScenarios);
        ProcessPendingMessages();
    }

    double misfit[10];
    FitStartingCurve(misfit);

    // Resetting the seed makes every run give the same scenarios whatever ran before: scenario s
    // is seeded with 124 + s.
    seed = 123;
    double rates[10];
    for (int s = 0; s < numScenarios; ++s) {
        seed = seed + 1;
        // The normal draw keeps a pending value across reseeding; with an even number of draws per
        // scenario nothing carries over.
        stream.Seed(static_cast<std::uint64_t>(static_cast<std::int64_t>(seed)));
        IntScenarioClass& scenario = *set->scenarios[static_cast<std::size_t>(s)];
        // Marks the stored rates as spot rates rather than par yields.
        scenario.spotRates = true;

        // Every scenario starts from the same fitted startState, and month 0 is the model curve
        // plus the full misfit.
        for (int j = 0; j < 3; ++j) factors[j] = startState[j];
        ModelRates(factors, rates);
        for (int i = 0; i < 10; ++i) scenario.rate[i][0] = rates[i] + misfit[i];

        for (int t = 1; t <= numPeriods; ++t) {
            const double z1 = stream.Normal();
            const double z2 = stream.Normal();
            const double z3 = stream.Normal();
            StepFactors(z1, z2, z3);
            ModelRates(factors, rates);
            // The misfit fades linearly: month 1 keeps 23/24 of it, month 12 half and month 23
            // 1/24; from month 24 on the rates are the model's alone.
            if (t <= 23)
                for (int i = 0; i < 10; ++i) scenario.rate[i][t] = rates[i] + misfit[i] * (24 - t) / 24.0;
            else
                for (int i = 0; i < 10; ++i) scenario.rate[i][t] = rates[i];
        }
        ShowProgress(s + 1);
    }
    if (scenarioProgress) ShowProgress(0);
    return set;
}

/*
 * Generates scenarios and Monte Carlo curves on one thread, stepping a copy of the model month by
 * month with the model's own step methods. GenerateScenarios borrows DMRScenarioGenerationClass
 * for the starting result and for StartGeneration (fresh funds, fitted state, misfit, seed 19).
 * RunScenarios then reseeds for each scenario, steps r, v and m, reads each month's spot curve
 * from the database with the fading misfit added, and derives equity returns from Clayton-copula
 * scores and bond-fund returns from consecutive curves. MonteCarloCurve averages a money-market
 * account over paths of a stream seeded with 123. In both, the stepper's final r, m and v go back
 * to the caller.
 */
#include "models/dmr/DMRStraightforward.h"

#include "data/Distributions.h"
#include "data/Matrix.h"
#include "data/RandomStream.h"
#include "data/ScenarioSet.h"
#include "models/dmr/DMRGenerationParts.h"
#include "models/dmr/DMRScenarioGeneration.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/StateVariableFitter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace dmr_generation;

namespace {
constexpr int kCurveMonths = DMR_ShortRate_IntGenerator::kCurveMonths;

// The reference steps a copy of the loaded model, starting where the model is; where the copy stops is
// handed back.
std::unique_ptr<DMR_ShortRate_IntGenerator> StepperOf(const DMR_ShortRate_IntGenerator& model)
{
    // Stepping changes r, m and v, so it works on a copy and the model itself stays const.
    std::unique_ptr<DMR_ShortRate_IntGenerator> stepper = model.CopyOfLoadedModel();
    stepper->r = model.r;
    stepper->m = model.m;
    stepper->v = model.v;
    return stepper;
}

} // namespace

DMRStraightforwardClass::DMRStraightforwardClass(const DMR_ShortRate_IntGenerator& model) : model(model) {}

const StateVariableFitterClass& DMRStraightforwardClass::UsableDatabase() const
{
    // Unlike DMRScenarioGenerationClass::UsableDatabase, this check gives no reason why the
    // database is incomplete.
    if (!model.curveDatabase || !model.curveDatabase->IsComplete())
        throw std::runtime_error("No complete yield curve database is loaded.");
    return *model.curveDatabase;
}

DMRGenerationResult DMRStraightforwardClass::GenerateScenarios(const StateVariableFitterClass& database,
                                                               int numScenarios, int numPeriods) const
{
    DMRGenerationResult result = DMRScenarioGenerationClass(model).Unchanged();
    const std::unique_ptr<DMR_ShortRate_IntGenerator> stepper = StepperOf(model);
    try {
        RunScenarios(database, numScenarios, numPeriods, *stepper, result);
    } catch (...) {
        result.failure = std::current_exception();
    }
    // Where the last scenario stopped, however the run ended.
    result.state[0] = stepper->r;
    result.state[1] = stepper->m;
    result.state[2] = stepper->v;
    return result;
}

void DMRStraightforwardClass::RunScenarios(const StateVariableFitterClass& database, int numScenarios,
                                           int numPeriods, DMR_ShortRate_IntGenerator& stepper,
                                           DMRGenerationResult& result) const
{
    const int T = numPeriods;
    // Default-constructed, but every scenario reseeds it before drawing.
    RandomStreamClass random;

    double misfit[10];
    // StartGeneration leaves result.seed at 19, so scenario 0 is seeded with 20, scenario 1 with
    // 21, and result.seed ends at 19 + numScenarios.
    auto set = DMRScenarioGenerationClass(model).StartGeneration(database, numScenarios, T, misfit, result);
    const double rStart = result.startState[0], mStart = result.startState[1], vStart = result.startState[2];

    const double rho = model.correlationOfShocks;
    // Example: rho = 0.6 gives sqrt(1 - 0.36) = 0.8, so zm = 0.6 za + 0.8 zb has unit variance and
    // correlation 0.6 with za.
    const double independent = std::pow(1.0 - rho * rho, 0.5);
    double untied[5];
    for (int j = 0; j < 5; ++j) untied[j] = std::pow(1.0 - kTie[j] * kTie[j], 0.5);
    // Model order: equity funds are rows 0-3 of the shock tables, then the six bond funds.
    VM20EquityGeneratorClass* equity[kEquity];
    VM20FixedFundGeneratorClass* fixed[kFixed];
    for (int j = 0; j < kEquity; ++j) equity[j] = &result.EquityFund(j);
    for (int j = 0; j < kFixed; ++j) fixed[j] = &result.FixedFund(j);

    for (int s = 0; s < numScenarios; ++s) {
        result.seed = result.seed + 1;
        random.Seed(static_cast<std::uint64_t>(result.seed));
        IntScenarioClass& scen = *set->scenarios[s];
        scen.spotRates = true;
        // Every scenario restarts from the fitted start state; the stepper keeps only the last
        // scenario's end.
        stepper.r = rStart;
        stepper.m = mStart;
        stepper.v = vStart;
        {
            double state[3] = {stepper.r, stepper.m, stepper.v};
            std::unique_ptr<YieldCurveClass> c = database.CurveAt(state);
            // Month 0 carries the whole misfit.
            for (int i = 0; i < 10; ++i) scen.rate[i][0] = c->GetSpotRate(i) + misfit[i];
            for (int i = 0; i < 10; ++i)
                if (!std::isfinite(scen.rate[i][0])) throw std::runtime_error(RateFailure(s, 0));
        }
        for (int t = 1; t <= T; ++t) {
            // The three normals are drawn in this order every month, and the state moves in the
            // model's order: short rate, then volatility multiple (mean-reverting to
            // meanOfVolMultiple with its own shock zc), then mean-reversion point.
            const double za = random.Normal();
            const double zb = random.Normal();
            const double zc = random.Normal();
            const double zm = rho * za + independent * zb;
            stepper.StepShortRate(za);
            stepper.v = stepper.v + (stepper.meanOfVolMultiple - stepper.v) * stepper.revToVolMultipleMean +
                        stepper.volOfVolMultiple * zc;
            stepper.StepMeanReversionPoint(zm);
            if (!std::isfinite(stepper.r) || !std::isfinite(stepper.m) || !std::isfinite(stepper.v))
                throw std::runtime_error(StateFailure(s, t));
            double state[3] = {stepper.r, stepper.m, stepper.v};
            std::unique_ptr<YieldCurveClass> c = database.CurveAt(state);
            for (int i = 0; i < 10; ++i) {
                double rate = c->GetSpotRate(i);
                // With K = kFadeMonths, month t adds misfit·(K − t)/K: month K/2 adds half of it,
                // and from month K on nothing is added.
                if (t < kFadeMonths) rate += misfit[i] * static_cast<double>(kFadeMonths - t) / kFadeMonths;
                if (!std::isfinite(rate)) throw std::runtime_error(RateFailure(s, t));
                scen.rate[i][t] = rate;
            }
        }

        // Equity uniforms come from a second stream seeded with s + 2723, separate from the rate
        // stream's seed.
        MatrixClass U(kEquity, static_cast<unsigned>(T));
        random.Seed(static_cast<std::uint64_t>(s + 2723));
        for (int t = 0; t < T; ++t)
            for (int j = 0; j < kEquity; ++j) U.rows[j][t] = random.Uniform();
        const MatrixClass S = ClaytonNormalScores(kClaytonTheta, &U, s + 1234);
        MatrixClass W(5, static_cast<unsigned>(T));
        // Rows below kEquity tie to that equity fund's score; row 4 ties to score row 0 and feeds
        // every bond fund. The untied normals continue the s + 2723 stream after the uniforms.
        for (int t = 0; t < T; ++t)
            for (int j = 0; j < 5; ++j)
                W.rows[j][t] = kTie[j] * S.rows[j < kEquity ? j : 0][t] + untied[j] * random.Normal();

        // Each scenario starts its equity funds' volatility afresh, so the results do not carry
        // over from the scenario before.
        for (int j = 0; j < model.numEquityFunds && j < DMR_ShortRate_IntGenerator::kNumFunds; ++j)
            result.EquityFund(j).ResetVolatility();
        for (auto& entry : set->fundScenarios) entry.second[s]->cumulative[0] = 1.0;
        for (int j = 0; j < kEquity; ++j) {
            FundScenarioClass& f = *set->fundScenarios.at(equity[j]->name)[s];
            for (int t = 0; t < T; ++t) {
                const double R = equity[j]->NextReturn(S.rows[j][t], W.rows[j][t]);
                f.periodReturn[t + 1] = R;
                // Example: a return of 0.01 from cumulative 1.0 gives 1.01.
                f.cumulative[t + 1] = (R + 1.0) * f.cumulative[t];
            }
        }
        for (int t = 0; t < T; ++t) {
            // A bond fund's month-t return depends on the curves at t and t + 1 and on the shared
            // shock in row 4.
            const YieldCurveClass curveNow = scen.CurveAt(t);
            const YieldCurveClass curveNext = scen.CurveAt(t + 1);
            for (int j = 0; j < kFixed; ++j) {
                FundScenarioClass& f = *set->fundScenarios.at(fixed[j]->name)[s];
                const double R = fixed[j]->NextReturn(curveNow, curveNext, W.rows[4][t]);
                f.periodReturn[t + 1] = R;
                f.cumulative[t + 1] = (R + 1.0) * f.cumulative[t];
            }
        }
        model.ShowProgress(s + 1);
    }
    model.ShowProgress(0);
    result.set = std::move(set);
}

DMRMonteCarloCurve DMRStraightforwardClass::MonteCarloCurve(double rStart, double mStart, double vStart) const
{
    const std::unique_ptr<DMR_ShortRate_IntGenerator> stepped = StepperOf(model);
    DMR_ShortRate_IntGenerator& stepper = *stepped;
    // The same draws at every call, so that curves of neighbouring states differ by their state only.
    RandomStreamClass random(123);
    const int paths = std::max(1, model.databaseSettings.paths);
    std::array<double, kCurveMonths + 1> sum{};
    if (model.pathProgress) {
        model.pathProgress->SetMax(paths);
        model.pathProgress->SetPosition(0);
    }
    const double rho = model.correlationOfShocks;
    const double independent = std::pow(1.0 - rho * rho, 0.5);
    for (int path = 0; path < paths; ++path) {
        stepper.r = rStart;
        stepper.m = mStart;
        stepper.v = vStart;
        double account = 1.0;
        for (int t = 1; t <= kCurveMonths; ++t) {
            const double za = random.Normal();
            const double zb = random.Normal();
            const double zc = random.Normal();
            const double zm = rho * za + independent * zb;
            const double rOld = stepper.r;
            stepper.StepShortRate(za);
            stepper.v = stepper.v + (stepper.meanOfVolMultiple - stepper.v) * stepper.revToVolMultipleMean +
                        stepper.volOfVolMultiple * zc;
            stepper.StepMeanReversionPoint(zm);
            // Example: an old rate of 0.03 and a new one of 0.05 average 0.04 (above the floor),
            // so the account grows by 1.04^(1/12) ≈ 1.0032737 that month.
            account = account *
                      std::pow(std::max(stepper.shortRateFloor, (rOld + stepper.r) * 0.5) + 1.0, 0.08333333333333333);
            // sum[0] stays 0; sum[t] totals the account at month t over all paths run so far.
            sum[t] += account;
        }
        if (model.pathProgress) {
            model.pathProgress->SetPosition(model.pathProgress->Position() + 1);
            ProcessPendingMessages();
        }
    }
    if (model.pathProgress) model.pathProgress->SetPosition(0);

    // The end state is where the last path stopped.
    return {DMR_ShortRate_IntGenerator::CurveFromAccountSums(sum.data(), paths), {stepper.r, stepper.m, stepper.v}};
}

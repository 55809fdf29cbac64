// The straightforward order of the DMR model's hot loops, kept as the reference that the fast paths are
// tested against bit for bit and measured against in the benchmarks. Nothing in the program calls it.
#include "models/dmr/DMR_ShortRate_IntGenerator.h"

#include "data/Distributions.h"
#include "data/Matrix.h"
#include "data/RandomStream.h"
#include "data/ScenarioSet.h"
#include "models/dmr/DMRGenerationParts.h"
#include "models/StateVariableFitter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace dmr_generation;

std::unique_ptr<ScenarioSetClass> DMR_ShortRate_IntGenerator::GenerateScenariosStraightforward(int numScenarios,
                                                                                               int numPeriods)
{
    if (!curveDatabase || !curveDatabase->IsComplete())
        throw std::runtime_error("No complete yield curve database is loaded.");
    const StateVariableFitterClass& database = *curveDatabase;
    const int T = numPeriods;
    RandomStreamClass random;

    double misfit[10];
    auto set = StartGeneration(database, numScenarios, T, misfit);
    const double rStart = startState[0], mStart = startState[1], vStart = startState[2];

    const double rho = correlationOfShocks;
    const double independent = std::pow(1.0 - rho * rho, 0.5);
    double untied[5];
    for (int j = 0; j < 5; ++j) untied[j] = std::pow(1.0 - kTie[j] * kTie[j], 0.5);
    // Model order: equity funds are rows 0-3 of the shock tables, then the six bond funds.
    VM20EquityGeneratorClass* equity[kEquity];
    VM20FixedFundGeneratorClass* fixed[kFixed];
    for (int j = 0; j < kEquity; ++j) equity[j] = static_cast<VM20EquityGeneratorClass*>(fundGenerators[j]);
    for (int j = 0; j < kFixed; ++j) fixed[j] = static_cast<VM20FixedFundGeneratorClass*>(fundGenerators[kEquity + j]);

    for (int s = 0; s < numScenarios; ++s) {
        seed = seed + 1;
        random.Seed(static_cast<std::uint64_t>(seed));
        IntScenarioClass& scen = *set->scenarios[s];
        scen.spotRates = true;
        r = rStart;
        m = mStart;
        v = vStart;
        {
            double state[3] = {r, m, v};
            std::unique_ptr<YieldCurveClass> c = database.CurveAt(state);
            for (int i = 0; i < 10; ++i) scen.rate[i][0] = c->GetSpotRate(i) + misfit[i];
            for (int i = 0; i < 10; ++i)
                if (!std::isfinite(scen.rate[i][0])) throw std::runtime_error(RateFailure(s, 0));
        }
        for (int t = 1; t <= T; ++t) {
            const double za = random.Normal();
            const double zb = random.Normal();
            const double zc = random.Normal();
            const double zm = rho * za + independent * zb;
            StepShortRate(za);
            v = v + (meanOfVolMultiple - v) * revToVolMultipleMean + volOfVolMultiple * zc;
            StepMeanReversionPoint(zm);
            if (!std::isfinite(r) || !std::isfinite(m) || !std::isfinite(v)) throw std::runtime_error(StateFailure(s, t));
            double state[3] = {r, m, v};
            std::unique_ptr<YieldCurveClass> c = database.CurveAt(state);
            for (int i = 0; i < 10; ++i) {
                double rate = c->GetSpotRate(i);
                if (t < kFadeMonths) rate += misfit[i] * static_cast<double>(kFadeMonths - t) / kFadeMonths;
                if (!std::isfinite(rate)) throw std::runtime_error(RateFailure(s, t));
                scen.rate[i][t] = rate;
            }
        }

        MatrixClass U(kEquity, static_cast<unsigned>(T));
        random.Seed(static_cast<std::uint64_t>(s + 2723));
        for (int t = 0; t < T; ++t)
            for (int j = 0; j < kEquity; ++j) U.rows[j][t] = random.Uniform();
        const MatrixClass S = ClaytonNormalScores(kClaytonTheta, &U, s + 1234);
        MatrixClass W(5, static_cast<unsigned>(T));
        for (int t = 0; t < T; ++t)
            for (int j = 0; j < 5; ++j)
                W.rows[j][t] = kTie[j] * S.rows[j < kEquity ? j : 0][t] + untied[j] * random.Normal();

        ResetEquityVols();
        for (auto& entry : set->fundScenarios) entry.second[s]->cumulative[0] = 1.0;
        for (int j = 0; j < kEquity; ++j) {
            FundScenarioClass& f = *set->fundScenarios.at(equity[j]->name)[s];
            for (int t = 0; t < T; ++t) {
                const double R = equity[j]->NextReturn(S.rows[j][t], W.rows[j][t]);
                f.periodReturn[t + 1] = R;
                f.cumulative[t + 1] = (R + 1.0) * f.cumulative[t];
            }
        }
        for (int t = 0; t < T; ++t) {
            const YieldCurveClass curveNow = scen.CurveAt(t);
            const YieldCurveClass curveNext = scen.CurveAt(t + 1);
            for (int j = 0; j < kFixed; ++j) {
                FundScenarioClass& f = *set->fundScenarios.at(fixed[j]->name)[s];
                const double R = fixed[j]->NextReturn(curveNow, curveNext, W.rows[4][t]);
                f.periodReturn[t + 1] = R;
                f.cumulative[t + 1] = (R + 1.0) * f.cumulative[t];
            }
        }
        ShowProgress(s + 1);
    }
    ShowProgress(0);
    return set;
}

std::array<double, 10> DMR_ShortRate_IntGenerator::MonteCarloCurveStraightforward(double rStart, double mStart, double vStart)
{
    // The same draws at every call, so that curves of neighbouring states differ by their state only.
    RandomStreamClass random(123);
    const int paths = std::max(1, databaseSettings.paths);
    std::array<double, kCurveMonths + 1> sum{};
    if (pathProgress) {
        pathProgress->SetMax(paths);
        pathProgress->SetPosition(0);
    }
    const double rho = correlationOfShocks;
    const double independent = std::pow(1.0 - rho * rho, 0.5);
    for (int path = 0; path < paths; ++path) {
        r = rStart;
        m = mStart;
        v = vStart;
        double account = 1.0;
        for (int t = 1; t <= kCurveMonths; ++t) {
            const double za = random.Normal();
            const double zb = random.Normal();
            const double zc = random.Normal();
            const double zm = rho * za + independent * zb;
            const double rOld = r;
            StepShortRate(za);
            v = v + (meanOfVolMultiple - v) * revToVolMultipleMean + volOfVolMultiple * zc;
            StepMeanReversionPoint(zm);
            account = account * std::pow(std::max(shortRateFloor, (rOld + r) * 0.5) + 1.0, 0.08333333333333333);
            sum[t] += account;
        }
        if (pathProgress) {
            pathProgress->SetPosition(pathProgress->Position() + 1);
            ProcessPendingMessages();
        }
    }
    if (pathProgress) pathProgress->SetPosition(0);

    return CurveFromAccountSums(sum.data(), paths);
}

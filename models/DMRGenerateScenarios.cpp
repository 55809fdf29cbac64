// Scenario generation of the DMR model. Scenarios are simulated on worker threads in blocks; within a
// scenario every draw is taken in the one order of the sequential algorithm, and the only thing one
// scenario hands to the next (the bond funds' spread states) is chained in scenario order between two
// parallel phases, so the set is the same for every thread count.
#include "models/DMR_ShortRate_IntGenerator.h"

#include "data/Distributions.h"
#include "data/Matrix.h"
#include "data/NumberText.h"
#include "data/ParallelFor.h"
#include "data/RandomStream.h"
#include "data/ScenarioSet.h"
#include "models/DMRGenerationParts.h"
#include "models/DenseCurveGrid.h"
#include "models/StateVariableFitter.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace {

using namespace dmr_generation;

// What a scenario's first phase leaves for the chain of spread states and the generator's end state.
struct ScenarioOutcome {
    std::vector<double> spreadShocks;   // W[4][t]
    double endState[3] = {0.0, 0.0, 0.0};
    double endVol[kEquity] = {0.0, 0.0, 0.0, 0.0};
    std::string error;
};

// Rethrows the failure of the lowest scenario, so that the report does not depend on timing.
void ThrowFirstFailure(const std::vector<ScenarioOutcome>& outcomes)
{
    for (const ScenarioOutcome& o : outcomes)
        if (!o.error.empty()) throw std::runtime_error(o.error);
}

} // namespace

void DMR_ShortRate_IntGenerator::MakeFreshFunds()
{
    runFunds.clear();
    auto equity = FreshEquityFunds();
    auto fixed = FreshFixedFunds();
    for (auto& f : equity) runFunds.push_back(std::move(f));
    for (auto& f : fixed) runFunds.push_back(std::move(f));
    for (int i = 0; i < kNumFunds; ++i) fundGenerators[i] = runFunds[i].get();
}

std::unique_ptr<ScenarioSetClass> DMR_ShortRate_IntGenerator::StartGeneration(const StateVariableFitterClass& database,
                                                                             int numScenarios, int numPeriods,
                                                                             double misfit[10])
{
    std::vector<std::string> fundNames;
    for (const auto& entry : funds) fundNames.push_back(entry.first);
    // Generation always uses the funds' built-in parameters; the fund map keeps the edited ones.
    MakeFreshFunds();
    auto set = std::make_unique<ScenarioSetClass>(numScenarios, numPeriods, fundNames);
    LoadParameters();
    if (scenarioProgress) {
        scenarioProgress->SetPosition(0);
        scenarioProgress->SetMax(numScenarios);
        ProcessPendingMessages();
    }

    // The starting bond yields are fitted, unconverted, against the grid's spot curves; what the fitted
    // curve's par yields miss is added to every scenario and fades out over two years.
    double start[10];
    for (int i = 0; i < 10; ++i) start[i] = stateVariables->GetValue(kStartingRateNames[i]);
    const std::array<double, 3> fitted = database.FitState(start);
    for (int d = 0; d < 3; ++d) startState[d] = fitted[d];
    std::unique_ptr<YieldCurveClass> c = database.CurveAt(startState);
    for (int i = 0; i < 10; ++i) misfit[i] = start[i] - c->GetParYield(i);
    seed = 19;
    return set;
}

std::unique_ptr<ScenarioSetClass> DMR_ShortRate_IntGenerator::GenerateScenarios(int numScenarios, int numPeriods)
{
    if (!curveDatabase)
        throw std::runtime_error("No yield curve database is loaded: scenarios cannot be generated without one.");
    const std::string incomplete = curveDatabase->IncompleteReason();
    if (!incomplete.empty())
        throw std::runtime_error("The yield curve database cannot be used to generate scenarios: " + incomplete + ".");
    const StateVariableFitterClass& database = *curveDatabase;
    const int T = numPeriods;

    double misfit[10];
    auto set = StartGeneration(database, numScenarios, T, misfit);
    const double rStart = startState[0], mStart = startState[1], vStart = startState[2];
    // The node curves as one flat array: a month's rates without curve objects or map lookups.
    const DenseCurveGridClass dense(database);

    const double rho = correlationOfShocks;
    const double independent = std::pow(1.0 - rho * rho, 0.5);
    double untied[5];
    for (int j = 0; j < 5; ++j) untied[j] = std::pow(1.0 - kTie[j] * kTie[j], 0.5);

    std::vector<FundScenarioClass*> equityScenarios[kEquity];
    std::vector<FundScenarioClass*> fixedScenarios[kFixed];
    for (int j = 0; j < kEquity; ++j)
        for (auto& f : set->fundScenarios.at(fundGenerators[j]->name)) equityScenarios[j].push_back(f.get());
    for (int j = 0; j < kFixed; ++j)
        for (auto& f : set->fundScenarios.at(fundGenerators[kEquity + j]->name)) fixedScenarios[j].push_back(f.get());

    // Rates, equity returns and the spread shocks of scenario s: everything but the bond funds.
    auto firstPhase = [&](int s, ScenarioOutcome& out) {
        std::unique_ptr<DMR_ShortRate_IntGenerator> model = CopyOfLoadedModel();
        // A scenario draws 8T normals, an even number, so none is pending when the next one starts.
        RandomStreamClass random;
        random.Seed(static_cast<std::uint64_t>(20 + s));
        IntScenarioClass& scen = *set->scenarios[s];
        scen.spotRates = true;
        model->r = rStart;
        model->m = mStart;
        model->v = vStart;
        double spot[10];
        {
            double state[3] = {rStart, mStart, vStart};
            dense.SpotRatesAt(state, spot);
            for (int i = 0; i < 10; ++i) scen.rate[i][0] = spot[i] + misfit[i];
            for (int i = 0; i < 10; ++i)
                if (!std::isfinite(scen.rate[i][0])) {
                    out.error = RateFailure(s, 0);
                    return;
                }
        }
        for (int t = 1; t <= T; ++t) {
            const double za = random.Normal();
            const double zb = random.Normal();
            const double zc = random.Normal();
            const double zm = rho * za + independent * zb;
            model->StepShortRate(za);
            model->v = model->v + (model->meanOfVolMultiple - model->v) * model->revToVolMultipleMean +
                       model->volOfVolMultiple * zc;
            model->StepMeanReversionPoint(zm);
            if (!std::isfinite(model->r) || !std::isfinite(model->m) || !std::isfinite(model->v)) {
                out.error = StateFailure(s, t);
                return;
            }
            double state[3] = {model->r, model->m, model->v};
            dense.SpotRatesAt(state, spot);
            for (int i = 0; i < 10; ++i) {
                double rate = spot[i];
                if (t < kFadeMonths) rate += misfit[i] * static_cast<double>(kFadeMonths - t) / kFadeMonths;
                if (!std::isfinite(rate)) {
                    out.error = RateFailure(s, t);
                    return;
                }
                scen.rate[i][t] = rate;
            }
        }
        out.endState[0] = model->r;
        out.endState[1] = model->m;
        out.endState[2] = model->v;

        MatrixClass U(kEquity, static_cast<unsigned>(T));
        random.Seed(static_cast<std::uint64_t>(s + 2723));
        for (int t = 0; t < T; ++t)
            for (int j = 0; j < kEquity; ++j) U.rows[j][t] = random.Uniform();
        const MatrixClass S = ClaytonNormalScores(kClaytonTheta, &U, s + 1234);
        MatrixClass W(5, static_cast<unsigned>(T));
        for (int t = 0; t < T; ++t) {
            for (int j = 0; j < 5; ++j) {
                const double z = random.Normal();
                W.rows[j][t] = kTie[j] * S.rows[j < kEquity ? j : 0][t] + untied[j] * z;
            }
        }

        auto equity = FreshEquityFunds();
        for (int j = 0; j < kEquity; ++j) {
            VM20EquityGeneratorClass& fund = *equity[j];
            fund.ResetVolatility();
            FundScenarioClass& f = *equityScenarios[j][s];
            f.cumulative[0] = 1.0;
            for (int t = 0; t < T; ++t) {
                const double R = fund.NextReturn(S.rows[j][t], W.rows[j][t]);
                f.periodReturn[t + 1] = R;
                f.cumulative[t + 1] = (R + 1.0) * f.cumulative[t];
            }
            out.endVol[j] = fund.currentVol;
        }
        out.spreadShocks = std::move(W.rows[4]);
    };

    // The bond funds of scenario s, from the spread states the previous scenarios left. Each point's par
    // yields are computed once, and each month starts from the yields and durations the month before ended on.
    auto secondPhase = [&](int s, const ScenarioOutcome& in, const double spreadStart[kFixed]) {
        auto fixed = FreshFixedFunds();
        const IntScenarioClass& scen = *set->scenarios[s];
        double spot[10];
        YieldCurveClass curve;
        for (int i = 0; i < 10; ++i) spot[i] = scen.rate[i][0];
        curve.ParFromSpot(spot);
        VM20FixedFundGeneratorClass::YieldAndDuration start[kFixed];
        for (int j = 0; j < kFixed; ++j) {
            fixed[j]->spreadState = spreadStart[j];
            fixedScenarios[j][s]->cumulative[0] = 1.0;
            start[j] = fixed[j]->MonthStart(curve);
        }
        for (int t = 0; t < T; ++t) {
            for (int i = 0; i < 10; ++i) spot[i] = scen.rate[i][t + 1];
            curve.ParFromSpot(spot);
            for (int j = 0; j < kFixed; ++j) {
                FundScenarioClass& f = *fixedScenarios[j][s];
                const double R = fixed[j]->NextReturnFrom(start[j], curve, in.spreadShocks[t]);
                f.periodReturn[t + 1] = R;
                f.cumulative[t + 1] = (R + 1.0) * f.cumulative[t];
            }
        }
    };

    const int threads = generationThreads > 0 ? generationThreads : DefaultThreadCount();
    // Blocks of whole fifties keep the progress bar's steps those of a sequential run.
    const int blockSize = 50 * std::max(1, (threads + 1) / 2);
    auto spreadChain = FreshFixedFunds();
    double spread[kFixed];
    for (int j = 0; j < kFixed; ++j) spread[j] = spreadChain[j]->spreadState;
    // Two blocks are under way at once: the second phase of one and the first phase of the next run on the
    // workers together, while this thread chains the next block's spread states in scenario order as its
    // first phases come in. Each block keeps its own outcomes and spread starts.
    std::vector<ScenarioOutcome> outcomes[2];
    std::vector<std::array<double, kFixed>> spreadStarts[2];
    bool chainBroken = false;   // a failed first phase ends the chain; its failure is thrown in order
    auto blockCount = [&](int b) { return std::min(blockSize, numScenarios - b * blockSize); };
    auto startBlock = [&](int b) {
        outcomes[b % 2].assign(static_cast<std::size_t>(blockCount(b)), ScenarioOutcome{});
        spreadStarts[b % 2].resize(static_cast<std::size_t>(blockCount(b)));
    };
    auto runFirstPhase = [&](int b, int k) {
        try {
            firstPhase(b * blockSize + k, outcomes[b % 2][k]);
        } catch (const std::exception& e) {
            outcomes[b % 2][k].error = e.what();
        }
    };
    auto chainSpreads = [&](int b, int k) {
        const ScenarioOutcome& out = outcomes[b % 2][k];
        if (chainBroken || !out.error.empty()) {
            chainBroken = true;
            return;
        }
        for (int j = 0; j < kFixed; ++j) {
            spreadStarts[b % 2][k][j] = spread[j];
            for (int t = 0; t < T; ++t) spread[j] = spreadChain[j]->NextSpreadState(spread[j], out.spreadShocks[t]);
        }
    };
    const int blocks = numScenarios > 0 ? (numScenarios - 1) / blockSize + 1 : 0;
    if (blocks > 0) {
        startBlock(0);
        ParallelForInOrder(
            0, blockCount(0), threads, [&](int k) { runFirstPhase(0, k); }, [&](int k) { chainSpreads(0, k); });
        ThrowFirstFailure(outcomes[0]);
    }
    for (int b = 0; b < blocks; ++b) {
        const int count = blockCount(b);
        const bool next = b + 1 < blocks;
        const int nextCount = next ? blockCount(b + 1) : 0;
        if (next) startBlock(b + 1);
        std::vector<ScenarioOutcome>& current = outcomes[b % 2];
        ParallelForInOrder(
            0, count + nextCount, threads,
            [&](int i) {
                if (i < count) {
                    try {
                        secondPhase(b * blockSize + i, current[i], spreadStarts[b % 2][i].data());
                    } catch (const std::exception& e) {
                        current[i].error = e.what();
                    }
                } else {
                    runFirstPhase(b + 1, i - count);
                }
            },
            [&](int i) {
                if (i >= count) chainSpreads(b + 1, i - count);
            });
        ThrowFirstFailure(current);

        const ScenarioOutcome& last = current.back();
        r = last.endState[0];
        m = last.endState[1];
        v = last.endState[2];
        for (int j = 0; j < kEquity; ++j) static_cast<VM20EquityGeneratorClass*>(fundGenerators[j])->currentVol = last.endVol[j];
        const int first = b * blockSize;
        for (int k = 0; k < count; ++k) {
            seed = seed + 1;
            ShowProgress(first + k + 1);
        }
        if (next) ThrowFirstFailure(outcomes[(b + 1) % 2]);
    }
    for (int j = 0; j < kFixed; ++j) static_cast<VM20FixedFundGeneratorClass*>(fundGenerators[kEquity + j])->spreadState = spread[j];
    ShowProgress(0);
    return set;
}

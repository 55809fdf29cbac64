/*
 * Carries out the steps of a DMR generation run. Per scenario, FirstPhase steps a private copy of
 * the short-rate model month by month, reading spot curves from the dense grid plus a fading
 * misfit, then draws the equity returns and spread shocks. ChainSpreads passes the bond funds'
 * spread states from each scenario to the next, in scenario order. SecondPhase turns each month's
 * curve into par yields and the bond funds' returns. Run picks the single-thread RunInTurn or the
 * worker version, then leaves the chained spread states in the result's bond funds.
 */
#include "models/dmr/DMRGenerationRun.h"

#include "data/Distributions.h"
#include "data/Matrix.h"
#include "data/MemoryFailure.h"
#include "data/ParallelFor.h"
#include "data/RandomStream.h"
#include "data/YieldCurve.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/DenseCurveGrid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <stdexcept>

using namespace dmr_generation;

namespace {

// Atomic so a test can set the hook while workers read it; only the pointer value is shared.
std::atomic<GenerationPhaseHook> phaseHook{nullptr};

void BeforePhase(int s, GenerationPhase phase)
{
    if (GenerationPhaseHook hook = phaseHook.load(std::memory_order_relaxed)) hook(s, phase);
}

} // namespace

void SetGenerationPhaseHook(GenerationPhaseHook hook) { phaseHook.store(hook); }

DMRGenerationRunClass::DMRGenerationRunClass(const DMR_ShortRate_IntGenerator& generator, DMRGenerationResult& result,
                                             const DenseCurveGridClass& dense, const double misfitIn[10],
                                             int numPeriods, bool convertToPar)
    : generator(generator), result(result), dense(dense), T(numPeriods), convertToPar(convertToPar)
{
    for (int d = 0; d < 3; ++d) start[d] = result.startState[d];
    for (int i = 0; i < 10; ++i) misfit[i] = misfitIn[i];
    const double rho = generator.correlationOfShocks;
    // sqrt(1 - rho²): with za and zb independent standard normals, zm = rho·za + independent·zb is
    // again standard normal with correlation rho to za; rho = 0.6 gives 0.8.
    independent = std::pow(1.0 - rho * rho, 0.5);
    // The same for each tie: kTie[4] = -0.6 gives 0.8, so every row of W keeps unit variance.
    for (int j = 0; j < 5; ++j) untied[j] = std::pow(1.0 - kTie[j] * kTie[j], 0.5);
    // The chain starts from fresh bond funds' spread states; spread then carries each scenario's
    // end into the next one.
    spreadChain = FreshFixedFunds();
    for (int j = 0; j < kFixed; ++j) spread[j] = spreadChain[j]->spreadState;
}

DMRGenerationRunClass::~DMRGenerationRunClass() = default;

bool DMRGenerationRunClass::SimulateRates(int s, RandomStreamClass& random, Outcome& out,
                                          ScenarioDestinationInterface& destination) const
{
    // Each scenario steps its own copy of the loaded model, so the shared generator is only read.
    std::unique_ptr<DMR_ShortRate_IntGenerator> model = generator.CopyOfLoadedModel();
    const double rho = generator.correlationOfShocks;
    double* rate[10];
    for (int i = 0; i < 10; ++i) rate[i] = destination.Rates(s, i);
    model->r = start[0];
    model->m = start[1];
    model->v = start[2];
    double spot[10];
    {
        double state[3] = {model->r, model->m, model->v};
        dense.SpotRatesAt(state, spot);
        // Month 0 carries the whole misfit; it fades out over the months after.
        for (int i = 0; i < 10; ++i) rate[i][0] = spot[i] + misfit[i];
        for (int i = 0; i < 10; ++i)
            if (!std::isfinite(rate[i][0])) {
                out.error = RateFailure(s, 0);
                return false;
            }
    }
    // Three normals per month, always in the order za, zb, zc.
    for (int t = 1; t <= T; ++t) {
        const double za = random.Normal();
        const double zb = random.Normal();
        const double zc = random.Normal();
        const double zm = rho * za + independent * zb;
        model->StepShortRate(za);
        model->v = model->v + (model->meanOfVolMultiple - model->v) * model->revToVolMultipleMean +
                   model->volOfVolMultiple * zc;
        model->StepMeanReversionPoint(zm);
        // A state that stops being a number ends the scenario before any of that month's rates are
        // written.
        if (!std::isfinite(model->r) || !std::isfinite(model->m) || !std::isfinite(model->v)) {
            out.error = StateFailure(s, t);
            return false;
        }
        double state[3] = {model->r, model->m, model->v};
        dense.SpotRatesAt(state, spot);
        for (int i = 0; i < 10; ++i) {
            double value = spot[i];
            // The misfit fades linearly: at t = 6, (24 - 6) / 24 = three quarters remain, and from
            // month 24 on none.
            if (t < kFadeMonths) value += misfit[i] * static_cast<double>(kFadeMonths - t) / kFadeMonths;
            if (!std::isfinite(value)) {
                out.error = RateFailure(s, t);
                return false;
            }
            rate[i][t] = value;
        }
    }
    out.endState[0] = model->r;
    out.endState[1] = model->m;
    out.endState[2] = model->v;
    return true;
}

void DMRGenerationRunClass::EquityFunds(int s, RandomStreamClass& random, Outcome& out,
                                        ScenarioDestinationInterface& destination) const
{
    MatrixClass U(kEquity, static_cast<unsigned>(T));
    // Reseeded per scenario with s + 2723; T uniforms per fund, month by month, feed the Clayton
    // copula, which takes its own seed s + 1234 and returns the funds' correlated normal scores.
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
        // Fresh funds reset to their starting volatility, so no scenario inherits another's.
        fund.ResetVolatility();
        double* periodReturn = destination.FundReturns(s, j);
        double* cumulative = destination.FundWealth(s, j);
        cumulative[0] = 1.0;
        for (int t = 0; t < T; ++t) {
            const double R = fund.NextReturn(S.rows[j][t], W.rows[j][t]);
            periodReturn[t + 1] = R;
            // Wealth compounds from 1.0: returns 0.01 then -0.02 give 1.01 then 0.9898.
            cumulative[t + 1] = (R + 1.0) * cumulative[t];
        }
        // Only the end volatilities of a block's last scenario reach the result, through EndOf and
        // FinishBlock.
        out.endVol[j] = fund.currentVol;
    }
    // Row 4 is the spread shock series that ChainSpreads and SecondPhase read.
    out.spreadShocks = std::move(W.rows[4]);
}

void DMRGenerationRunClass::FirstPhase(int s, Outcome& out, ScenarioDestinationInterface& destination) const
{
    BeforePhase(s, GenerationPhase::First);
    // A scenario draws 8T normals, an even number, so none is pending when the next one starts.
    RandomStreamClass random;
    random.Seed(static_cast<std::uint64_t>(20 + s));
    // The equity funds are drawn only after a rate path without a failure; otherwise out.error is
    // set and the spread shocks are not refreshed.
    if (SimulateRates(s, random, out, destination)) EquityFunds(s, random, out, destination);
}

void DMRGenerationRunClass::ChainSpreads(const Outcome& out, std::array<double, kFixed>& start)
{
    // After one failed scenario the chain stays broken, so no later scenario gets spread states
    // built on missing shocks.
    if (chainBroken || !out.error.empty()) {
        chainBroken = true;
        return;
    }
    for (int j = 0; j < kFixed; ++j) {
        // start receives the states before this scenario's shocks; spread moves on through its T
        // months for the next scenario.
        start[j] = spread[j];
        for (int t = 0; t < T; ++t) spread[j] = spreadChain[j]->NextSpreadState(spread[j], out.spreadShocks[t]);
    }
}

void DMRGenerationRunClass::SecondPhase(int s, const Outcome& in, const std::array<double, kFixed>& spreadStart,
                                        ScenarioDestinationInterface& destination) const
{
    BeforePhase(s, GenerationPhase::Second);
    // Each point's par yields are computed once, and each month starts from the yields and durations the
    // month before ended on.
    auto fixed = FreshFixedFunds();
    double* rate[10];
    for (int i = 0; i < 10; ++i) rate[i] = destination.Rates(s, i);
    double* periodReturn[kFixed];
    double* cumulative[kFixed];
    for (int j = 0; j < kFixed; ++j) {
        periodReturn[j] = destination.FundReturns(s, kEquity + j);
        cumulative[j] = destination.FundWealth(s, kEquity + j);
    }
    double spot[10];
    YieldCurveClass curve;
    // Loads month t into curve; with convertToPar the column is overwritten in place with par
    // yields, so the destination keeps them.
    auto parCurveAt = [&](int t) {
        for (int i = 0; i < 10; ++i) spot[i] = rate[i][t];
        curve.ParFromSpot(spot);
        if (convertToPar)
            for (int i = 0; i < 10; ++i) rate[i][t] = curve.GetParYield(i);
    };
    parCurveAt(0);
    VM20FixedFundGeneratorClass::YieldAndDuration start[kFixed];
    for (int j = 0; j < kFixed; ++j) {
        // Each fund starts from its chained spread state before its first month's yield and
        // duration are taken.
        fixed[j]->spreadState = spreadStart[j];
        cumulative[j][0] = 1.0;
        start[j] = fixed[j]->MonthStart(curve);
    }
    for (int t = 0; t < T; ++t) {
        parCurveAt(t + 1);
        for (int j = 0; j < kFixed; ++j) {
            const double R = fixed[j]->NextReturnFrom(start[j], curve, in.spreadShocks[t]);
            periodReturn[j][t + 1] = R;
            cumulative[j][t + 1] = (R + 1.0) * cumulative[j][t];
        }
    }
}

DMRGenerationRunClass::EndOfBlock DMRGenerationRunClass::EndOf(const Outcome& last)
{
    EndOfBlock end;
    for (int d = 0; d < 3; ++d) end.state[d] = last.endState[d];
    for (int j = 0; j < kEquity; ++j) end.vol[j] = last.endVol[j];
    return end;
}

void DMRGenerationRunClass::FinishBlock(int first, int count, const EndOfBlock& end)
{
    for (int d = 0; d < 3; ++d) result.state[d] = end.state[d];
    for (int j = 0; j < kEquity; ++j) result.EquityFund(j).currentVol = end.vol[j];
    for (int k = 0; k < count; ++k) {
        // One seed step per scenario handed over; the bar shows the count done, so first 10 and
        // count 5 shows 11 to 15.
        result.seed = result.seed + 1;
        generator.ShowProgress(first + k + 1);
    }
}

void DMRGenerationRunClass::RunInTurn(int numScenarios, int blockSize, ScenarioDestinationInterface& destination)
{
    Outcome out;
    std::array<double, kFixed> spreadStart{};
    for (int first = 0; first < numScenarios; first += blockSize) {
        const int count = std::min(blockSize, numScenarios - first);
        for (int s = first; s < first + count; ++s) {
            // out is reused for every scenario, so its error is cleared first.
            out.error.clear();
            // A scenario's own failure is told as its text; memory that ran out keeps its kind, as on the workers.
            try {
                FirstPhase(s, out, destination);
            } catch (const std::exception& e) {
                if (IsMemoryFailure(e)) throw;
                out.error = e.what();
            }
            // Runs for a failed scenario too, so the chain is marked broken.
            ChainSpreads(out, spreadStart);
            if (out.error.empty()) {
                try {
                    SecondPhase(s, out, spreadStart, destination);
                    destination.ScenarioDone(s);
                } catch (const std::exception& e) {
                    if (IsMemoryFailure(e)) throw;
                    out.error = e.what();
                }
            }
            // The first failure ends the run; the blocks before this one have been handed over,
            // this block's scenarios have not.
            if (!out.error.empty()) throw std::runtime_error(out.error);
        }
        // out still holds the block's last scenario, whose end goes into the result.
        FinishBlock(first, count, EndOf(out));
        destination.BlockDone(first, count);
    }
}

void DMRGenerationRunClass::Run(int numScenarios, int blockSize, int threads, ScenarioDestinationInterface& destination)
{
    if (threads <= 0) threads = DefaultThreadCount();
    // A block size below 1 becomes 1, so the loop of RunInTurn always advances.
    blockSize = std::max(1, blockSize);
    if (numScenarios > 0) {
        // More threads than scenarios would have nothing to take.
        threads = std::min(threads, numScenarios);
        if (threads <= 1) RunInTurn(numScenarios, blockSize, destination);
        else RunOnWorkers(numScenarios, blockSize, threads, destination);
    }
    // Reached only when the run did not throw; with no scenarios spread still holds the fresh
    // funds' states.
    for (int j = 0; j < kFixed; ++j) result.FixedFund(j).spreadState = spread[j];
}

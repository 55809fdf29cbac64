/*
 * Generates a run of DMR scenarios, either into a scenario set (GenerateScenarios) or into any
 * ScenarioDestinationInterface (GenerateInto). Both start from Unchanged, the model's own seed,
 * start state and r, m, v. They then make fresh funds and, in PrepareGeneration, fit the starting
 * state and compute the misfit. RunGeneration hands a dense grid of the database's curves to
 * DMRGenerationRunClass. Any exception is caught into the result's failure, so the caller always
 * gets a result holding whatever was set before the throw. SetDestination maps the run's scenario
 * and fund indexes onto a set's arrays.
 */
#include "models/dmr/DMRScenarioGeneration.h"

#include "data/ScenarioSet.h"
#include "models/dmr/DMRGenerationParts.h"
#include "models/dmr/DMRGenerationRun.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/DenseCurveGrid.h"
#include "models/StateVariableFitter.h"

#include <stdexcept>

namespace {

using namespace dmr_generation;

// A run's series straight into the scenarios of a set.
class SetDestination : public ScenarioDestinationInterface {
public:
    // Fund scenarios are looked up by name once, in the run's fund order (MakeFreshFunds puts the
    // equity funds first, then the fixed ones); at() throws std::out_of_range when a fresh fund's
    // name has no scenarios in the set.
    SetDestination(ScenarioSetClass& set, const std::vector<std::unique_ptr<FundReturnGeneratorClass>>& funds)
        : set(set)
    {
        for (int j = 0; j < kEquity + kFixed; ++j)
            for (auto& f : set.fundScenarios.at(funds[j]->name)) fundScenarios[j].push_back(f.get());
        // GenerateScenarios runs with convertToPar false, so what the run writes into the set is
        // spot rates.
        for (auto& scenario : set.scenarios) scenario->spotRates = true;
    }
    // The run writes a scenario's monthly rates for one maturity straight into the set's row, with
    // no copy.
    double* Rates(int s, int maturity) override { return set.scenarios[s]->rate[maturity]; }
    double* FundReturns(int s, int fund) override { return fundScenarios[fund][s]->periodReturn; }
    double* FundWealth(int s, int fund) override { return fundScenarios[fund][s]->cumulative; }
    // Nothing to flush: the set keeps every scenario in memory.
    void BlockDone(int, int) override {}

private:
    ScenarioSetClass& set;
    // Indexed by fund in run order, then by scenario.
    std::vector<FundScenarioClass*> fundScenarios[kEquity + kFixed];
};

} // namespace

DMRScenarioGenerationClass::DMRScenarioGenerationClass(const DMR_ShortRate_IntGenerator& model) : model(model) {}

DMRGenerationResult DMRScenarioGenerationClass::Unchanged() const
{
    DMRGenerationResult result;
    // Starting from the model's values means that a run which fails early still reports the
    // model's own seed and state.
    for (int d = 0; d < 3; ++d) result.startState[d] = model.startState[d];
    result.seed = model.seed;
    result.state[0] = model.r;
    result.state[1] = model.m;
    result.state[2] = model.v;
    return result;
}

void DMRScenarioGenerationClass::MakeFreshFunds(DMRGenerationResult& result)
{
    std::vector<std::unique_ptr<FundReturnGeneratorClass>> fresh;
    auto equity = FreshEquityFunds();
    auto fixed = FreshFixedFunds();
    for (auto& f : equity) fresh.push_back(std::move(f));
    for (auto& f : fixed) fresh.push_back(std::move(f));
    result.funds = std::move(fresh);
}

void DMRScenarioGenerationClass::PrepareGeneration(const StateVariableFitterClass& database, int numScenarios,
                                                   double misfit[10], DMRGenerationResult& result) const
{
    // The bar counts scenarios; the run moves it and RunGeneration sets it back to 0 at the end.
    if (model.scenarioProgress) {
        model.scenarioProgress->SetPosition(0);
        model.scenarioProgress->SetMax(numScenarios);
        ProcessPendingMessages();
    }

    // The starting bond yields are fitted, unconverted, against the grid's spot curves; what the fitted
    // curve's par yields miss is added to every scenario and fades out over two years.
    double start[10];
    // Example: a starting yield of 3.0% against a fitted par yield of 2.9% gives a misfit of 0.1%
    // for that maturity.
    for (int i = 0; i < 10; ++i)
        start[i] = model.stateVariables->GetValue(DMR_ShortRate_IntGenerator::kStartingRateNames[i]);
    const std::array<double, 3> fitted = database.FitState(start);
    for (int d = 0; d < 3; ++d) result.startState[d] = fitted[d];
    std::unique_ptr<YieldCurveClass> c = database.CurveAt(result.startState);
    for (int i = 0; i < 10; ++i) misfit[i] = start[i] - c->GetParYield(i);
    // The seed counter restarts here on every run, so runs from the same start repeat their draws.
    result.seed = 19;
}

std::unique_ptr<ScenarioSetClass> DMRScenarioGenerationClass::StartGeneration(const StateVariableFitterClass& database,
                                                                              int numScenarios, int numPeriods,
                                                                              double misfit[10],
                                                                              DMRGenerationResult& result) const
{
    std::vector<std::string> fundNames;
    // The set's fund scenarios take the fund map's names, and SetDestination later finds the fresh
    // funds by name, so the two sets of names must match.
    for (const auto& entry : model.funds) fundNames.push_back(entry.first);
    // Generation always uses the funds' built-in parameters; the fund map keeps the edited ones.
    MakeFreshFunds(result);
    auto set = std::make_unique<ScenarioSetClass>(numScenarios, numPeriods, fundNames);
    // Runs after the set is made, so a failure to allocate the set leaves the progress bar and the
    // starting state untouched.
    PrepareGeneration(database, numScenarios, misfit, result);
    return set;
}

const StateVariableFitterClass& DMRScenarioGenerationClass::UsableDatabase() const
{
    if (!model.curveDatabase)
        throw std::runtime_error("No yield curve database is loaded: scenarios cannot be generated without one.");
    const std::string incomplete = model.curveDatabase->IncompleteReason();
    // An empty reason means the database is complete and usable.
    if (!incomplete.empty())
        throw std::runtime_error("The yield curve database cannot be used to generate scenarios: " + incomplete + ".");
    return *model.curveDatabase;
}

DMRGenerationResult DMRScenarioGenerationClass::GenerateScenarios(const StateVariableFitterClass& database,
                                                                  int numScenarios, int numPeriods) const
{
    DMRGenerationResult result = Unchanged();
    try {
        double misfit[10];
        auto set = StartGeneration(database, numScenarios, numPeriods, misfit, result);
        // The destination writes into the set, which moves into the result only after the run
        // finishes; on a throw the partly filled set is dropped.
        SetDestination destination(*set, result.funds);
        RunGeneration(database, misfit, numScenarios, numPeriods, destination, false, 0, result);
        result.set = std::move(set);
    } catch (...) {
        result.failure = std::current_exception();
    }
    return result;
}

DMRGenerationResult DMRScenarioGenerationClass::GenerateInto(const StateVariableFitterClass& database,
                                                             int numScenarios, int numPeriods,
                                                             ScenarioDestinationInterface& destination,
                                                             bool convertToPar, int blockSize) const
{
    DMRGenerationResult result = Unchanged();
    try {
        MakeFreshFunds(result);
        double misfit[10];
        PrepareGeneration(database, numScenarios, misfit, result);
        // Unlike GenerateScenarios, no set is made here: the caller's destination receives every
        // series.
        RunGeneration(database, misfit, numScenarios, numPeriods, destination, convertToPar, blockSize, result);
    } catch (...) {
        result.failure = std::current_exception();
    }
    return result;
}

void DMRScenarioGenerationClass::RunGeneration(const StateVariableFitterClass& database, const double misfit[10],
                                               int numScenarios, int numPeriods,
                                               ScenarioDestinationInterface& destination, bool convertToPar,
                                               int blockSize, DMRGenerationResult& result) const
{
    // The node curves as one flat array: a month's rates without curve objects or map lookups.
    const DenseCurveGridClass dense(database);
    const int threads = model.GenerationThreadCount();
    DMRGenerationRunClass run(model, result, dense, misfit, numPeriods, convertToPar);
    // A blockSize of 0 or less asks for the default block size for this thread count.
    run.Run(numScenarios, blockSize > 0 ? blockSize : DefaultScenarioBlockSize(threads), threads,
            destination);
    // Resets the progress bar once every block is done.
    model.ShowProgress(0);
}

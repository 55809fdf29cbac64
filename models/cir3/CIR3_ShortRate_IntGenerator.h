#pragma once
// The three-factor Cox-Ingersoll-Ross model: the short rate is the sum of three independent square-root
// factors. Curves come in closed form from the factor values under a risk-neutral parameter set, with
// "Shift" added to every continuously compounded model yield; the factors move month by month under a
// separate real-world parameter set. Rates are annual-effective spot rates at the ten standard maturities.
//
// Two readings of a reversion parameter x coexist on purpose: the closed form takes x as the fraction of
// the gap closed in a year (kappa = -ln(1 - x)), the monthly step as a continuous yearly speed
// (1 - exp(-x / 12)).
#include "models/ScenarioGenerator.h"
#include "models/StreamedGenerator.h"

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class ParameterListClass;
class ScenarioDestinationInterface;
class YieldCurveClass;

// A parameter file that reads without error but is not a complete CIR3 set: too few rows, rows of
// another group, or another model's names. The message names the file.
class CIR3ParameterSetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How the last FitStateToCurve ended.
enum class CIR3FitRoute {
    Pair,            // an exact solution at the 3-month rate and a pair of longer maturities
    RaisedLongEnd,   // the retry that lifts the 7- and 30-year values
    LoweredLongEnd,  // the retry that lowers them
    Fallback         // nothing worked: the fixed state (0.01, 0.01, 0.01) with rates of 0.03
};

class CIR3_ShortRate_IntGenerator : public ScenarioGeneratorClass, public StreamedGeneratorInterface {
public:
    CIR3_ShortRate_IntGenerator();
    ~CIR3_ShortRate_IntGenerator() override;

    // A new set of numScenarios spot-rate scenarios of numPeriods months, started from the ten state
    // variables (bond yields). Throws std::invalid_argument, before anything is simulated, when the
    // loaded parameters leave the model undefined (ParameterProblem).
    std::unique_ptr<ScenarioSetClass> GenerateScenarios(int numScenarios, int numPeriods) override;
    // The same scenarios into the caller's destination (StreamedGeneratorInterface), each block's scenarios
    // on up to generationThreads threads. Throws as GenerateScenarios does, before anything is simulated.
    void GenerateInto(int numScenarios, int numPeriods, ScenarioDestinationInterface& destination, bool convertToPar,
                      int blockSize = 0) override;
    // None: the model makes rates only.
    std::vector<std::string> FundsInModelOrder() const override { return {}; }
    int GenerationThreadCount() const override;
    bool UsesStandardMaturities() override { return true; }
    // Ten spot rates at curveState; all zero when a factor is 0 or below or not a number.
    std::vector<double> RiskNeutralCurve() override;
    // The same under the real-world constants. Nothing calls it today.
    virtual std::vector<double> RealWorldCurve();

    // The state variables that hold the starting curve (bond yields), 3 months to 30 years.
    static const std::array<const char*, 10> kStartingRateNames;
    // The model's 19 parameter names, in the order of its list.
    static const std::vector<std::string>& ParameterNames();
    // The first of the 19 names that list lacks; empty when it holds them all.
    static std::string MissingParameter(const ParameterListClass& list);
    // The parameter set of a reduced parameter file, read into a fresh list that nothing else sees.
    // Throws std::runtime_error naming the file when it cannot be read (missing, empty first line, a
    // short row), CIR3ParameterSetError when it reads but does not hold the 19 parameters.
    static std::unique_ptr<ParameterListClass> ReadParameterSet(const std::string& file);

    // Parameter list into the fields and constants; the real-world reversion and volatility then become
    // monthly values for the step. Never throws: a file with unusable values still opens.
    void LoadParameters();
    void CalcModelConstants();
    // A and B of maturity tau (years) with the risk-neutral, resp. real-world, constants.
    void CalcRiskNeutralAB(double tau);
    void CalcRealWorldAB(double tau);
    // The risk-neutral curve at state; curveState is left as it was.
    std::vector<double> CurveFromState(const double state[3]);

    // Empty when the loaded values define the model; otherwise why not, naming the parameter
    // (for instance an "RN rev" of 1, an "RN mean", "RN vol" or "RW mean" of 0).
    std::string ParameterProblem() const;
    // Throws std::invalid_argument with ParameterProblem when there is one.
    void RequireDefinedParameters() const;

    // The curve fit: the state whose model curve comes closest to curve's spot rates. Always sets
    // fittedState and fittedRates (the fixed fallback when nothing works) and says how it ended.
    CIR3FitRoute FitStateToCurve(YieldCurveClass& curve);
    // Solves the state at which the model matches curve exactly at maturities a, b, c. True when the
    // system is regular and every factor is above 0 (and a number); candidateRates is then set.
    bool SolveStateForCurve(YieldCurveClass& curve, int a, int b, int c);
    static double CurveFitError(YieldCurveClass& curve, const double rates[10]);
    // The three fitted factors followed by the ten fitted rates; owned by the generator, overwritten by
    // the next fit.
    const double* GetFittedState() const { return fitted; }

    double sqrt12;
    double rwKappaMean[3] = {}, rwKappa[3] = {}, rwSigma[3] = {}, rwGamma[3] = {};
    double rnKappaMean[3] = {}, rnKappa[3] = {}, rnSigma[3] = {}, rnGamma[3] = {};
    double A[3] = {}, B[3] = {};
    double rwMean[3] = {}, rwRev[3] = {}, rwVol[3] = {};
    double rnMean[3] = {}, rnRev[3] = {}, rnVol[3] = {};
    double shift = 0.0;
    double factors[3] = {};
    double startState[3] = {};
    double curveState[3] = {};
    double candidateState[3] = {}, candidateRates[10] = {};
    // fittedState and fittedRates share one block so that GetFittedState can hand out both.
    double fitted[13] = {};
    double* const fittedState = fitted;
    double* const fittedRates = fitted + 3;
    CIR3FitRoute fitRoute = CIR3FitRoute::Fallback;
    // Worker threads of GenerateInto (<= 0: one per hardware thread).
    int generationThreads = 0;

private:
    // A and B of the ten standard maturities under the risk-neutral constants: they depend only on
    // maturity and parameters, so CalcModelConstants computes them once for every curve that follows.
    double rnA[10][3] = {}, rnB[10][3] = {};

    void ModelRates(const double state[3], double rates[10]) const;
    void StepFactors(double z1, double z2, double z3);
    // One month's step of the factors x under the real-world constants.
    void StepFactorsOf(double x[3], const double z[3]) const;
    // Fits the starting state to the starting bond yields (startState); misfit := what the fitted curve's
    // par yields miss of them.
    void FitStartingCurve(double misfit[10]);
    // Scenario s's rates (spot) into rate[maturity][0 .. numPeriods], as the run of GenerateScenarios makes
    // them; endState := its factors after the last month.
    void SimulateScenario(int s, int numPeriods, const double misfit[10], double* const rate[10],
                          double endState[3]) const;
    void KeepCandidate();
};

#pragma once
// The choices of a file or a scenario set of the working folder, through the one shared list picker, and
// the file dialog of a CIR3 parameter file. Any window uses them; they read the working folder through
// the engine's seam, shown over the window in use.
#include <QString>

#include <memory>
#include <optional>
#include <string>

class QWidget;
class ScenarioSetClass;
class TSelectScenariosForm;

enum class ScenarioKind { InterestRates, Funds };

// The shared list picker, made on first use.
TSelectScenariosForm& SharedPicker();

// The full path of the chosen file of the working folder, or an empty text when there is nothing to
// choose or the user cancels. purpose is the picker's Label2 ("to generate scenarios").
std::string SelectParameterSet(const QString& purpose);
std::string SelectCurveDatabase(const QString& purpose);

// The set of the chosen scenario folder of the working folder, read with the reader of kind and named
// after the folder; nothing when there is no folder, the user cancels or the reader fails (it reports why
// itself).
std::unique_ptr<ScenarioSetClass> SelectAndReadScenarioSet(ScenarioKind kind);

// A CIR3 parameter file of the working folder chosen in the file dialog, or nothing.
std::optional<std::string> ChooseCIR3ParameterFile(QWidget* parent);

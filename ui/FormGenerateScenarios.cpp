#include "ui/FormGenerateScenarios.h"

#include "data/HistoricalCurves.h"
#include "data/PlatformHelpers.h"
#include "data/ScenarioSet.h"
#include "data/ScenarioSetName.h"
#include "data/UiSeams.h"
#include "models/DMR_ShortRate_IntGenerator.h"
#include "models/StateVariableFitter.h"
#include "ui/CellNumber.h"
#include "ui/InitialCurveGrid.h"
#include "ui/LongCommand.h"
#include "ui/MonthSpinEdit.h"
#include "ui/NewWidgets.h"
#include "ui/Pickers.h"
#include "ui/StringGrid.h"
#include "ui/Utf8Text.h"
#include "ui/WidgetAdapters.h"
#include "ui/WindowPlacement.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstring>
#include <exception>
#include <filesystem>

TFormGenerateScen* FormGenerateScen = nullptr;

namespace {

void Information(const std::string& text) { ShowMessageBox(text, "Information", MessageIcon::Information); }
void Error(const std::string& text) { ShowMessageBox(text, "Error", MessageIcon::Error); }

} // namespace

// While a request runs: Generate is disabled and the window and the control panel refuse to close, so
// that messages pumped meanwhile can neither start a second request nor free what this one uses. Ends
// with the status text hidden, however the request ends.
class TFormGenerateScen::RequestScope {
public:
    explicit RequestScope(TFormGenerateScen& form) : form(form)
    {
        form.requestRunning = true;
        form.GenerateButton->setEnabled(false);
    }
    ~RequestScope()
    {
        form.TaskInProgressLabel->hide();
        form.ProgressBar1->setValue(0);
        form.requestRunning = false;
        form.GenerateButton->setEnabled(true);
        ProcessPendingMessages();
    }

private:
    TFormGenerateScen& form;
    LongCommandGuard guard;
};

TFormGenerateScen::TFormGenerateScen(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint)
{
    FormGenerateScen = this;
    setObjectName("FormGenerateScen");
    setWindowTitle("Generate scenarios");

    Label2 = NewLabel(this, "Label2", "Scenario set name:");
    ScenarioNameEdit = new QLineEdit(this);
    ScenarioNameEdit->setObjectName("ScenarioNameEdit");
    Label4 = NewLabel(this, "Label4", "Number of scenarios:");
    NumScenariosSpinEdit = NewSpinEdit(this, "NumScenariosSpinEdit", 1000, 10000, 1000, 1000);
    Label5 = NewLabel(this, "Label5", "Number of years per scenario:");
    NumYearsSpinEdit = NewSpinEdit(this, "NumYearsSpinEdit", 50, 100, 10, 100);
    Label1 = NewLabel(this, "Label1", "Yield curves database:");
    SelectDatabaseButton = new QPushButton("Select...", this);
    SelectDatabaseButton->setObjectName("SelectDatabaseButton");
    DatabasePathLabel = NewLabel(this, "DatabasePathLabel", "");
    DatabasePathLabel->setWordWrap(true);
    Label3 = NewLabel(this, "Label3", "Initial yield curve (bond rates)");
    QFont underlined = Label3->font();
    underlined.setUnderline(true);
    Label3->setFont(underlined);
    Label6 = NewLabel(this, "Label6", "Input a curve below or select a historical curve date (YYYYMM):");
    DateSpinEdit = NewMonthSpinEdit(this, "DateSpinEdit");
    InitialCurveStringGrid = NewInitialCurveGrid(this, "InitialCurveStringGrid");
    GenerateButton = new QPushButton("Generate", this);
    GenerateButton->setObjectName("GenerateButton");
    QFont bold = GenerateButton->font();
    bold.setBold(true);
    GenerateButton->setFont(bold);
    TaskInProgressLabel = NewLabel(this, "TaskInProgressLabel", "");
    TaskInProgressLabel->setAlignment(Qt::AlignHCenter);
    TaskInProgressLabel->hide();
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setValue(0);
    progress = std::make_unique<QProgressBarAdapter>(ProgressBar1);

    auto* inputs = new QGridLayout;
    inputs->addWidget(Label2, 0, 0);
    inputs->addWidget(ScenarioNameEdit, 0, 1, 1, 2);
    inputs->addWidget(Label4, 1, 0);
    inputs->addWidget(NumScenariosSpinEdit, 1, 1);
    inputs->addWidget(Label5, 2, 0);
    inputs->addWidget(NumYearsSpinEdit, 2, 1);
    inputs->addWidget(Label1, 3, 0);
    inputs->addWidget(SelectDatabaseButton, 3, 1);
    inputs->addWidget(DatabasePathLabel, 4, 0, 1, 3);
    inputs->setColumnStretch(2, 1);
    auto* date = new QHBoxLayout;
    date->addWidget(Label6);
    date->addWidget(DateSpinEdit);
    date->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(inputs);
    layout->addSpacing(8);
    layout->addWidget(Label3);
    layout->addLayout(date);
    layout->addWidget(InitialCurveStringGrid, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addWidget(GenerateButton, 0, Qt::AlignHCenter);
    layout->addWidget(TaskInProgressLabel);
    layout->addWidget(ProgressBar1);
    setFixedSize(624, 532);
    CentreOnScreen(*this);

    DatabasePathLabel->setText("Not selected");
    HistoricalCurves = std::make_unique<HistoricalCurvesClass>();
    StartAtLastHistoricalMonth(*DateSpinEdit, *HistoricalCurves, *InitialCurveStringGrid);

    connect(SelectDatabaseButton, &QPushButton::clicked, this, &TFormGenerateScen::SelectDatabaseButtonClick);
    connect(DateSpinEdit, &QSpinBox::valueChanged, this, &TFormGenerateScen::OnChangeDate);
    connect(GenerateButton, &QPushButton::clicked, this, &TFormGenerateScen::GenerateButtonClick);
}

TFormGenerateScen::~TFormGenerateScen()
{
    if (FormGenerateScen == this) FormGenerateScen = nullptr;
}

void TFormGenerateScen::done(int result)
{
    if (requestRunning) return;
    HistoricalCurves.reset();
    QDialog::done(result);
}

void TFormGenerateScen::SelectDatabaseButtonClick()
{
    const std::string path = SelectCurveDatabase("to generate scenarios");
    if (path.empty()) return;
    CurveDatabasePath = path;
    DatabasePathLabel->setText(QString::fromStdString(path));
}

void TFormGenerateScen::OnChangeDate()
{
    FollowMonthChange(*DateSpinEdit, HistoricalCurves.get(), *InitialCurveStringGrid);
}

void TFormGenerateScen::SetInitialCurveFromHistory(int yyyymm)
{
    if (HistoricalCurves) ShowHistoricalCurve(*InitialCurveStringGrid, *HistoricalCurves, yyyymm);
}

void TFormGenerateScen::ShowTask(const std::string& text)
{
    TaskInProgressLabel->setText(QString::fromStdString(text));
    TaskInProgressLabel->show();
    ProcessPendingMessages();
}

void TFormGenerateScen::GenerateButtonClick()
{
    if (requestRunning) return;
    ScenarioSetName = Utf8Prefix(ScenarioNameEdit->text(), 255);
    WorkingFolder = ::WorkingFolder();
    const int count = NumScenariosSpinEdit->value();
    const int years = NumYearsSpinEdit->value();
    if (ScenarioSetName.empty()) {
        Information("Need to provide a name for the scenario set");
        return;
    }
    if (CurveDatabasePath.empty()) {
        Information("Need to select a yield curves database");
        return;
    }
    // The name becomes a folder of the working folder: one that would lie elsewhere is refused before
    // anything is created.
    if (!IsUsableScenarioSetName(ScenarioSetName)) {
        Information(UnusableScenarioSetNameMessage());
        return;
    }
    // A folder that cannot be made is told before the generation, not after it.
    const std::string folder = WorkingFolder + "/" + ScenarioSetName;
    if (!SetFolderProblem(folder).empty()) {
        MakeSetFolder(folder);
        return;
    }
    RequestScope scope(*this);
    RunRequest(count, years);
}

void TFormGenerateScen::RunRequest(int count, int years)
{
    auto generator = std::make_unique<DMR_ShortRate_IntGenerator>();
    auto grid = std::make_unique<StateVariableFitterClass>();
    generator->curveDatabase = grid.get();
    ApplyInitialCurve(*generator);

    ShowTask("Generating scenarios...");
    generator->scenarioProgress = progress.get();
    std::unique_ptr<ParameterListClass> parameters = grid->ReadFile(CurveDatabasePath);
    // A missing or partial database would give curves that do not exist: nothing is generated from it.
    if (!grid->IsComplete()) {
        ShowMessageBox(grid->IncompleteMessage(CurveDatabasePath), "File read error", MessageIcon::Error);
        return;
    }
    generator->SetParameters(std::move(parameters));

    std::unique_ptr<ScenarioSetClass> set;
    try {
        set = generator->GenerateScenarios(count, years * 12);
        ShowTask("Converting from spot rates to bond rates...");
        set->ConvertSpotToParYields(progress.get());
    } catch (const std::exception& e) {
        // Too little memory for the set, or a model state that stopped being a number.
        Error(e.what());
        return;
    }
    set->name = ScenarioSetName;

    const std::string folder = WorkingFolder + "/" + ScenarioSetName;
    if (!MakeSetFolder(folder)) return;
    ShowTask("Writing scenario files to folder " + folder);
    if (!set->WriteScenarios(folder)) {
        Error("The scenario set could not be written completely.\n" + set->lastWriteFailure.Describe());
        return;
    }
}

void TFormGenerateScen::ApplyInitialCurve(DMR_ShortRate_IntGenerator& generator) const
{
    for (int i = 0; i < 10; ++i)
        generator.stateVariables->SetValue(DMR_ShortRate_IntGenerator::kStartingRateNames[i],
                                           StrToDouble(InitialCurveStringGrid->Cells(1, i + 1)));
}

std::string TFormGenerateScen::SetFolderProblem(const std::string& folder) const
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(PathFromUtf8(folder), error);
    if (fs::is_directory(status)) return std::string();
    if (fs::exists(status)) return "a file of that name is in the way";
    // Only the set's own folder is ever created: the working folder must be there.
    if (!fs::is_directory(PathFromUtf8(WorkingFolder), error))
        return "the working folder " + WorkingFolder + " does not exist";
    return std::string();
}

bool TFormGenerateScen::MakeSetFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::string problem = SetFolderProblem(folder);
    std::error_code error;
    if (problem.empty() && !fs::is_directory(PathFromUtf8(folder), error) &&
        !fs::create_directory(PathFromUtf8(folder), error))
        problem = error ? error.message() : std::string("unknown reason");
    if (problem.empty()) return true;
    Error("The scenario set folder " + folder + " cannot be created: " + problem + ".");
    return false;
}

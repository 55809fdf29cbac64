#include "ui/FormGenerateScenarios.h"

#include "data/HistoricalCurves.h"
#include "data/PlatformHelpers.h"
#include "data/ScenarioSet.h"
#include "data/UiSeams.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/ScenarioSetRequest.h"
#include "ui/services/BusyScope.h"
#include "ui/services/HandlerGuard.h"
#include "ui/widgets/ClampingSpinBox.h"
#include "ui/widgets/InitialCurveGrid.h"
#include "ui/widgets/MonthSpinEdit.h"
#include "ui/widgets/NewWidgets.h"
#include "ui/dialogs/Pickers.h"
#include "ui/widgets/StringGrid.h"
#include "ui/services/Utf8Text.h"
#include "ui/services/WorkingFolderCheck.h"
#include "ui/widgets/WidgetAdapters.h"
#include "ui/services/WindowPlacement.h"
#include "ui/widgets/WindowFrame.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>


TFormGenerateScen* FormGenerateScen = nullptr;

TFormGenerateScen::TFormGenerateScen(QWidget* owner)
    : QDialog(owner, Qt::Dialog | kTitleAndCloseBox)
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
    // Without its folder the window has no history to start the curve from and nowhere to write: said now.
    TellIfWorkingFolderUnusable();

    DatabasePathLabel->setText("Not selected");
    HistoricalCurves = std::make_unique<HistoricalCurvesClass>();
    // A history that stopped early would start the curve from an old month without a word.
    TellIfStoppedEarly(*HistoricalCurves);
    StartAtLastHistoricalMonth(*DateSpinEdit, *HistoricalCurves, *InitialCurveStringGrid);

    ConnectHandler(SelectDatabaseButton, &QPushButton::clicked, this, &TFormGenerateScen::SelectDatabaseButtonClick);
    ConnectHandler(DateSpinEdit, &QSpinBox::valueChanged, this, &TFormGenerateScen::OnChangeDate);
    connect(DateSpinEdit, &TMonthSpinEdit::monthRefused, this, [this](const QString& typed) {
        RunGuarded([&] { TellRefusedMonth(*DateSpinEdit, typed, "a month of the historical curves", "the starting curve"); });
    });
    // A number typed beyond its field's range is used at the nearest limit, and the status line says so.
    TellBroughtToLimit(*NumScenariosSpinEdit, "Number of scenarios", *TaskInProgressLabel);
    TellBroughtToLimit(*NumYearsSpinEdit, "Number of years per scenario", *TaskInProgressLabel);
    ConnectHandler(GenerateButton, &QPushButton::clicked, this, &TFormGenerateScen::GenerateButtonClick);
    // Return in a field does what the field does (takes the month, brings a count to its range); no button
    // of the window takes it over, as a dialog's buttons otherwise do.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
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
    ClearBroughtToLimit(*TaskInProgressLabel);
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

void TFormGenerateScen::GenerateButtonClick()
{
    if (requestRunning) return;
    ClearBroughtToLimit(*TaskInProgressLabel);
    // A month typed but not taken is told now: the curve shown is still that of the month before it.
    if (DateSpinEdit->RefusePendingText()) return;
    ScenarioSetName = Utf8Prefix(ScenarioNameEdit->text(), 255);
    WorkingFolder = ::WorkingFolder();
    ScenarioSetRequest request;
    request.databasePath = CurveDatabasePath;
    // A rate that is not a number is refused before anything is generated; one beyond its bounds is used
    // at the bound, and the grid shows it so.
    const DMR_ShortRate_IntGenerator model;
    if (!ReadStartingRates(*InitialCurveStringGrid, request.startingRates, *model.stateVariables,
                           DMR_ShortRate_IntGenerator::kStartingRateNames))
        return;
    request.numScenarios = NumScenariosSpinEdit->value();
    request.numYears = NumYearsSpinEdit->value();
    request.workingFolder = WorkingFolder;
    request.setName = ScenarioSetName;
    BusyScope scope(requestRunning, {GenerateButton}, BusyCursor::Unchanged, [this] { ProgressBar1->setValue(0); },
                    [] { ProcessPendingMessages(); });
    RunRequest(request);
}

void TFormGenerateScen::RunRequest(const ScenarioSetRequest& request)
{
    QLabelStatusAdapter status(TaskInProgressLabel);
    const ScenarioSetOutcome outcome = GenerateScenarioSet(request, progress.get(), &status);
    // A written set stays told in the status; a refusal or failure is told in its box instead.
    if (outcome.written) return;
    TaskInProgressLabel->hide();
    ShowMessageBox(outcome.message, outcome.caption, outcome.icon);
}

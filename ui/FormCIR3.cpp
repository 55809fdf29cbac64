/*
 * Runs the window of the three-factor CIR model. The constructor opens the fit measure from the
 * given parameter file; the measure holds the generator and the parameter list, and Parameters
 * only borrows that list. The 19 grid cells map to parameter names through kParameterCells, and
 * ReadParametersFromGrid moves them into the list, clamped. Generation and measurement run inside
 * a BusyScope that sets commandRunning and disables CommandControls. Page changes, save, read and
 * close check commandRunning and the measure first. Closing releases the measure and the history,
 * and nulls Parameters.
 */
#include "ui/FormCIR3.h"

#include "data/AtomicSave.h"
#include "data/HistoricalCurves.h"
#include "data/NumberText.h"
#include "data/ParameterList.h"
#include "data/PlatformHelpers.h"
#include "data/ScenarioSet.h"
#include "data/UiSeams.h"
#include "models/cir3/CIR3FitMeasure.h"
#include "models/cir3/CIR3_ShortRate_IntGenerator.h"
#include "models/ScenarioSetRequest.h"
#include "ui/panels/FitMeasureChartPanel.h"
#include "ui/services/BusyScope.h"
#include "ui/services/HandlerGuard.h"
#include "ui/widgets/CellNumber.h"
#include "ui/widgets/ClampingSpinBox.h"
#include "ui/services/FileExistsQuestion.h"
#include "ui/widgets/InitialCurveGrid.h"
#include "ui/services/ModalDialogs.h"
#include "ui/widgets/MonthSpinEdit.h"
#include "ui/widgets/NewWidgets.h"
#include "ui/widgets/StringGrid.h"
#include "ui/services/Utf8Text.h"
#include "ui/services/WorkingFolderCheck.h"
#include "ui/widgets/WidgetAdapters.h"
#include "ui/widgets/WindowFrame.h"

#include <QChartView>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <iterator>
#include <optional>
#include <exception>
#include <vector>

TCIR3Form* CIR3Form = nullptr;

namespace {

// One grid cell: its column, its row, and the parameter name passed to GetValue and SetValue on
// the list.
struct ParameterCell {
    int col;
    int row;
    const char* parameter;
};

// The 19 cells of the parameter grid; rows 4 and 8 stay empty.
const ParameterCell kParameterCells[19] = {
    {1, 1, "RW mean 1"}, {2, 1, "RW mean 2"}, {3, 1, "RW mean 3"}, {1, 2, "RW rev 1"}, {2, 2, "RW rev 2"},
    {3, 2, "RW rev 3"},  {1, 3, "RW vol 1"},  {2, 3, "RW vol 2"},  {3, 3, "RW vol 3"}, {1, 5, "RN mean 1"},
    {2, 5, "RN mean 2"}, {3, 5, "RN mean 3"}, {1, 6, "RN rev 1"},  {2, 6, "RN rev 2"}, {3, 6, "RN rev 3"},
    {1, 7, "RN vol 1"},  {2, 7, "RN vol 2"},  {3, 7, "RN vol 3"},  {1, 9, "Shift"},
};

struct RowLabel {
    int row;
    const char* label;
};
// The labels of column 0. Row 9 holds only the Shift, in column 1.
const RowLabel kParameterRows[7] = {{1, "RW mean rev point"}, {2, "RW reversion rate"}, {3, "RW volatility"},
                                    {5, "RN mean rev point"}, {6, "RN reversion rate"}, {7, "RN volatility"},
                                    {9, "Shift"}};

// A cell as a message names it: its row's label, and the factor where the row has three.
std::string CellName(const ParameterCell& cell)
{
    // Example: {2, 6, "RN rev 2"} gives "RN reversion rate, Factor 2", and {1, 9, "Shift"} gives
    // just "Shift". A row with no label falls back to the parameter name.
    for (const RowLabel& row : kParameterRows)
        if (row.row == cell.row)
            return cell.row == 9 ? std::string(row.label) : std::string(row.label) + ", Factor " + std::to_string(cell.col);
    return cell.parameter;
}

// The one value so small that four decimals would show nothing of it.
int DecimalsOf(const char* parameter) { return std::string(parameter) == "RN rev 3" ? 7 : 4; }

// The same request serves both Save As and Open: it starts in the working folder, shows only
// .param files and carries "param" as the default suffix.
FileDialogRequest ParameterFileRequest(const QString& caption)
{
    FileDialogRequest request;
    request.caption = caption;
    request.folder = QString::fromStdString(::WorkingFolder());
    request.filter = "parameter files (*.param)";
    request.defaultSuffix = "param";
    return request;
}

// An average as the labels show it; a measurement that gave no number says so.
QString AverageText(double value)
{
    // A NaN or infinite average shows as "n/a" instead of a number.
    return std::isfinite(value) ? QString::fromStdString(FormatFixed(value, 4)) : QString("n/a");
}

// Used for a measurement that the measure refused with std::invalid_argument.
void Error(const std::string& text) { ShowMessageBox(text, "Error", MessageIcon::Error); }

} // namespace

TCIR3Form::TCIR3Form(QWidget* owner, const QString& path)
    : QWidget(owner, Qt::Window | kTitleAndCloseBox)
{
    setObjectName("CIR3Form");
    setWindowTitle("3-factor Cox-Ingersoll-Ross interest rate model");

    // The measure is built from the path before any widget exists, so a throw from it (see the
    // header) leaves no partial window. Parameters then points into the measure's list and is not
    // owned here.
    HistoricalCurves = std::make_unique<HistoricalCurvesClass>();
    // The path is held whole: a shortened one would name another file.
    ParameterPath = path.toStdString();
    FitMeasure = std::make_unique<CIR3FitMeasureClass>(ParameterPath);
    Parameters = FitMeasure->parameters;

    auto* topPanel = new QWidget(this);
    topPanel->setObjectName("Panel1");
    Label1 = NewLabel(topPanel, "Label1", "Parameters file:");
    ParmPathLabel = NewLabel(topPanel, "ParmPathLabel", path);
    auto* topLayout = new QHBoxLayout(topPanel);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(Label1);
    topLayout->addWidget(ParmPathLabel, 1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    BuildParametersPage();
    BuildGeneratePage();
    BuildMeasureFitPage();
    PageControl1->setCurrentIndex(0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(topPanel);
    layout->addWidget(PageControl1, 1);
    resize(624, 441);

    // The adapters can only be made once the pages have created ProgressBar1 and ProgressBar2.
    generationProgress = std::make_unique<QProgressBarAdapter>(ProgressBar2);
    measureProgress = std::make_unique<QProgressBarAdapter>(ProgressBar1);

    // ShowParameters writes the rounded values and reads them back. The texts remembered right
    // after become the baseline for HasUnsavedEdits, so a freshly opened file counts as unchanged.
    ShowParameters();
    savedCells.Remember(ParameterCellTexts());
    StartAtLastHistoricalMonth(*DateSpinEdit, *HistoricalCurves, *InitialCurveStringGrid);

    // Connected once the pages exist, so building them runs no handler.
    ConnectHandler(PageControl1, &QTabWidget::currentChanged, this, &TCIR3Form::OnChangePage);
    ConnectHandler(SaveButton, &QPushButton::clicked, this, &TCIR3Form::SaveButtonClick);
    ConnectHandler(ReadButton, &QPushButton::clicked, this, &TCIR3Form::ReadButtonClick);
    // A number typed beyond its field's range is used at the nearest limit, and the status line says so.
    TellBroughtToLimit(*NumScenariosSpinEdit, "Number of scenarios", *TaskInProgressLabel);
    TellBroughtToLimit(*NumYearsSpinEdit, "Number of years per scenario", *TaskInProgressLabel);
    ConnectHandler(GenerateButton, &QPushButton::clicked, this, &TCIR3Form::GenerateButtonClick);
    ConnectHandler(DateSpinEdit, &QSpinBox::valueChanged, this, &TCIR3Form::OnChangeDate);
    connect(DateSpinEdit, &TMonthSpinEdit::monthRefused, this, [this](const QString& typed) {
        RunGuarded([&] { TellRefusedMonth(*DateSpinEdit, typed, "a month of the historical curves", "the starting curve"); });
    });
    ConnectHandler(ChartFitErrorButton, &QPushButton::clicked, this, &TCIR3Form::ChartFitErrorButtonClick);
    ConnectHandler(ChartNoiseButton, &QPushButton::clicked, this, &TCIR3Form::ChartNoiseButtonClick);
    // Set last, so a constructor that throws leaves the global as it was.
    CIR3Form = this;
}

TCIR3Form::~TCIR3Form()
{
    // Only the newest window clears the global; closing an older one leaves a newer one
    // registered.
    if (CIR3Form == this) CIR3Form = nullptr;
}

void TCIR3Form::BuildParametersPage()
{
    ParametersTabSheet = NewTabSheet(PageControl1, "ParametersTabSheet", "Parameters");

    // 4 columns by 10 rows: column 0 holds the row labels, row 0 the factor headings, and rows 1
    // to 9 the cells of kParameterCells, with rows 4 and 8 left empty as spacers.
    ParmsStringGrid = new TStringGrid(4, 10, ParametersTabSheet, "ParmsStringGrid");
    ParmsStringGrid->SetColWidth(0, 125);
    for (int c = 1; c <= 3; ++c) ParmsStringGrid->SetCells(c, 0, QString("Factor %1").arg(c));
    for (const RowLabel& row : kParameterRows) ParmsStringGrid->SetCells(0, row.row, row.label);
    SaveButton = NewButton(ParametersTabSheet, "SaveButton", "Save to a file...");
    ReadButton = NewButton(ParametersTabSheet, "ReadButton", "Read from a file...");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SaveButton);
    buttons->addWidget(ReadButton);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(ParametersTabSheet);
    layout->addWidget(ParmsStringGrid, 0, Qt::AlignLeft);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

void TCIR3Form::BuildGeneratePage()
{
    GenerateTabSheet = NewTabSheet(PageControl1, "GenerateTabSheet", "Generate scenarios");
    QWidget* page = GenerateTabSheet;

    Label5 = NewLabel(page, "Label5", "Scenario set name:");
    ScenarioNameEdit = new QLineEdit(page);
    ScenarioNameEdit->setObjectName("ScenarioNameEdit");
    Label7 = NewLabel(page, "Label7", "Number of scenarios:");
    NumScenariosSpinEdit = NewSpinEdit(page, "NumScenariosSpinEdit", 1000, 10000, 1000, 1000);
    Label8 = NewLabel(page, "Label8", "Number of years per scenario:");
    NumYearsSpinEdit = NewSpinEdit(page, "NumYearsSpinEdit", 30, 100, 1, 100);
    Label4 = NewLabel(page, "Label4", "Using parameters file named at top of window");
    Label6 = NewLabel(page, "Label6", "Initial yield curve (bond rates)");
    QFont underlined = Label6->font();
    underlined.setUnderline(true);
    Label6->setFont(underlined);
    Label9 = NewLabel(page, "Label9", "Input a curve below or select a historical curve date (YYYYMM):");
    Label9->setWordWrap(true);
    DateSpinEdit = NewMonthSpinEdit(page, "DateSpinEdit");
    InitialCurveStringGrid = NewInitialCurveGrid(page, "InitialCurveStringGrid");
    GenerateButton = NewButton(page, "GenerateButton", "Generate");
    QFont bold = GenerateButton->font();
    bold.setBold(true);
    GenerateButton->setFont(bold);
    TaskInProgressLabel = NewLabel(page, "TaskInProgressLabel", "");
    TaskInProgressLabel->hide();
    ProgressBar2 = new QProgressBar(page);
    ProgressBar2->setObjectName("ProgressBar2");
    ProgressBar2->setValue(0);

    auto* inputs = new QGridLayout;
    inputs->addWidget(Label5, 0, 0);
    inputs->addWidget(ScenarioNameEdit, 0, 1);
    inputs->addWidget(Label7, 1, 0);
    inputs->addWidget(NumScenariosSpinEdit, 1, 1);
    inputs->addWidget(Label8, 2, 0);
    inputs->addWidget(NumYearsSpinEdit, 2, 1);
    inputs->addWidget(Label4, 3, 0, 1, 2);
    inputs->setRowMinimumHeight(4, 12);
    inputs->addWidget(Label6, 5, 0, 1, 2);
    inputs->addWidget(Label9, 6, 0, 1, 2);
    inputs->addWidget(DateSpinEdit, 7, 0);
    inputs->addWidget(GenerateButton, 9, 0);
    // Row 8 takes the spare height, which pushes the Generate button to the bottom of the inputs.
    inputs->setRowStretch(8, 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(inputs, 1);
    columns->addWidget(InitialCurveStringGrid, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(columns, 1);
    layout->addWidget(TaskInProgressLabel);
    layout->addWidget(ProgressBar2);
}

void TCIR3Form::BuildMeasureFitPage()
{
    MeasureFitTabSheet = NewTabSheet(PageControl1, "MeasureFitTabSheet", "Measure fit");
    QWidget* page = MeasureFitTabSheet;

    CalculationLabel = NewLabel(page, "CalculationLabel", "Calculations not started");
    QFont boldItalic = CalculationLabel->font();
    boldItalic.setBold(true);
    boldItalic.setItalic(true);
    CalculationLabel->setFont(boldItalic);
    QPalette red = CalculationLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    CalculationLabel->setPalette(red);
    Label2 = NewLabel(page, "Label2", "Avg. curve shape fitting error:");
    YieldCurveFitLabel = NewLabel(page, "YieldCurveFitLabel", "Not yet calculated");
    Label3 = NewLabel(page, "Label3", "Avg. historical noise vs signal:");
    NoiseValueLabel = NewLabel(page, "NoiseValueLabel", "Not yet calculated");
    ChartFitErrorButton = NewButton(page, "ChartFitErrorButton", "Chart Historical Curve Fit Error by month");
    ChartNoiseButton = NewButton(page, "ChartNoiseButton", "Chart Historical Noise given model signal by month");
    ProgressBar1 = new QProgressBar(page);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    // The panel owns the chart and both series; the form keeps only raw pointers to them for
    // layout and access.
    FitChart = std::make_unique<TFitMeasureChartPanel>(page, TFitMeasureChartPanel::Style::WholeMonths);
    Chart1 = FitChart->Chart1;
    Series1 = FitChart->Series1;
    Series2 = FitChart->Series2;

    auto* values = new QGridLayout;
    values->addWidget(Label2, 0, 0);
    values->addWidget(YieldCurveFitLabel, 0, 1);
    values->addWidget(Label3, 1, 0);
    values->addWidget(NoiseValueLabel, 1, 1);
    values->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ChartFitErrorButton);
    buttons->addWidget(ChartNoiseButton);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(CalculationLabel);
    layout->addLayout(values);
    layout->addLayout(buttons);
    layout->addWidget(ProgressBar1);
    layout->addWidget(Chart1, 1);
}

std::vector<QWidget*> TCIR3Form::CommandControls() const
{
    // The tab bar is included so no page can be chosen while a command runs; OnChangePage also
    // puts the page back if a change gets through.
    return {GenerateButton, SaveButton, ReadButton, PageControl1->tabBar()};
}

void TCIR3Form::ShowParameters()
{
    // Parameters is null after the window is closed; the grid is then left alone.
    if (!Parameters) return;
    for (const ParameterCell& cell : kParameterCells)
        ParmsStringGrid->SetCells(cell.col, cell.row,
                                  QString::fromStdString(FormatFixed(Parameters->GetValue(cell.parameter),
                                                                     DecimalsOf(cell.parameter))));
    // Reading back makes the list hold exactly what is shown. With "%.4f", a stored 0.123456 would
    // show as "0.1235" and would then be stored as that shown value.
    ReadParametersFromGrid();
}

bool TCIR3Form::ReadParametersFromGrid()
{
    if (!Parameters) return false;
    // Every cell first: one that is not a number stops the command before any value changes.
    double values[19];
    for (std::size_t k = 0; k < std::size(kParameterCells); ++k) {
        const ParameterCell& cell = kParameterCells[k];
        const QString text = ParmsStringGrid->Cells(cell.col, cell.row);
        const std::optional<double> value = CellNumber(text);
        if (!value) {
            ShowMessageBox("The value typed for " + CellName(cell) + " (\"" + text.toStdString() +
                               "\") is not a number.\nNothing was changed.",
                           "Information", MessageIcon::Information);
            return false;
        }
        values[k] = *value;
    }
    for (std::size_t k = 0; k < std::size(kParameterCells); ++k) {
        const ParameterCell& cell = kParameterCells[k];
        Parameters->SetValue(cell.parameter, values[k]);
        // A value beyond the bounds is used at the bound: the cell shows what is used.
        const double used = Parameters->GetValue(cell.parameter);
        // An exact comparison: only a clamped value differs. A value within bounds keeps the text
        // as typed. If a bound were 0, a typed -0.5 would be rewritten as "0.0000".
        if (used != values[k])
            ParmsStringGrid->SetCells(cell.col, cell.row,
                                      QString::fromStdString(FormatFixed(used, DecimalsOf(cell.parameter))));
    }
    return true;
}

void TCIR3Form::OnChangePage()
{
    const int page = PageControl1->currentIndex();
    if (commandRunning || !FitMeasure) {
        // The page in use stays: a measurement now would refit the generator under the running command.
        const QSignalBlocker blocker(PageControl1);
        PageControl1->setCurrentIndex(shownPage);
        return;
    }
    shownPage = page;
    // Index 2 is the Measure fit page and index 0 the Parameters page, following the build order.
    // Each visit to Measure fit measures afresh; the Generate page does nothing on entry.
    if (page == 2) StartMeasureFit();
    else if (page == 0) ShowParameters();
}

void TCIR3Form::SaveButtonClick()
{
    if (commandRunning || !FitMeasure) return;
    // The grid is read first, so the file gets the values shown. A cell that is not a number stops
    // the save before any dialog opens.
    if (!ReadParametersFromGrid()) return;
    const std::optional<QString> chosen = ChooseSaveFile(this, ParameterFileRequest("Save As"));
    if (!chosen) return;
    const std::string path = chosen->toStdString();
    if (!ReplacingConfirmed(path)) return;
    // The window keeps its file and label unless the new file was written completely.
    if (!Parameters->WriteFile(path)) {
        ReportSaveFailure(LastSaveFailure());
        return;
    }
    // The path, the label and the saved baseline move to the new file only after it was written.
    ParameterPath = path;
    ParmPathLabel->setText(*chosen);
    savedCells.Remember(ParameterCellTexts());
}

QStringList TCIR3Form::ParameterCellTexts() const
{
    QStringList texts;
    for (const ParameterCell& cell : kParameterCells) texts << ParmsStringGrid->Cells(cell.col, cell.row);
    return texts;
}

bool TCIR3Form::HasUnsavedEdits() const { return savedCells.Differ(ParameterCellTexts()); }

void TCIR3Form::ReadButtonClick()
{
    if (commandRunning || !FitMeasure) return;
    const std::optional<QString> chosen = ChooseOpenFile(this, ParameterFileRequest("Open"));
    // Becomes true only when a set was adopted; only then is the saved baseline moved.
    bool taken = false;
    if (chosen) {
        const std::string path = chosen->toStdString();
        // Read aside and taken whole, so that a file that is not a CIR3 set leaves the list as it was. A file
        // that cannot be read at all throws on to the application's error box, the list untouched too.
        std::unique_ptr<ParameterListClass> read;
        try {
            read = CIR3_ShortRate_IntGenerator::ReadParameterSet(path);
        } catch (const CIR3ParameterSetError& e) {
            ShowMessageBox(e.what(), "File read error", MessageIcon::Error);
        }
        if (read) {
            // Copied into the existing list instead of replacing it, so the measure, its generator
            // and Parameters keep pointing to the same list.
            Parameters->CopyFrom(*read);
            ParameterPath = path;
            ParmPathLabel->setText(*chosen);
            taken = true;
        }
    }
    // Runs even after a cancelled or refused read, rewriting the grid from the list either way.
    ShowParameters();
    if (taken) savedCells.Remember(ParameterCellTexts());
}

void TCIR3Form::OnChangeDate() { FollowMonthChange(*DateSpinEdit, HistoricalCurves.get(), *InitialCurveStringGrid); }

void TCIR3Form::SetInitialCurveFromHistory(int yyyymm)
{
    // The history is null after close.
    if (HistoricalCurves) ShowHistoricalCurve(*InitialCurveStringGrid, *HistoricalCurves, yyyymm);
}

void TCIR3Form::GenerateButtonClick()
{
    if (commandRunning || !FitMeasure) return;
    // Clears the notice about a number brought to its limit, left from an earlier generation.
    ClearBroughtToLimit(*TaskInProgressLabel);
    // A month typed but not taken is told now: the curve shown is still that of the month before it.
    if (DateSpinEdit->RefusePendingText()) return;
    ScenarioSetName = Utf8Prefix(ScenarioNameEdit->text(), 255);
    // Taken once, so the request and the final message name the same folder.
    WorkingFolder = ::WorkingFolder();
    CIR3ScenarioSetRequest request;
    request.setName = ScenarioSetName;
    request.workingFolder = WorkingFolder;
    request.numScenarios = NumScenariosSpinEdit->value();
    request.numYears = NumYearsSpinEdit->value();
    // A rate that is not a number is refused before anything is generated; one beyond its bounds is used at
    // the bound, and the grid shows it so.
    if (!ReadStartingRates(*InitialCurveStringGrid, request.startingRates, *FitMeasure->generator->stateVariables,
                           CIR3_ShortRate_IntGenerator::kStartingRateNames))
        return;
    // For the length of this scope, commandRunning is set and the command controls are disabled.
    // The last argument hides the status line when the scope ends.
    BusyScope scope(commandRunning, CommandControls(), BusyCursor::Unchanged, [this] { TaskInProgressLabel->hide(); });
    RunGeneration(request);
}

void TCIR3Form::RunGeneration(const CIR3ScenarioSetRequest& request)
{
    QLabelStatusAdapter status(TaskInProgressLabel);
    // A set that was not written reports its own message. Otherwise a summary follows: for
    // example, the set "base" with 1000 scenarios of 30 years is reported as the files base_*.csv.
    const ScenarioSetOutcome outcome =
        GenerateCIR3ScenarioSet(*FitMeasure->generator, request, generationProgress.get(), &status);
    if (!outcome.written) {
        ShowMessageBox(outcome.message, outcome.caption, outcome.icon);
        return;
    }
    // The only sign that the work is over: the status line goes when the command ends.
    ShowMessageBox("The scenario set \"" + request.setName + "\" was written: " + std::to_string(request.numScenarios) +
                       " scenarios of " + std::to_string(request.numYears) + " years, in the files " + request.setName +
                       "_*.csv of the working folder " + request.workingFolder + ".",
                   "Information", MessageIcon::Information);
}

void TCIR3Form::StartMeasureFit()
{
    if (commandRunning || !FitMeasure) return;
    // The measure reports its progress to ProgressBar1 through the adapter.
    FitMeasure->progressBar = measureProgress.get();
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    CalculationLabel->hide();
    Chart1->hide();
    // The chart buttons stay disabled until a measurement succeeds.
    ChartFitErrorButton->setEnabled(false);
    ChartNoiseButton->setEnabled(false);
    MeasureFit();
}

void TCIR3Form::MeasureFit()
{
    // Checked again because MeasureFit is public and can be called without StartMeasureFit.
    if (commandRunning || !FitMeasure) return;
    bool measured = false;
    std::string refused;
    {
        BusyScope scope(commandRunning, CommandControls(), BusyCursor::Unchanged, [this] { TaskInProgressLabel->hide(); });
        CalculationLabel->setText("Calculating historical curve shape fit and movement noise...");
        CalculationLabel->show();
        // Lets the label paint before the long measurement starts.
        ProcessPendingMessages();
        // The generator takes the list as it stands, so the measurement fits the values last read
        // into it.
        FitMeasure->generator->LoadParameters();
        try {
            measured = FitMeasure->MeasureFit();
        } catch (const std::invalid_argument& e) {
            refused = e.what();
        }
        CalculationLabel->hide();
        ProgressBar1->hide();
        if (!measured) {
            // Nothing measured: no average to show and nothing to chart.
            YieldCurveFitLabel->setText("n/a");
            NoiseValueLabel->setText("n/a");
        } else {
            YieldCurveFitLabel->setText(AverageText(FitMeasure->avgFitError));
            ProcessPendingMessages();
            NoiseValueLabel->setText(AverageText(FitMeasure->avgNoise));
            ProcessPendingMessages();
        }
    }
    // Shown after the scope has ended, so the controls are enabled again and commandRunning is
    // false before the modal box appears.
    if (!refused.empty()) Error(refused);
    if (!measured) return;
    ChartFitErrorButton->setEnabled(true);
    ChartNoiseButton->setEnabled(true);
    // After a successful measurement, the fit error chart is shown first.
    ChartFitErrorButtonClick();
    ProcessPendingMessages();
}

void TCIR3Form::ChartFitErrorButtonClick()
{
    if (FitMeasure) FitChart->ShowFitError(FitMeasure->records);
}

void TCIR3Form::ChartNoiseButtonClick()
{
    if (FitMeasure) FitChart->ShowNoise(FitMeasure->records);
}

void TCIR3Form::closeEvent(QCloseEvent* event)
{
    // The running command still uses the measure and its generator.
    if (commandRunning) {
        // Ignoring the event keeps the window open.
        event->ignore();
        return;
    }
    if (FitMeasure && HasUnsavedEdits()) {
        const CloseChoice choice = AskBeforeClosing("CIR3 parameter values");
        // A cancelled or failed save returns early with the edits still unsaved, so
        // HasUnsavedEdits below decides whether the window stays.
        if (choice == CloseChoice::Save) SaveButtonClick();
        // A cancelled or failed save keeps the window, and the typing, open.
        if (choice == CloseChoice::Stay || (choice == CloseChoice::Save && HasUnsavedEdits())) {
            event->ignore();
            return;
        }
    }
    // The measure goes first, taking its generator and list with it. Parameters, which pointed
    // into that list, is nulled, and the history is released. Handlers that run later find these
    // null and return.
    FitMeasure.reset();
    Parameters = nullptr;
    HistoricalCurves.reset();
    event->accept();
}

/*
 * A window that runs the goodness-of-fit measure over one curves database and shows the results.
 * The constructor lays out the widgets, builds the measure on the database path and connects the
 * measure's progress reports to the progress bar. The chart stays hidden and both chart buttons
 * stay disabled until Calculate has run. Calculate runs the measure once, writes the two averages,
 * hides the progress bar and, if any month was measured, enables the buttons and asks the chart
 * panel for the fit-error chart. Closing is refused while Calculate runs; a close that goes
 * through frees the measure, and each button handler then does nothing.
 */
#include "ui/FormMeasureFit.h"

#include "data/UiSeams.h"
#include "models/dmr/DMRFitMeasure.h"
#include "ui/panels/FitMeasureChartPanel.h"
#include "ui/services/BusyScope.h"
#include "ui/services/HandlerGuard.h"
#include "ui/widgets/CellNumber.h"
#include "ui/widgets/NewWidgets.h"
#include "ui/widgets/WidgetAdapters.h"
#include "ui/widgets/WindowFrame.h"

#include <QChartView>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>


// Each constructor sets this pointer, and only the destructor of the window it still names clears
// it, so it follows the newest window.
TMeasureFitForm* MeasureFitForm = nullptr;

namespace {

// An average as the labels show it; a history without months has none.
QString AverageText(bool measured, double value) { return measured ? CellText4(value) : QString("n/a"); }

} // namespace

TMeasureFitForm::TMeasureFitForm(QWidget* owner, const QString& path)
    : QWidget(owner, Qt::Window | kTitleAndCloseBox)
{
    setObjectName("MeasureFitForm");
    setWindowTitle("Goodness of fit measures");

    PathNameLabel = NewLabel(this, "PathNameLabel", "Using " + path);
    PathNameLabel->setWordWrap(true);
    CalculationLabel = NewLabel(this, "CalculationLabel", "");
    QFont alarm = CalculationLabel->font();
    alarm.setBold(true);
    alarm.setItalic(true);
    CalculationLabel->setFont(alarm);
    CalculationLabel->setStyleSheet("color: red");
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    Label2 = NewLabel(this, "Label2", "Avg. curve shape fitting error:");
    YieldCurveFitLabel = NewLabel(this, "YieldCurveFitLabel", "Not yet calculated");
    Label3 = NewLabel(this, "Label3", "Avg. historical noise vs signal:");
    NoiseValueLabel = NewLabel(this, "NoiseValueLabel", "Not yet calculated");
    ChartFitErrorButton = NewButton(this, "ChartFitErrorButton", "Chart Historical Curve Fit Error by month");
    ChartNoiseButton = NewButton(this, "ChartNoiseButton", "Chart Historical Noise given model signal by month");
    FitChart = std::make_unique<TFitMeasureChartPanel>(this, TFitMeasureChartPanel::Style::RoundTicks);
    // These are the panel's own pointers, so the layout and hide calls below act on the panel's
    // chart view.
    Chart1 = FitChart->Chart1;
    Series1 = FitChart->Series1;
    Series2 = FitChart->Series2;

    auto* averages = new QGridLayout;
    averages->addWidget(Label2, 0, 0);
    averages->addWidget(YieldCurveFitLabel, 0, 1);
    averages->addWidget(Label3, 1, 0);
    averages->addWidget(NoiseValueLabel, 1, 1);
    averages->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ChartFitErrorButton);
    buttons->addWidget(ChartNoiseButton);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PathNameLabel);
    layout->addWidget(CalculationLabel);
    layout->addWidget(ProgressBar1);
    layout->addLayout(averages);
    layout->addLayout(buttons);
    layout->addWidget(Chart1, 1);
    // Keeps the texts together at the top while the chart is hidden.
    layout->addStretch(0);
    setFixedSize(612, 416);

    DatabasePath = path.toStdString();
    FitMeasure = std::make_unique<DMRFitMeasureClass>(DatabasePath);
    progress = std::make_unique<QProgressBarAdapter>(ProgressBar1);
    // The measure reports through this adapter, which the form owns in progress; the measure holds
    // only the raw pointer.
    FitMeasure->progressBar = progress.get();
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    CalculationLabel->hide();
    // Until Calculate has produced records there is nothing to chart, so the chart is hidden and
    // both buttons are disabled.
    Chart1->hide();
    ChartFitErrorButton->setEnabled(false);
    ChartNoiseButton->setEnabled(false);

    ConnectHandler(ChartFitErrorButton, &QPushButton::clicked, this, &TMeasureFitForm::ChartFitErrorButtonClick);
    ConnectHandler(ChartNoiseButton, &QPushButton::clicked, this, &TMeasureFitForm::ChartNoiseButtonClick);
    MeasureFitForm = this;
}

TMeasureFitForm::~TMeasureFitForm()
{
    // A newer window may already have replaced this one in the global; it is left alone then.
    if (MeasureFitForm == this) MeasureFitForm = nullptr;
}

void TMeasureFitForm::Calculate()
{
    // The pumped messages below can deliver a second call while one is running, and after a close
    // FitMeasure is null.
    if (calculationRunning || !FitMeasure) return;
    // The scope marks the calculation as running, which closeEvent checks.
    BusyScope scope(calculationRunning);
    CalculationLabel->setText("Calculating historical curve shape fit and movement noise...");
    CalculationLabel->show();
    // Lets the label paint before MeasureFit blocks the event loop.
    ProcessPendingMessages();
    const bool measured = FitMeasure->MeasureFit();
    YieldCurveFitLabel->setText(AverageText(measured, FitMeasure->avgFitError));
    ProcessPendingMessages();
    NoiseValueLabel->setText(AverageText(measured, FitMeasure->avgNoise));
    ProcessPendingMessages();
    CalculationLabel->hide();
    ProgressBar1->hide();
    // Nothing measured (an empty history): no chart to show, so the buttons stay off, as in the CIR3 window.
    if (!measured) return;
    ChartFitErrorButton->setEnabled(true);
    ChartNoiseButton->setEnabled(true);
    // The fit-error chart is the one shown first.
    ChartFitErrorButtonClick();
    ProcessPendingMessages();
}

void TMeasureFitForm::ChartFitErrorButtonClick()
{
    // FitMeasure is null once the window has accepted a close.
    if (FitMeasure) FitChart->ShowFitError(FitMeasure->records);
}

void TMeasureFitForm::ChartNoiseButtonClick()
{
    if (FitMeasure) FitChart->ShowNoise(FitMeasure->records);
}

void TMeasureFitForm::closeEvent(QCloseEvent* event)
{
    if (calculationRunning) {
        event->ignore();
        return;
    }
    // Freeing the measure here releases the database as soon as the window closes, not when the
    // widget is destroyed.
    FitMeasure.reset();
    event->accept();
}

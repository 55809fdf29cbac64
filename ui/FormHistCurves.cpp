/*
 * Fits the model's three state variables to one month of historical curves and compares the fitted
 * bond curve with the actual one. Changing the month runs OnChangeDate, which looks up the month's
 * curve and fits the state to its ten spot rates. It then fills the grid and the chart with both
 * curves' par yields and shows the state and the fit error. A month with no curve goes instead to
 * ShowNoCurve, which blanks everything. closeEvent frees the fitter and the history, after which
 * OnChangeDate returns at once.
 */
#include "ui/FormHistCurves.h"

#include "data/HistoricalCurves.h"
#include "data/ScenarioSet.h"
#include "data/YieldCurve.h"
#include "models/FitRecord.h"
#include "models/StateVariableFitter.h"
#include "ui/services/HandlerGuard.h"
#include "ui/widgets/CellNumber.h"
#include "ui/widgets/Charts.h"
#include "ui/widgets/MonthSpinEdit.h"
#include "ui/widgets/NewWidgets.h"
#include "ui/widgets/StringGrid.h"
#include "ui/widgets/WindowFrame.h"

#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>
#include <vector>

// Set to the window at the end of its constructor and cleared by the destructor only while it
// still points there.
THistoricalCurvesForm* HistoricalCurvesForm = nullptr;

namespace {

std::vector<QPointF> BondCurvePoints(const YieldCurveClass& curve)
{
    std::vector<QPointF> points;
    // Ten points: the maturity in years against the par yield, not the spot rate the fit uses.
    for (int i = 0; i < 10; ++i) points.emplace_back(MaturityYears[i], curve.GetParYield(i));
    return points;
}

} // namespace

THistoricalCurvesForm::THistoricalCurvesForm(QWidget* owner, const std::string& path)
    : QWidget(owner, Qt::Window | kTitleAndCloseBox)
{
    Grid = std::make_unique<StateVariableFitterClass>();
    // Only the curves are used; the file's parameters go at once.
    Grid->ReadFile(path);
    // The error is thrown before any widget is made, carrying the fitter's own message with the
    // path.
    if (!Grid->IsComplete()) throw std::runtime_error(Grid->IncompleteMessage(path));
    HistoricalCurves = std::make_unique<HistoricalCurvesClass>();

    setObjectName("HistoricalCurvesForm");
    setWindowTitle("Fit historical bond curves");

    Label2 = NewLabel(this, "Label2", "Using curves from:");
    ParmsNameLabel = NewLabel(this, "ParmsNameLabel", QString::fromStdString(path));
    QFont bold = ParmsNameLabel->font();
    bold.setBold(true);
    ParmsNameLabel->setFont(bold);
    ParmsNameLabel->setWordWrap(true);
    Label1 = NewLabel(this, "Label1", "Date (YYYYMM)");
    SpinEdit1 = NewMonthSpinEdit(this, "SpinEdit1");

    // Three columns and eleven rows: column 0 holds labels, 1 the actual curve, 2 the fitted one.
    // Row 0 is the header and rows 1 to 10 are the maturities.
    CurveValuesGrid = new TStringGrid(3, 11, this, "CurveValuesGrid");
    CurveValuesGrid->SetEditable(false);

    Chart1 = NewChart(this, "Chart1", "Yield curves - Actual and Fitted bond curve");
    QChart* chart = Chart1->chart();
    ShowLegendBelow(chart);
    // The axes are fixed, so curves outside 0 to 30 years or -0.02 to 0.17 are cut off rather than
    // rescaled.
    SetRoundTicks(SetXAxis(chart, 0.0, 30.0, "Term (years)"));
    SetRoundTicks(SetYAxis(chart, -0.02, 0.17, "Bond rate"));
    Series1 = AddLineSeries(chart, "Actual");
    Series1->setObjectName("Series1");
    // The month's actual curve is history: drawn in history's colour, as in every chart.
    Series1->setColor(HistoryColour());
    Series2 = AddLineSeries(chart, "Fitted");
    Series2->setColor(ModelColour());
    Series2->setObjectName("Series2");
    // A place for a second model's curve, not shown.
    Series3 = AddLineSeries(chart, "CIR3");
    Series3->setObjectName("Series3");
    Series3->hide();

    Label3 = NewLabel(this, "Label3", "Fitted state variables:");
    Label4 = NewLabel(this, "Label4", "Short rate");
    ShortRateLabel = NewLabel(this, "ShortRateLabel", "");
    Label5 = NewLabel(this, "Label5", "Current mean");
    CurrentMeanLabel = NewLabel(this, "CurrentMeanLabel", "");
    Label6 = NewLabel(this, "Label6", "Vol mult");
    VolMultLabel = NewLabel(this, "VolMultLabel", "");
    Label7 = NewLabel(this, "Label7", "Fit error:");
    FitErrorLabel = NewLabel(this, "FitErrorLabel", "Not calculated");

    auto* source = new QHBoxLayout;
    source->addWidget(Label2);
    source->addWidget(ParmsNameLabel, 1);
    auto* date = new QHBoxLayout;
    date->addWidget(Label1);
    date->addWidget(SpinEdit1);
    date->addStretch(1);
    auto* state = new QGridLayout;
    state->addWidget(Label3, 0, 0, 1, 2);
    state->addWidget(Label4, 1, 0);
    state->addWidget(ShortRateLabel, 1, 1);
    state->addWidget(Label5, 2, 0);
    state->addWidget(CurrentMeanLabel, 2, 1);
    state->addWidget(Label6, 3, 0);
    state->addWidget(VolMultLabel, 3, 1);
    state->addWidget(Label7, 5, 0);
    state->addWidget(FitErrorLabel, 5, 1);
    state->setRowMinimumHeight(4, 12);
    state->setRowStretch(6, 1);
    state->setColumnMinimumWidth(1, 100);
    auto* upper = new QHBoxLayout;
    upper->addWidget(CurveValuesGrid, 0, Qt::AlignTop);
    upper->addSpacing(24);
    upper->addLayout(state);
    upper->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(source);
    layout->addLayout(date);
    layout->addLayout(upper);
    layout->addWidget(Chart1, 1);
    setFixedSize(588, 622);

    CurveValuesGrid->SetCells(1, 0, "Actual");
    CurveValuesGrid->SetCells(2, 0, "Fitted");
    // Headers are written once; later fills touch only columns 1 and 2 of rows 1 to 10.
    for (int i = 0; i < 10; ++i) CurveValuesGrid->SetCells(0, i + 1, QString::fromStdString(ScenarioSetClass::maturityLabels[i]));

    if (HistoricalCurves->Empty()) {
        // No month to choose and no curve to fit.
        SpinEdit1->setRange(0, 0);
        SpinEdit1->setEnabled(false);
    } else {
        // The months come first, so the value is never clamped to an old range. Setting a value the edit
        // already holds signals nothing, so the first fit is run here rather than by the signal.
        SpinEdit1->OfferHistoryMonths(*HistoricalCurves);
        SpinEdit1->setValue(HistoricalCurves->LastDate());
    }
    // The handler is connected after the value is set, so the setValue above never reaches it.
    ConnectHandler(SpinEdit1, &QSpinBox::valueChanged, this, &THistoricalCurvesForm::OnChangeDate);
    connect(SpinEdit1, &TMonthSpinEdit::monthRefused, this, [this](const QString& typed) {
        RunGuarded([&] { TellRefusedMonth(*SpinEdit1, typed, "a month of the historical curves", "the fit shown"); });
    });
    // With an empty history no fit runs, and the fit error keeps "Not calculated".
    if (!HistoricalCurves->Empty()) OnChangeDate();
    HistoricalCurvesForm = this;
}

THistoricalCurvesForm::~THistoricalCurvesForm()
{
    if (HistoricalCurvesForm == this) HistoricalCurvesForm = nullptr;
}

void THistoricalCurvesForm::OnChangeDate()
{
    // After close the fitter is gone, so a late month change draws nothing.
    if (!Grid || !HistoricalCurves || HistoricalCurves->Empty()) return;
    // Until the month edit reports Ready, the previous month's fit stays on show.
    if (StepMonthPart(*SpinEdit1) != MonthChange::Ready) return;
    const int month = SpinEdit1->value();
    // A month part of 14 to 99, or a gap in the history: there is no curve to fit.
    YieldCurveClass* actual = HistoricalCurves->GetCurve(month);
    if (!actual) {
        ShowNoCurve(month);
        return;
    }
    double target[10];
    // The fit takes spot rates for the ten maturities, in maturity order.
    for (int i = 0; i < 10; ++i) target[i] = actual->GetSpotRate(i);
    std::array<double, 3> state = Grid->FitState(target);
    std::unique_ptr<YieldCurveClass> fitted = Grid->CurveAt(state.data());
    FitErrorLabel->setText(CellText4(HistoricalFitError(*fitted, *actual)));
    FillCurveGrid(*actual, *fitted);
    FillCurveChart(*actual, *fitted);
    ShortRateLabel->setText(CellText4(state[0]));
    CurrentMeanLabel->setText(CellText4(state[1]));
    // The third state value is shown through exp(s - 1): 1 shows as 1, and 0 shows as about
    // 0.3679.
    VolMultLabel->setText(CellText4(std::exp(state[2] - 1.0)));
}

void THistoricalCurvesForm::FillCurveGrid(const YieldCurveClass& actual, const YieldCurveClass& fitted)
{
    for (int i = 0; i < 10; ++i) {
        // Maturity i goes to row i + 1, below the header row.
        CurveValuesGrid->SetCells(1, i + 1, CellText4(actual.GetParYield(i)));
        CurveValuesGrid->SetCells(2, i + 1, CellText4(fitted.GetParYield(i)));
    }
}

void THistoricalCurvesForm::FillCurveChart(const YieldCurveClass& actual, const YieldCurveClass& fitted)
{
    ReplacePoints(Series1, BondCurvePoints(actual));
    ReplacePoints(Series2, BondCurvePoints(fitted));
}

void THistoricalCurvesForm::ShowNoCurve(int month)
{
    for (int row = 1; row <= 10; ++row) {
        CurveValuesGrid->SetCells(1, row, QString());
        CurveValuesGrid->SetCells(2, row, QString());
    }
    ReplacePoints(Series1, {});
    ReplacePoints(Series2, {});
    for (QLabel* label : {ShortRateLabel, CurrentMeanLabel, VolMultLabel}) label->clear();
    // The month typed stays visible in the message, for example "No curve for 201313".
    FitErrorLabel->setText(QString("No curve for %1").arg(month));
}

void THistoricalCurvesForm::closeEvent(QCloseEvent* event)
{
    // Freeing both here is what makes OnChangeDate refuse further work once the window is closed.
    Grid.reset();
    HistoricalCurves.reset();
    event->accept();
}

/*
 * Shows the bond-rate curve that one DMR short-rate generator, loaded from a parameter file, gives
 * for a state the user types in. The constructor builds the generator and the widgets, then fills
 * the state grid with starting values. The Update button reads the three state cells and runs
 * BondCurves on the generator; the par yields and their differences go into the result grid and
 * the two chart series. The updateRunning flag ties an update to closeEvent: while it is set, a
 * second click returns at once and the window refuses to close, because closing frees the
 * generator.
 */
#include "ui/FormCurveFromStateVars.h"

#include "data/ScenarioSet.h"
#include "data/UiSeams.h"
#include "data/YieldCurve.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "ui/services/BusyScope.h"
#include "ui/services/HandlerGuard.h"
#include "ui/widgets/CellNumber.h"
#include "ui/widgets/Charts.h"
#include "ui/widgets/NewWidgets.h"
#include "ui/widgets/StringGrid.h"
#include "ui/widgets/WindowFrame.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

// Each constructor sets this, so it points at the newest window; the destructor clears it only
// while it still points at the window being destroyed.
TCurveFromStateVarsForm* CurveFromStateVarsForm = nullptr;

namespace {

// Rows of StateVarsGrid; row 0 holds the headings, and column 1 holds the values.
enum StateRow { kShortRateRow = 1, kCurrentMeanRow = 2, kVolMultRow = 3 };

// The row's heading from column 0, as the user sees it in messages.
std::string RowLabel(const TStringGrid& grid, int row) { return grid.Cells(0, row).toStdString(); }
// What was typed in row, in quotes.
std::string Typed(const TStringGrid& grid, int row) { return "\"" + grid.Cells(1, row).toStdString() + "\""; }
// Opening of every message about a bad cell, e.g. The value typed for Short rate ("abc").
std::string TypedFor(const TStringGrid& grid, int row)
{
    return "The value typed for " + RowLabel(grid, row) + " (" + Typed(grid, row) + ")";
}

// The ten bond rates of both curves are numbers (and so the premiums, their differences).
bool AllFinite(const std::array<double, 10>& a, const std::array<double, 10>& c)
{
    for (int i = 0; i < 10; ++i)
        if (!std::isfinite(a[i]) || !std::isfinite(c[i])) return false;
    return true;
}

} // namespace

TCurveFromStateVarsForm::TCurveFromStateVarsForm(QWidget* owner, const std::string& path)
    : QWidget(owner, Qt::Window | kTitleAndCloseBox)
{
    // The parameters are read before any widget exists, so a file the reader rejects ends
    // construction before any part of the window is built.
    Generator = std::make_unique<DMR_ShortRate_IntGenerator>();
    Generator->ReadParameters(path);

    setObjectName("CurveFromStateVarsForm");
    setWindowTitle("Curve from state variables");

    Label1 = NewLabel(this, "Label1", "Using parameters from:");
    ParameterFileLabel = NewLabel(this, "ParameterFileLabel", QString::fromStdString(path));
    QFont bold = ParameterFileLabel->font();
    bold.setBold(true);
    ParameterFileLabel->setFont(bold);
    ParameterFileLabel->setWordWrap(true);

    // Two columns (heading, value) by four rows: one heading row and the three state rows.
    StateVarsGrid = new TStringGrid(2, 4, this, "StateVarsGrid");
    StateVarsGrid->SetColWidth(0, 150);
    UpdateButton = new QPushButton("Update curve", this);
    UpdateButton->setObjectName("UpdateButton");
    CalculatingLabel = NewLabel(this, "CalculatingLabel", "Calculating...");
    QFont alarm = CalculatingLabel->font();
    alarm.setBold(true);
    alarm.setItalic(true);
    CalculatingLabel->setFont(alarm);
    CalculatingLabel->setStyleSheet("color: red");
    // Its place stays while it is hidden, so the result grid does not jump during an update.
    QSizePolicy keepPlace = CalculatingLabel->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    CalculatingLabel->setSizePolicy(keepPlace);
    CalculatingLabel->hide();

    // Rows 1 to 10 hold one maturity each, labelled from maturityLabels; columns 1 and 2 take the
    // bond rate and the term premium.
    CurveValuesGrid = new TStringGrid(3, 11, this, "CurveValuesGrid");
    CurveValuesGrid->SetEditable(false);
    CurveValuesGrid->SetColWidth(2, 67);

    Chart1 = NewChart(this, "Chart1", "Bond rate curve based on state variables");
    QChart* chart = Chart1->chart();
    ShowLegendBelow(chart);
    SetRoundTicks(SetXAxis(chart, 0.0, 30.0, "Term (years)"));
    SetRoundTicks(SetYAxis(chart, -0.02, 0.2, "Bond rate"));
    Series1 = AddLineSeries(chart, "Bond curve");
    Series1->setObjectName("Series1");
    Series2 = AddLineSeries(chart, "Excl term premiums");
    Series2->setObjectName("Series2");

    auto* source = new QHBoxLayout;
    source->addWidget(Label1);
    source->addWidget(ParameterFileLabel, 1);
    auto* inputs = new QVBoxLayout;
    inputs->addWidget(StateVarsGrid);
    inputs->addWidget(UpdateButton, 0, Qt::AlignLeft);
    inputs->addWidget(CalculatingLabel);
    inputs->addSpacing(8);
    inputs->addWidget(CurveValuesGrid);
    inputs->addStretch(1);
    auto* lower = new QHBoxLayout;
    lower->addLayout(inputs);
    lower->addWidget(Chart1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(source);
    layout->addLayout(lower, 1);
    setFixedSize(658, 521);

    StateVarsGrid->SetCells(0, 0, "State var");
    StateVarsGrid->SetCells(1, 0, "Value");
    StateVarsGrid->SetCells(0, kShortRateRow, "Short rate");
    StateVarsGrid->SetCells(0, kCurrentMeanRow, "Current mean");
    StateVarsGrid->SetCells(0, kVolMultRow, "Current vol mult");
    CurveValuesGrid->SetCells(1, 0, "Bond rate");
    CurveValuesGrid->SetCells(2, 0, "Term prem");
    for (int i = 0; i < 10; ++i) CurveValuesGrid->SetCells(0, i + 1, QString::fromStdString(ScenarioSetClass::maturityLabels[i]));

    // Short rate and current mean both start at the generator's ultMeanRevPoint. The multiple
    // starts at 1.0, which the update turns into the state log(1.0) + 1.0 = 1.0.
    const QString ultimate = CellText4(Generator->ultMeanRevPoint);
    StateVarsGrid->SetCells(1, kShortRateRow, ultimate);
    StateVarsGrid->SetCells(1, kCurrentMeanRow, ultimate);
    StateVarsGrid->SetCells(1, kVolMultRow, "1.0");

    ConnectHandler(UpdateButton, &QPushButton::clicked, this, &TCurveFromStateVarsForm::OnClickUpdateButton);
    CurveFromStateVarsForm = this;
}

TCurveFromStateVarsForm::~TCurveFromStateVarsForm()
{
    if (CurveFromStateVarsForm == this) CurveFromStateVarsForm = nullptr;
}

void TCurveFromStateVarsForm::OnClickUpdateButton()
{
    // Does nothing for a click during a running update, or for a click after closeEvent has freed
    // the generator.
    if (updateRunning || !Generator) return;
    // Each row is read only if the row before it gave a number. A bad entry therefore shows one
    // message box, for the first bad row, and stops the update.
    const std::optional<double> r = ReadState(kShortRateRow);
    const std::optional<double> m = r ? ReadState(kCurrentMeanRow) : std::nullopt;
    const std::optional<double> vm = m ? ReadState(kVolMultRow) : std::nullopt;
    if (!vm) return;
    // The model's state is the multiple's logarithm, which only a positive multiple has.
    if (*vm <= 0.0) {
        ShowMessageBox(TypedFor(*StateVarsGrid, kVolMultRow) +
                           " cannot be used: a volatility multiple must be above 0.\nThe curve was not updated.",
                       "Information", MessageIcon::Information);
        return;
    }
    std::array<double, 10> withoutPremiums{};
    std::array<double, 10> withPremiums{};
    {
        // updateRunning and the button are handed to BusyScope for the length of this block; the
        // lambda given to it hides the label again.
        BusyScope scope(updateRunning, {UpdateButton}, BusyCursor::Wait, [this] { CalculatingLabel->hide(); });
        CalculatingLabel->show();
        // Lets the label paint before the long Monte Carlo run blocks the event loop.
        ProcessPendingMessages();
        // The volatility state is the multiple's logarithm plus 1: a multiple of 1.0 gives 1.0,
        // and a multiple of e gives 2.0.
        BondCurves(*r, *m, std::log(*vm) + 1.0, withoutPremiums, withPremiums);
    }
    // Every finite state is used as typed; a few (a mean or a multiple of astronomical size) drive the
    // simulated rates beyond what a double holds, and their curve is no curve.
    if (!AllFinite(withoutPremiums, withPremiums)) {
        // Every row is listed with its text, e.g. Short rate "0.03", Current mean "1e300", Current
        // vol mult "1.0", because the failure cannot be traced to one cell.
        std::string state;
        for (int row : {kShortRateRow, kCurrentMeanRow, kVolMultRow})
            state += (state.empty() ? "" : ", ") + RowLabel(*StateVarsGrid, row) + " " + Typed(*StateVarsGrid, row);
        ShowMessageBox("The model gives no finite curve for the state typed (" + state +
                           "): its simulated rates grow beyond any number.\nThe curve was not updated.",
                       "Information", MessageIcon::Information);
        return;
    }

    std::vector<QPointF> bond;
    std::vector<QPointF> excluded;
    // Column 1 shows the curve with premiums, and column 2 the gap between the two curves. Each
    // chart point's x is the maturity in years.
    for (int i = 0; i < 10; ++i) {
        const double c = withPremiums[i];
        const double a = withoutPremiums[i];
        CurveValuesGrid->SetCells(1, i + 1, CellText4(c));
        CurveValuesGrid->SetCells(2, i + 1, CellText4(c - a));
        bond.emplace_back(MaturityYears[i], c);
        excluded.emplace_back(MaturityYears[i], a);
    }
    ReplacePoints(Series1, bond);
    ReplacePoints(Series2, excluded);
}

void TCurveFromStateVarsForm::BondCurves(double r, double m, double v, std::array<double, 10>& withoutPremiums,
                                         std::array<double, 10>& withPremiums)
{
    DMR_ShortRate_IntGenerator& g = *Generator;
    // The one-year shock of the short rate at the model's mean volatility, and its correlated part in the
    // mean-reversion point; the volatility state itself is not shocked.
    const double r1 = r + g.VolAt(r) * g.sqrt12 * std::exp(g.meanOfVolMultiple - 1.0);
    const double m1 = m + g.sqrt12 * g.MrpVolAt(m) * g.correlationOfShocks;
    // Both curves in one pass over the draws: each is the curve of its state alone.
    const std::vector<std::array<double, 10>> curves = g.MonteCarloCurves({{r, m, v}, {r1, m1, v}});
    // Index 0 is the typed state and index 1 the shocked one, in the order the two states were
    // passed.
    const std::array<double, 10>& spotA = curves[0];
    const std::array<double, 10>& spotB = curves[1];

    // The fall of each zero-coupon bond's price from the state to the shocked state, priced by the market.
    double premium[10];
    for (int i = 0; i < 10; ++i) {
        const double t = MaturityYears[i];
        // Example: t = 10 with spotA 0.04 and spotB 0.045 gives prices 0.6756 and 0.6439, a fall
        // of 0.0317, which is then scaled by marketPriceOfRisk. A shock that lowers the spot rates
        // makes the fall negative.
        premium[i] = (std::pow(1.0 + spotA[i], -t) - std::pow(1.0 + spotB[i], -t)) * g.marketPriceOfRisk;
    }
    YieldCurveClass a;
    a.SetSpotRates(spotA.data());
    // c also starts from the unshocked spot rates; the shocked curve is used only to derive the
    // premiums, which ShiftSpotRates then applies.
    YieldCurveClass c;
    c.SetSpotRates(spotA.data());
    c.ShiftSpotRates(premium);
    for (int i = 0; i < 10; ++i) {
        // Both results are par yields at the same maturities, so their difference is exactly what
        // the grid shows as the term premium.
        withoutPremiums[i] = a.GetParYield(i);
        withPremiums[i] = c.GetParYield(i);
    }
}

std::optional<double> TCurveFromStateVarsForm::ReadState(int row) const
{
    // The user is told about an empty result here; callers only need to stop.
    const std::optional<double> typed = CellNumber(StateVarsGrid->Cells(1, row));
    if (!typed)
        ShowMessageBox(TypedFor(*StateVarsGrid, row) + " is not a number.\nThe curve was not updated.",
                       "Information", MessageIcon::Information);
    return typed;
}

void TCurveFromStateVarsForm::closeEvent(QCloseEvent* event)
{
    // The update still uses the generator: the window stays until it returns.
    if (updateRunning) {
        event->ignore();
        return;
    }
    // The generator is freed at close, so a closed window that still exists holds no model, and
    // the !Generator check makes later clicks do nothing.
    Generator.reset();
    event->accept();
}

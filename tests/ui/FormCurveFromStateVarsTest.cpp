/*
 * Drives the curve-from-state-variables window through its update button and checks the grid of
 * par yields and term premiums, and the two chart series, against model curves computed here.
 * CurveWindow writes a parameter set into a control panel's folder, opens the form on that set and
 * caps the generator's path count. Each test then types a state into the state grid, calls
 * OnClickUpdateButton and reads CurveValuesGrid, Series1 and Series2. Other tests cover input
 * refused through message boxes, the lock that refuses a second click and every close while an
 * update runs, the menu command that opens the window, and serving the event loop between blocks
 * of paths.
 */
#include "UiTestSupport.h"
#include "data/ParameterList.h"
#include "data/UiSeams.h"
#include "data/YieldCurve.h"
#include "models/dmr/DMRStateCurves.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "ui/widgets/CellNumber.h"
#include "ui/widgets/Charts.h"
#include "ui/FormCurveFromStateVars.h"
#include "ui/FormMain.h"
#include "ui/services/LongCommand.h"
#include "ui/widgets/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPushButton>
#include <QTimer>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

// Few paths keep an update quick; every rule of the update is the same for any number of paths.
constexpr int kPaths = 300;

// The default parameter set saved as name in folder, with the given rate parameters changed.
std::string WriteParameterSet(const std::string& folder, const std::string& name,
                              const std::map<std::string, double>& changes = {})
{
    DMR_ShortRate_IntGenerator generator;
    generator.ReadParameters(FixturePath("dmr_default.param"));
    // The changes are applied after the default fixture is read, so each named parameter overrides
    // only its own value and every other value keeps the fixture's.
    for (const auto& [parameter, value] : changes) generator.parameters->SetValue(parameter, value);
    const std::string path = folder + "/" + name;
    // EXPECT rather than ASSERT, so a failed save still returns the path and the test fails later
    // at the point where it uses the set.
    EXPECT_TRUE(generator.SaveParameters(path));
    return path;
}

// With these volatility parameters at zero, a simulated path stays at its starting state, which
// the flat-curve test below relies on.
const std::map<std::string, double> kNoVolatility = {
    {"MRP vol at 2%", 0.0}, {"MRP vol at 6%", 0.0}, {"MRP vol at 14%", 0.0}, {"Vol at 2%", 0.0},
    {"Vol at 6%", 0.0},     {"Vol at 14%", 0.0},    {"Vol of vol multiple", 0.0}};

// The panel is declared before the form, so the form, which is parented to the panel, is destroyed
// first because members are destroyed in reverse order.
struct CurveWindow {
    ControlPanelInFolder panel;
    std::unique_ptr<TCurveFromStateVarsForm> form;
    explicit CurveWindow(const std::map<std::string, double>& changes = {})
    {
        form = std::make_unique<TCurveFromStateVarsForm>(&panel.Panel(),
                                                          WriteParameterSet(panel.Folder(), "set.param", changes));
        // Set before any update, because each update reads the path count from the form's own
        // Generator.
        form->Generator->databaseSettings.paths = kPaths;
    }
    // Column 1, rows 1 to 3, hold the short rate, the current mean and the volatility multiple,
    // matching the labels in column 0.
    void Type(const QString& r, const QString& m, const QString& vm)
    {
        form->StateVarsGrid->SetCells(1, 1, r);
        form->StateVarsGrid->SetCells(1, 2, m);
        form->StateVarsGrid->SetCells(1, 3, vm);
    }
    QString Cell(int col, int row) const { return form->CurveValuesGrid->Cells(col, row); }
    // Rows 1 to 10 are the ten maturities from 3mo to 30yr; row 0 is the header.
    std::vector<QString> Column(int col) const
    {
        std::vector<QString> cells;
        for (int row = 1; row <= 10; ++row) cells.push_back(Cell(col, row));
        return cells;
    }
};

// Copied into a std::vector so that EXPECT_EQ compares two series point by point.
std::vector<QPointF> PointsOf(const QLineSeries* series)
{
    const QList<QPointF> points = series->points();
    return std::vector<QPointF>(points.begin(), points.end());
}

} // namespace

TEST(CurveFromStateWindow, OpensOnTheUltimateMeanWithEmptyResults)
{
    CurveWindow w;
    TCurveFromStateVarsForm& f = *w.form;
    EXPECT_EQ(f.windowTitle(), "Curve from state variables");
    EXPECT_EQ(f.size(), QSize(658, 521));
    EXPECT_EQ(f.Label1->text(), "Using parameters from:");
    EXPECT_EQ(f.ParameterFileLabel->text().toStdString(), w.panel.File("set.param"));
    EXPECT_TRUE(f.ParameterFileLabel->font().bold());
    EXPECT_EQ(f.UpdateButton->text(), "Update curve");
    EXPECT_EQ(f.CalculatingLabel->text(), "Calculating...");
    EXPECT_TRUE(f.CalculatingLabel->isHidden());
    EXPECT_TRUE(f.CalculatingLabel->font().bold() && f.CalculatingLabel->font().italic());

    // Row 0 holds the headers; rows 1 to 3 show the state the window starts from before anything
    // is typed.
    const char* const stateCells[4][2] = {{"State var", "Value"},
                                          {"Short rate", "0.0475"},
                                          {"Current mean", "0.0475"},
                                          {"Current vol mult", "1.0"}};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 2; ++col) EXPECT_EQ(f.StateVarsGrid->Cells(col, row), stateCells[row][col]);
    EXPECT_TRUE(f.StateVarsGrid->Editable());
    EXPECT_GE(f.StateVarsGrid->columnWidth(0), 150);

    EXPECT_FALSE(f.CurveValuesGrid->Editable());
    EXPECT_EQ(f.CurveValuesGrid->Cells(1, 0), "Bond rate");
    EXPECT_EQ(f.CurveValuesGrid->Cells(2, 0), "Term prem");
    const char* const maturities[10] = {"3mo", "6mo", "1yr", "2yr", "3yr", "5yr", "7yr", "10yr", "20yr", "30yr"};
    for (int row = 1; row <= 10; ++row) {
        EXPECT_EQ(f.CurveValuesGrid->Cells(0, row), maturities[row - 1]);
        // Both result columns stay empty until the first update.
        EXPECT_TRUE(w.Cell(1, row).isEmpty() && w.Cell(2, row).isEmpty());
    }

    QChart* chart = f.Chart1->chart();
    EXPECT_EQ(chart->title(), "Bond rate curve based on state variables");
    EXPECT_TRUE(chart->legend()->isVisible());
    EXPECT_EQ(chart->legend()->alignment(), Qt::AlignBottom);
    ASSERT_NE(YAxisOf(chart), nullptr);
    // Exact equality is used because the bounds come straight from literals.
    EXPECT_EQ(YAxisOf(chart)->min(), -0.02);
    EXPECT_EQ(YAxisOf(chart)->max(), 0.2);
    EXPECT_EQ(f.Series1->name(), "Bond curve");
    EXPECT_EQ(f.Series2->name(), "Excl term premiums");
    EXPECT_EQ(f.Series1->count(), 0);
    EXPECT_EQ(f.Series2->count(), 0);
}

// Without volatility the state stays where it starts: a flat spot curve at U, whose par yields are U at
// 3 and 6 months (copied) and 2((1 + U)^0.5 - 1) from one year on; the shocked state is the state itself,
// so the term premiums are exactly zero.
TEST(CurveFromStateWindow, WithoutVolatilityTheCurveIsTheFlatCurveOfTheUltimateMean)
{
    CurveWindow w(kNoVolatility);
    w.form->OnClickUpdateButton();
    const double u = 0.0475;
    const double parOfFlat = 2.0 * (std::sqrt(1.0 + u) - 1.0);
    for (int row = 1; row <= 10; ++row) {
        SCOPED_TRACE(row);
        // Worked number: with u = 0.0475, sqrt(1.0475) is about 1.023474, so 2 × 0.023474 is
        // 0.046949, shown as 0.0469 from the 1yr row on. The 3mo and 6mo rows show u itself.
        EXPECT_EQ(w.Cell(1, row), row <= 2 ? "0.0475" : "0.0469");
        EXPECT_EQ(w.Cell(2, row), "0.0000");
    }
    const std::vector<QPointF> bond = PointsOf(w.form->Series1);
    const std::vector<QPointF> excluded = PointsOf(w.form->Series2);
    ASSERT_EQ(bond.size(), 10u);
    // With no volatility, the shocked curve equals the unshocked one, so the series with premiums
    // and the series without them must be identical.
    EXPECT_EQ(bond, excluded);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(bond[i].x(), MaturityYears[i]);
        EXPECT_NEAR(bond[i].y(), i < 2 ? u : parOfFlat, 1e-12) << "maturity " << MaturityYears[i];
    }
}

// The term premiums from the Monte Carlo curves of the state and of its one-year shock, computed here
// from the model's own curves and the rule of the premium: the shocked short rate moves by the
// volatility at the model's mean multiple, whatever multiple is typed.
TEST(CurveFromStateWindow, TermPremiumsComeFromTheShockAtTheMeanMultiple)
{
    CurveWindow w;
    w.Type("0.03", "0.05", "2.0");
    w.form->OnClickUpdateButton();

    DMR_ShortRate_IntGenerator model;
    model.ReadParameters(w.panel.File("set.param"));
    model.databaseSettings.paths = kPaths;
    // The typed multiple 2.0 reaches the model as ln 2 + 1, about 1.693; a typed 1.0 would reach
    // it as 1.0.
    const double r = 0.03, m = 0.05, v = std::log(2.0) + 1.0;
    const std::array<double, 10> a = model.MonteCarloCurve(r, m, v);
    // In the shocked state, the short rate moves by VolAt(r)·sqrt(12)·exp(0) and the mean moves by
    // sqrt(12)·MrpVolAt(m)·0.2, while the volatility state v is unchanged.
    const std::array<double, 10> b = model.MonteCarloCurve(r + model.VolAt(r) * std::sqrt(12.0) * std::exp(1.0 - 1.0),
                                                           m + std::sqrt(12.0) * model.MrpVolAt(m) * 0.2, v);
    // Each spot rate of a is shifted by a multiple of the difference between the discount factors
    // (1+a)^-T and (1+b)^-T of the two curves at maturity T.
    double shifted[10];
    for (int i = 0; i < 10; ++i)
        shifted[i] = a[i] + 0.3 * (std::pow(1.0 + a[i], -MaturityYears[i]) - std::pow(1.0 + b[i], -MaturityYears[i]));
    double parA[10], parC[10];
    // Par yields from the unshifted curve are expected in Series2; par yields from the shifted
    // curve are expected in Series1 and in the rate column.
    ParYieldsFromSpotRates(a.data(), parA);
    ParYieldsFromSpotRates(shifted, parC);

    const std::vector<QPointF> bond = PointsOf(w.form->Series1);
    const std::vector<QPointF> excluded = PointsOf(w.form->Series2);
    ASSERT_EQ(bond.size(), 10u);
    ASSERT_EQ(excluded.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // A tolerance of 1e-14 only holds if the form's simulation gives the same curve as this
        // one for the same state and path count.
        EXPECT_NEAR(bond[i].y(), parC[i], 1e-14);
        EXPECT_NEAR(excluded[i].y(), parA[i], 1e-14);
        // The grid shows each value as four-decimal text, and the premium column shows the
        // difference between the two par yields.
        EXPECT_EQ(w.Cell(1, i + 1), CellText4(parC[i]));
        EXPECT_EQ(w.Cell(2, i + 1), CellText4(parC[i] - parA[i]));
    }
    // A rise of the short rate lowers bond prices: the premiums raise the curve at every maturity.
    EXPECT_GT(bond[9].y() - excluded[9].y(), 0.0005);
}

TEST(CurveFromStateWindow, NoMarketPriceOfRiskMeansNoTermPremium)
{
    CurveWindow w({{"Market price of risk", 0.0}});
    w.form->OnClickUpdateButton();
    // With the market price of risk at zero, every premium cell shows zero to four decimals.
    for (int row = 1; row <= 10; ++row) EXPECT_EQ(w.Cell(2, row), "0.0000") << row;
    EXPECT_EQ(PointsOf(w.form->Series1), PointsOf(w.form->Series2));
    // The curve itself is no flat line: the premiums are zero because of the price, not of the curve.
    EXPECT_NE(w.Cell(1, 1), w.Cell(1, 10));
}

TEST(CurveFromStateWindow, TheSameStateGivesTheSameCurveAndAnotherStateReplacesIt)
{
    CurveWindow w;
    // The first update runs on the untouched state grid; its column, premiums and points are kept
    // for the comparison below.
    w.form->OnClickUpdateButton();
    const std::vector<QString> first = w.Column(1);
    const std::vector<QString> firstPremiums = w.Column(2);
    const std::vector<QPointF> firstPoints = PointsOf(w.form->Series1);
    w.Type("0.08", "0.06", "1.5");
    w.form->OnClickUpdateButton();
    EXPECT_NE(w.Column(1), first);
    // After a new state the series still holds 10 points, so an update replaces the points rather
    // than appending to them.
    EXPECT_EQ(w.form->Series1->count(), 10);
    w.Type("0.0475", "0.0475", "1.0");
    w.form->OnClickUpdateButton();
    // Retyping the starting state reproduces the earlier output exactly, so nothing carried over
    // from the update in between changes the result.
    EXPECT_EQ(w.Column(1), first);
    EXPECT_EQ(w.Column(2), firstPremiums);
    EXPECT_EQ(PointsOf(w.form->Series1), firstPoints);
}

// Every finite number is used as typed, a rate of 150% or below -100% and a multiple of 150 included: the
// model gives finite curves for them. Refused, naming the row and what was typed, with the last results
// kept: text that is not one number in the "C" locale, NaN and the infinities; a multiple without a
// logarithm; and a state whose simulated rates overflow, so that the model gives no finite curve.
TEST(CurveFromStateWindow, EveryFiniteStateIsUsedAsTypedAndTheOthersAreRefused)
{
    CurveWindow w;
    // This first update leaves a shown curve, so each refused case can check that this curve is
    // kept.
    w.form->OnClickUpdateButton();
    const struct {
        int row;
        const char* typed;
        const char* says;   // empty: the curve of the state is shown
    } cases[] = {
        {1, "1.5", ""},
        {2, "1.5", ""},
        {3, "150", ""},
        {1, "-1.5", ""},
        {2, "-1", ""},
        {3, "0.001", ""},
        {1, "abc", "is not a number"},
        {1, "0.05x", "is not a number"},
        {1, "4,5", "is not a number"},
        {1, "nan", "is not a number"},
        {2, "NaN", "is not a number"},
        {2, "inf", "is not a number"},
        {2, "", "is not a number"},
        {3, "-inf", "is not a number"},
        {3, "0", "cannot be used: a volatility multiple must be above 0"},
        {3, "-1", "cannot be used: a volatility multiple must be above 0"},
        {2, "1e300", "no finite curve"},
        {3, "1e300", "no finite curve"},
    };
    // Each case changes one row, and that row is restored at the end of the pass, so every case
    // starts from the default state.
    for (const auto& c : cases) {
        const QString label = w.form->StateVarsGrid->Cells(0, c.row);
        SCOPED_TRACE(label.toStdString() + " typed \"" + c.typed + "\"");
        const QString before = w.form->StateVarsGrid->Cells(1, c.row);
        const std::vector<QString> shown = w.Column(1);
        const std::vector<QPointF> points = PointsOf(w.form->Series1);
        w.form->StateVarsGrid->SetCells(1, c.row, c.typed);
        // Created inside the loop, so each case sees only the boxes its own update showed.
        ScriptedMessageBoxes boxes;
        w.form->OnClickUpdateButton();
        // Whatever the outcome, the button is enabled again and no update is left running.
        EXPECT_TRUE(w.form->UpdateButton->isEnabled());
        EXPECT_FALSE(w.form->UpdateRunning());
        if (std::string(c.says).empty()) {
            EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
            // Each accepted case changes one value of the default state, so its curve must differ
            // from the one shown before.
            EXPECT_NE(w.Column(1), shown) << "another state, another curve";
            for (int row = 1; row <= 10; ++row)
                for (int col = 1; col <= 2; ++col)
                    EXPECT_TRUE(CellNumber(w.Cell(col, row))) << w.Cell(col, row).toStdString();
            for (const QPointF& p : PointsOf(w.form->Series1)) EXPECT_TRUE(std::isfinite(p.y()));
        } else {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].caption, "Information");
            const std::string text = boxes.shown[0].text;
            const std::string named = "The value typed for " + label.toStdString() + " (\"" + c.typed + "\")";
            const auto typed = [&](int row) {
                return "\"" + w.form->StateVarsGrid->Cells(1, row).toStdString() + "\"";
            };
            const std::string state =
                "(Short rate " + typed(1) + ", Current mean " + typed(2) + ", Current vol mult " + typed(3) + ")";
            // The message is accepted if it starts by naming the row and what was typed, or if it
            // quotes the whole state; the no-finite-curve cases come from the state as a whole.
            EXPECT_TRUE(text.rfind(named, 0) == 0 || text.find(state) != std::string::npos) << text;
            EXPECT_NE(text.find(c.says), std::string::npos) << text;
            EXPECT_NE(text.find("The curve was not updated."), std::string::npos) << text;
            // A refused input leaves the shown column and the chart points untouched.
            EXPECT_EQ(w.Column(1), shown);
            EXPECT_EQ(PointsOf(w.form->Series1), points);
        }
        w.form->StateVarsGrid->SetCells(1, c.row, before);
    }
}

TEST(CurveFromStateWindow, DuringAnUpdateASecondClickAndEveryCloseAreRefused)
{
    CurveWindow w;
    // Shown, so that the visibility checks made during the update are meaningful.
    w.form->show();
    bool looked = false;
    // A zero-delay timer only fires when events are served, so this check runs in the middle of
    // the update started below.
    QTimer::singleShot(0, w.form.get(), [&] {
        looked = true;
        TCurveFromStateVarsForm& f = *w.form;
        EXPECT_TRUE(f.CalculatingLabel->isVisible());
        EXPECT_FALSE(f.UpdateButton->isEnabled());
        EXPECT_TRUE(LongCommandRunning());
        // The second click must return without running; otherwise its end would have hidden the
        // label and re-enabled the button.
        f.OnClickUpdateButton();
        // A second update would have ended by hiding the label and enabling the button again.
        EXPECT_TRUE(f.CalculatingLabel->isVisible());
        EXPECT_FALSE(f.UpdateButton->isEnabled());
        EXPECT_FALSE(f.close());
        EXPECT_TRUE(f.isVisible());
        EXPECT_NE(f.Generator, nullptr);
        // Closing the control panel is refused too while the update runs.
        EXPECT_FALSE(w.panel.Panel().close());
    });
    w.form->OnClickUpdateButton();
    // Confirms the timer actually fired, so the checks inside it were not silently skipped.
    EXPECT_TRUE(looked);
    EXPECT_FALSE(w.form->UpdateRunning());
    EXPECT_FALSE(LongCommandRunning());
    EXPECT_TRUE(w.form->CalculatingLabel->isHidden());
    EXPECT_TRUE(w.form->UpdateButton->isEnabled());
    EXPECT_EQ(w.form->Series1->count(), 10);

    // Once the update is over, closing succeeds and the form releases its Generator.
    EXPECT_TRUE(w.form->close());
    EXPECT_EQ(w.form->Generator, nullptr);
    w.form->OnClickUpdateButton();   // a closed window has nothing to compute with
}

TEST(CurveFromStateWindow, TheMenuCommandOpensTheChosenSet)
{
    ControlPanelInFolder panel;
    const std::string path = WriteParameterSet(panel.Folder(), "chosen.param");
    WriteParameterSet(panel.Folder(), "other.param");
    ScriptedDialogs dialogs;
    PickerView view;
    // The picker is answered with chosen.param out of two sets, so the label can show that the
    // chosen set, not the other one, was opened.
    dialogs.QueueModal(PickEntry("chosen.param", &view));
    ASSERT_TRUE(panel.Panel().Curvefromstatevariables1->isEnabled());
    panel.Panel().Curvefromstatevariables1->trigger();
    EXPECT_EQ(view.caption, "Available parameter sets");
    EXPECT_EQ(view.label2, "for generating yield curves");
    // The menu command leaves the opened form in the global CurveFromStateVarsForm, parented to
    // the panel.
    ASSERT_NE(CurveFromStateVarsForm, nullptr);
    EXPECT_EQ(CurveFromStateVarsForm->parent(), &panel.Panel());
    EXPECT_TRUE(CurveFromStateVarsForm->isVisible());
    EXPECT_EQ(CurveFromStateVarsForm->ParameterFileLabel->text().toStdString(), path);
}

TEST(CurveFromStateWindow, AParameterFileTheReaderRejectsOpensNoWindow)
{
    ControlPanelInFolder panel;
    // An empty parameter file is rejected by the reader: one error box names its path and no form
    // is created under the panel.
    WriteFileBytes(panel.File("broken.param"), "");
    ScriptedDialogs dialogs;
    dialogs.QueueModal(PickEntry("broken.param"));
    ScriptedMessageBoxes boxes;
    panel.Panel().Curvefromstatevariables1->trigger();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Error");
    EXPECT_NE(boxes.shown[0].text.find(panel.File("broken.param")), std::string::npos);
    EXPECT_EQ(panel.Panel().findChild<TCurveFromStateVarsForm*>(), nullptr);
}

TEST(CurveFromStateWindow, TheWindowIsServedBetweenBlocksOfPathsUnderTheWaitCursor)
{
    CurveWindow w;
    w.form->show();
    // Three blocks of paths give the pump at least one turn before the paths and one after each
    // block.
    w.form->Generator->databaseSettings.paths = 3 * DMRStateCurvesClass::kBlockPaths;
    int served = 0, waiting = 0, labelled = 0;
    {
        // Each time the pump is served, it records whether the wait cursor and the Calculating
        // label were showing at that moment.
        ReplacedMessagePump pump([&] {
            ++served;
            const QCursor* cursor = QApplication::overrideCursor();
            waiting += cursor && cursor->shape() == Qt::WaitCursor;
            labelled += w.form->CalculatingLabel->isVisible();
        });
        w.form->OnClickUpdateButton();
    }
    EXPECT_GE(served, 4) << "before the paths and after each block of them";
    // The wait cursor and the label were on every time events were served.
    EXPECT_EQ(waiting, served);
    EXPECT_EQ(labelled, served);
    // After the update, the override cursor is removed again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(w.form->Series1->count(), 10);
}

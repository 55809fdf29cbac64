/*
 * Exercises the window that fits one month of historical bond curves to a database of model
 * curves. Each test writes a small database whose node curves come from a function of the three
 * state variables, copies a history file into a control panel's folder as "historical curves.csv",
 * and opens THistoricalCurvesForm on the database. The tests then read its labels, month spinner,
 * Actual/Fitted grid and chart series. Databases of known shape, either flat at the short rate or
 * with one node holding the month's own curve, make the expected fit computable in the test.
 */
#include "UiTestSupport.h"
#include "data/HistoricalCurves.h"
#include "data/YieldCurve.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/StateVariableFitter.h"
#include "ui/widgets/CellNumber.h"
#include "ui/widgets/Charts.h"
#include "ui/FormHistCurves.h"
#include "ui/FormMain.h"
#include "ui/widgets/StringGrid.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QSpinBox>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Covers months 202310 to 202403, the spinner's range in the tests that use it.
const char* const kSixMonths = "history_2023-10_to_2024-03.csv";
// Holds observed months only, so between 198109 and 202506 it has gaps, 198801, 199309 and 200306
// among them.
const char* const kObservedOnly = "historical_curves_observed_months_only.csv";

// The fixture's bond rates as the grid shows them.
const char* const kMarch2024[10] = {"0.0546", "0.0538", "0.0503", "0.0459", "0.0440",
                                    "0.0421", "0.0420", "0.0420", "0.0445", "0.0434"};

// A small database of the given bounds, every node's spot curve from spot(state), written as name.
std::string WriteDatabase(const std::string& folder, const std::string& name,
                          const std::function<void(const double state[3], double spot[10])>& spot)
{
    // The three state variables are short rate, current mean and vol mult, in the order the node
    // test reads them back; the short rate's 0.01 step sets the 0.0005 lattice used below.
    const double min[3] = {0.0, 0.0, 0.0};
    const double max[3] = {0.1, 0.02, 2.0};
    const double step[3] = {0.01, 0.01, 1.0};
    std::unique_ptr<StateVariableFitterClass> grid = GridOfCurves(min, max, step, spot);
    DMR_ShortRate_IntGenerator generator;
    const std::string path = folder + "/" + name;
    // A failed write is reported but the test goes on with the path.
    EXPECT_TRUE(grid->WriteFile("test", path, *generator.parameters));
    return path;
}

// Every node's curve flat at its short rate, whatever the other two state variables.
void FlatAtShortRate(const double state[3], double spot[10])
{
    for (int i = 0; i < 10; ++i) spot[i] = state[0];
}

// The spot rates of a month of a history file, bootstrapped from its bond rates.
std::array<double, 10> SpotRatesOf(const std::string& historyFile, int month)
{
    HistoricalCurvesClass history;
    EXPECT_TRUE(history.Load(historyFile));
    // GetCurve gives null for a month the file lacks; zeros are then returned after the failure so
    // the caller's arithmetic still runs.
    YieldCurveClass* curve = history.GetCurve(month);
    std::array<double, 10> spot{};
    if (!curve) {
        ADD_FAILURE() << "no month " << month;
        return spot;
    }
    for (int i = 0; i < 10; ++i) spot[i] = curve->GetSpotRate(i);
    return spot;
}

// panel is declared before form, so the form is destroyed first and never outlives the parent
// widget and folder it was opened on.
struct FitWindow {
    ControlPanelInFolder panel;
    std::unique_ptr<THistoricalCurvesForm> form;
    std::string database;
    FitWindow(const char* history, const std::function<void(const double state[3], double spot[10])>& spot)
    {
        // A null history copies nothing, leaving the folder with no historical curves file.
        if (history) fs::copy_file(FixturePath(history), panel.File("historical curves.csv"));
        database = WriteDatabase(panel.Folder(), "test.curves", spot);
        form = std::make_unique<THistoricalCurvesForm>(&panel.Panel(), database);
    }
    // Column 1 holds actual and column 2 fitted bond rates; row 0 is the header and rows 1 to 10
    // run from 3mo to 30yr.
    QString Cell(int col, int row) const { return form->CurveValuesGrid->Cells(col, row); }
};

} // namespace

// On a database whose curves are flat at the short rate, the best state's short rate is the point of the
// search's lattice (a twentieth of the grid step) closest to the mean of the month's spot rates, and the
// fit error is 10,000 times the squared distance of the spot rates from it.
TEST(HistoricalFitWindow, OpensOnTheLastMonthWithItsFit)
{
    FitWindow w(kSixMonths, FlatAtShortRate);
    THistoricalCurvesForm& f = *w.form;
    EXPECT_EQ(f.windowTitle(), "Fit historical bond curves");
    EXPECT_EQ(f.size(), QSize(588, 622));
    const struct {
        QLabel* label;
        const char* text;
    } texts[] = {{f.Label2, "Using curves from:"}, {f.Label1, "Date (YYYYMM)"}, {f.Label3, "Fitted state variables:"},
                 {f.Label4, "Short rate"},         {f.Label5, "Current mean"},  {f.Label6, "Vol mult"},
                 {f.Label7, "Fit error:"}};
    for (const auto& t : texts) EXPECT_EQ(t.label->text(), t.text);
    EXPECT_EQ(f.ParmsNameLabel->text().toStdString(), w.database);
    EXPECT_TRUE(f.ParmsNameLabel->font().bold());

    EXPECT_EQ(f.SpinEdit1->minimum(), 202310);
    EXPECT_EQ(f.SpinEdit1->maximum(), 202403);
    EXPECT_EQ(f.SpinEdit1->value(), 202403);
    EXPECT_TRUE(f.SpinEdit1->isEnabled());

    EXPECT_EQ(f.CurveValuesGrid->Cells(1, 0), "Actual");
    EXPECT_EQ(f.CurveValuesGrid->Cells(2, 0), "Fitted");
    EXPECT_EQ(f.CurveValuesGrid->Cells(0, 1), "3mo");
    EXPECT_EQ(f.CurveValuesGrid->Cells(0, 10), "30yr");
    EXPECT_FALSE(f.CurveValuesGrid->Editable());

    const std::array<double, 10> target = SpotRatesOf(FixturePath(kSixMonths), 202403);
    double mean = 0.0;
    for (double s : target) mean += s / 10.0;
    // Rounds the mean to the nearest 0.0005: a mean of 0.04612 is 92.24 steps, rounded to 92, so a
    // short rate of 0.0460.
    const double best = std::round(mean / 0.0005) * 0.0005;
    double error = 0.0;
    // Each of the ten maturities adds 10,000 times its squared gap; a spot rate 0.0005 from best
    // adds 0.0025.
    for (double s : target) error += 10000.0 * (s - best) * (s - best);
    EXPECT_EQ(f.FitErrorLabel->text(), CellText4(error));
    EXPECT_EQ(f.ShortRateLabel->text(), CellText4(best));
    // The fitted curve is flat at the fitted short rate: its bond rates are those of a flat spot curve.
    for (int row = 1; row <= 10; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(w.Cell(1, row), kMarch2024[row - 1]);
        // Rows 1 and 2, the 3mo and 6mo, show the short rate itself; longer rows show the y that
        // solves (1 + y/2)^2 = 1 + best, so 0.0460 gives 0.0455.
        EXPECT_EQ(w.Cell(2, row), CellText4(row <= 2 ? best : 2.0 * (std::sqrt(1.0 + best) - 1.0)));
    }

    QChart* chart = f.Chart1->chart();
    EXPECT_EQ(chart->title(), "Yield curves - Actual and Fitted bond curve");
    EXPECT_TRUE(chart->legend()->isVisible());
    EXPECT_EQ(chart->legend()->alignment(), Qt::AlignBottom);
    EXPECT_EQ(YAxisOf(chart)->min(), -0.02);
    EXPECT_EQ(YAxisOf(chart)->max(), 0.17);
    EXPECT_EQ(f.Series1->name(), "Actual");
    EXPECT_EQ(f.Series2->name(), "Fitted");
    // The third series exists but stays hidden and empty after a fit.
    EXPECT_EQ(f.Series3->name(), "CIR3");
    EXPECT_FALSE(f.Series3->isVisible());
    EXPECT_EQ(f.Series3->count(), 0);
    ASSERT_EQ(f.Series1->count(), 10);
    ASSERT_EQ(f.Series2->count(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(f.Series1->at(i).x(), MaturityYears[i]);
        EXPECT_EQ(CellText4(f.Series1->at(i).y()), kMarch2024[i]);
        EXPECT_EQ(CellText4(f.Series2->at(i).y()), w.Cell(2, i + 1));
    }
}

TEST(HistoricalFitWindow, ANodeHoldingTheMonthsCurveFitsItExactly)
{
    const std::array<double, 10> target = SpotRatesOf(FixturePath(kSixMonths), 202403);
    // Every other node lies well above the month's curve.
    FitWindow w(kSixMonths, [&](const double state[3], double spot[10]) {
        // Only the node at short rate 0.05, current mean 0.01 and vol mult 1.0 matches the month,
        // so the labels below read those values with a zero error.
        const bool node = std::abs(state[0] - 0.05) < 1e-9 && std::abs(state[1] - 0.01) < 1e-9 &&
                          std::abs(state[2] - 1.0) < 1e-9;
        for (int i = 0; i < 10; ++i) spot[i] = node ? target[i] : state[0] + 0.05;
    });
    EXPECT_EQ(w.form->FitErrorLabel->text(), "0.0000");
    EXPECT_EQ(w.form->ShortRateLabel->text(), "0.0500");
    EXPECT_EQ(w.form->CurrentMeanLabel->text(), "0.0100");
    EXPECT_EQ(w.form->VolMultLabel->text(), "1.0000");
    double par[10];
    // The fitted column shows par yields, so the expected cells are the par yields of the same
    // spot rates the matching node holds.
    ParYieldsFromSpotRates(target.data(), par);
    for (int row = 1; row <= 10; ++row) EXPECT_EQ(w.Cell(2, row), CellText4(par[row - 1])) << row;
}

TEST(HistoricalFitWindow, StepsAcrossTheTurnOfTheYear)
{
    FitWindow w(kSixMonths, FlatAtShortRate);
    const struct {
        int start;
        bool up;
        int shown;
        const char* oneYear;   // the month's 1-year bond rate
    } cases[] = {{202312, true, 202401, "0.0473"}, {202401, false, 202312, "0.0479"},
                 {202311, true, 202312, "0.0479"}, {202402, false, 202401, "0.0473"}};
    // Stepping up from 202312 must land on 202401, not 202313, and stepping down from 202401 on
    // 202312.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        w.form->SpinEdit1->setValue(c.start);
        if (c.up) w.form->SpinEdit1->stepUp();
        else w.form->SpinEdit1->stepDown();
        EXPECT_EQ(w.form->SpinEdit1->value(), c.shown);
        // Row 3 is the 1-year maturity; its actual value shows the grid was refreshed for the
        // month landed on.
        EXPECT_EQ(w.Cell(1, 3), c.oneYear);
        EXPECT_FALSE(w.form->FitErrorLabel->text().startsWith("No curve"));
    }
}

// The real history without its filled months has gaps; a month it lacks, or a month part the calendar
// lacks, has no curve: nothing is fitted and nothing of another month stays on show.
TEST(HistoricalFitWindow, AMonthWithoutACurveClearsTheResults)
{
    ControlPanelInFolder panel;
    fs::copy_file(FixturePath(kObservedOnly), panel.File("historical curves.csv"));
    fs::copy_file(FixturePath("small_dmr.curves"), panel.File("small_dmr.curves"));
    THistoricalCurvesForm form(&panel.Panel(), panel.File("small_dmr.curves"));
    EXPECT_EQ(form.SpinEdit1->minimum(), 198109);
    EXPECT_EQ(form.SpinEdit1->maximum(), 202506);
    EXPECT_EQ(form.SpinEdit1->value(), 202506);
    // Three months the observed file lacks, and two, 202414 and 202499, that no calendar has.
    for (int month : {198801, 199309, 200306, 202414, 202499}) {
        SCOPED_TRACE(month);
        // Going first to a month with a curve puts results on show, so the checks below see them
        // cleared rather than never filled.
        form.SpinEdit1->setValue(202401);
        ASSERT_FALSE(form.CurveValuesGrid->Cells(1, 1).isEmpty());
        form.SpinEdit1->setValue(month);
        EXPECT_EQ(form.FitErrorLabel->text(), QString("No curve for %1").arg(month));
        for (int row = 1; row <= 10; ++row)
            EXPECT_TRUE(form.CurveValuesGrid->Cells(1, row).isEmpty() && form.CurveValuesGrid->Cells(2, row).isEmpty());
        EXPECT_EQ(form.Series1->count(), 0);
        EXPECT_EQ(form.Series2->count(), 0);
        EXPECT_TRUE(form.ShortRateLabel->text().isEmpty());
        EXPECT_TRUE(form.VolMultLabel->text().isEmpty());
    }
    // The month after a gap is fitted again.
    form.SpinEdit1->setValue(199310);
    EXPECT_FALSE(form.FitErrorLabel->text().startsWith("No curve"));
    EXPECT_EQ(form.Series1->count(), 10);
}

TEST(HistoricalFitWindow, WithoutHistoryThereIsNoMonthToChoose)
{
    FitWindow w(nullptr, FlatAtShortRate);
    // With no history file there is no month range: the spinner is disabled and nothing is fitted.
    EXPECT_FALSE(w.form->SpinEdit1->isEnabled());
    EXPECT_EQ(w.form->FitErrorLabel->text(), "Not calculated");
    EXPECT_TRUE(w.Cell(1, 1).isEmpty());
    EXPECT_EQ(w.form->Series1->count(), 0);
}

TEST(HistoricalFitWindow, TheMenuCommandOpensTheChosenDatabaseAndClosingFreesIt)
{
    ControlPanelInFolder panel;
    fs::copy_file(FixturePath(kSixMonths), panel.File("historical curves.csv"));
    const std::string path = WriteDatabase(panel.Folder(), "chosen.curves", FlatAtShortRate);
    ScriptedDialogs dialogs;
    PickerView view;
    // The picker the menu command raises is answered with chosen.curves, and view records its
    // caption and labels.
    dialogs.QueueModal(PickEntry("chosen.curves", &view));
    ASSERT_TRUE(panel.Panel().Fithistoricalcurves1->isEnabled());
    panel.Panel().Fithistoricalcurves1->trigger();
    EXPECT_EQ(view.caption, "Available yeild curve databases");
    EXPECT_EQ(view.label2, "for fitting yield curves");
    // The menu command leaves the window it opened in the global HistoricalCurvesForm.
    THistoricalCurvesForm* form = HistoricalCurvesForm;
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->parent(), &panel.Panel());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->ParmsNameLabel->text().toStdString(), path);
    EXPECT_EQ(form->SpinEdit1->value(), 202403);

    // Closing succeeds and releases the grid and the loaded history, leaving both pointers null.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(form->Grid, nullptr);
    EXPECT_EQ(form->HistoricalCurves, nullptr);
    form->SpinEdit1->setValue(202401);   // a closed window has nothing left to fit with
}

TEST(HistoricalFitWindow, ADatabaseWithoutEveryNodeOpensNoWindow)
{
    // Half of a real database and an empty file both stand for a database that lacks some of its
    // nodes.
    const std::string whole = ReadFileBytes(FixturePath("small_dmr.curves"));
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {{"truncated.curves", whole.substr(0, whole.size() / 2)}, {"empty.curves", ""}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        ControlPanelInFolder panel;
        fs::copy_file(FixturePath(kSixMonths), panel.File("historical curves.csv"));
        WriteFileBytes(panel.File(file.name), file.bytes);
        ScriptedDialogs dialogs;
        dialogs.QueueModal(PickEntry(file.name));
        ScriptedMessageBoxes boxes;
        panel.Panel().Fithistoricalcurves1->trigger();
        // Each file must raise exactly one error box naming it, and leave no THistoricalCurvesForm
        // child under the panel.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "File read error");
        EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Error);
        EXPECT_NE(boxes.shown[0].text.find(panel.File(file.name)), std::string::npos);
        EXPECT_EQ(panel.Panel().findChild<THistoricalCurvesForm*>(), nullptr);
    }
}

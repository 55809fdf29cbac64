/*
 * Tests the goodness-of-fit window against a fixture database and the first months of the fixture
 * history from 2022-01, both copied into a temporary working folder before the form is built on
 * them. A test either drives the form directly through Calculate and the chart buttons, or
 * triggers the control panel's menu command with a scripted picker answer. The checks cover the
 * state before any calculation, the averages and per-month points and how they match the
 * historical-curves window, the empty history, closing while the calculation runs, a path of more
 * than 259 bytes and a truncated database.
 */
#include "UiTestSupport.h"
#include "models/dmr/DMRFitMeasure.h"
#include "ui/widgets/CellNumber.h"
#include "ui/widgets/Charts.h"
#include "ui/FormHistCurves.h"
#include "ui/FormMain.h"
#include "ui/FormMeasureFit.h"
#include "ui/services/LongCommand.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The database fixture's file name; each test copies it into its own working folder and opens the
// copy, so the fixture itself is never written.
const char* const kDatabase = "small_dmr.curves";

// The first `months` months of the real history from 2022-01 on, in the history file's layout.
std::string HistoryFrom2022(int months)
{
    // The fixture uses "\r\n" line ends, and every offset below assumes them.
    const std::string all = ReadFileBytes(FixturePath("historical curves.csv"));
    // Keeps the header line: adding 2 to the position of the first "\r\n" keeps its line end too.
    std::string text = all.substr(0, all.find("\r\n") + 2);
    // Looking for "\r\n2022,1," matches only the start of a row, not a later field; the
    // expectation reports a fixture without January 2022.
    std::size_t start = all.find("\r\n2022,1,");
    EXPECT_NE(start, std::string::npos);
    // Steps past the line end, so start is at the first character of the 2022,1 row.
    start += 2;
    // Copies `months` rows in file order, each with its own "\r\n"; for example months = 3 gives
    // the header plus the rows for 2022-01, 2022-02 and 2022-03.
    for (int i = 0; i < months; ++i) {
        // end lies just past this row's line end, which makes it the start of the next row.
        const std::size_t end = all.find("\r\n", start) + 2;
        text += all.substr(start, end - start);
        start = end;
    }
    return text;
}

// Holds the panel and the form; because members are destroyed in reverse order, the form, whose
// parent is the panel's main window, is destroyed before the panel.
struct MeasureWindow {
    ControlPanelInFolder panel;
    std::unique_ptr<TMeasureFitForm> form;
    // months = 0 writes no history file at all, which the empty-history test relies on;
    // workingFolder is passed on to the panel unchanged.
    explicit MeasureWindow(int months, const std::string& workingFolder = std::string()) : panel(workingFolder)
    {
        if (months > 0) WriteFileBytes(panel.File("historical curves.csv"), HistoryFrom2022(months));
        fs::copy_file(FixturePath(kDatabase), panel.File(kDatabase));
        // The form is built directly rather than through the menu, with the panel's main window as
        // parent and the path of the copied database.
        form = std::make_unique<TMeasureFitForm>(&panel.Panel(), QString::fromStdString(panel.File(kDatabase)));
    }
};

// Copies a series' points into a std::vector so that whole series can be compared with EXPECT_EQ
// and printed when they differ.
std::vector<QPointF> PointsOf(const QLineSeries* series)
{
    const QList<QPointF> points = series->points();
    return std::vector<QPointF>(points.begin(), points.end());
}

} // namespace

TEST(GoodnessOfFitWindow, BeforeTheCalculationNothingIsShownButTheBar)
{
    // Three months of history are written, but Calculate is never called, so everything checked
    // here is the state right after construction.
    MeasureWindow w(3);
    TMeasureFitForm& f = *w.form;
    EXPECT_EQ(f.windowTitle(), "Goodness of fit measures");
    EXPECT_EQ(f.size(), QSize(612, 416));
    EXPECT_EQ(f.PathNameLabel->text().toStdString(), "Using " + w.panel.File(kDatabase));
    EXPECT_EQ(f.DatabasePath, w.panel.File(kDatabase));
    EXPECT_EQ(f.Label2->text(), "Avg. curve shape fitting error:");
    EXPECT_EQ(f.Label3->text(), "Avg. historical noise vs signal:");
    EXPECT_EQ(f.YieldCurveFitLabel->text(), "Not yet calculated");
    EXPECT_EQ(f.NoiseValueLabel->text(), "Not yet calculated");
    EXPECT_EQ(f.ChartFitErrorButton->text(), "Chart Historical Curve Fit Error by month");
    EXPECT_EQ(f.ChartNoiseButton->text(), "Chart Historical Noise given model signal by month");
    EXPECT_FALSE(f.ChartFitErrorButton->isEnabled());
    EXPECT_FALSE(f.ChartNoiseButton->isEnabled());
    EXPECT_TRUE(f.CalculationLabel->isHidden());
    EXPECT_TRUE(f.CalculationLabel->font().bold() && f.CalculationLabel->font().italic());
    // Before a calculation only the bar is visible, at 0 within 0..100; both chart buttons are
    // disabled and the chart is hidden.
    EXPECT_FALSE(f.ProgressBar1->isHidden());
    EXPECT_EQ(f.ProgressBar1->minimum(), 0);
    EXPECT_EQ(f.ProgressBar1->maximum(), 100);
    EXPECT_EQ(f.ProgressBar1->value(), 0);
    EXPECT_TRUE(f.Chart1->isHidden());
    EXPECT_EQ(f.Series1->name(), "Historical");
    EXPECT_EQ(f.Series2->name(), "Model calibration");
}

// Each month's point is the fit error that the fitting window shows for that month, and the labels are
// the averages of the points (the noise label of their sizes).
TEST(GoodnessOfFitWindow, TheCalculationShowsTheAveragesAndAPointPerMonth)
{
    // 25 months from 2022-01 reach 2024-01, so the months checked below lie on both sides of two
    // year ends.
    const int months = 25;
    MeasureWindow w(months);
    w.form->show();
    std::vector<int> positions;
    // Records each value the bar takes while Calculate runs; the signal and the receiver are on
    // the same thread, so each value is appended as it is set.
    QObject::connect(w.form->ProgressBar1, &QProgressBar::valueChanged, [&](int v) { positions.push_back(v); });
    w.form->Calculate();
    TMeasureFitForm& f = *w.form;

    // Once Calculate has returned, the bar and the calculating label are hidden again, and the
    // label still holds its text.
    EXPECT_TRUE(f.CalculationLabel->isHidden());
    EXPECT_EQ(f.CalculationLabel->text(), "Calculating historical curve shape fit and movement noise...");
    // With N = 25, the bar moves after month 10 to 20 + 800 / 25 = 52 and after month 20 to 20 +
    // 1600 / 25 = 84; no other value is recorded.
    EXPECT_TRUE(f.ProgressBar1->isHidden());
    // The measure moves the window's own bar every ten months, to 20 + 80 i / N after month i.
    EXPECT_EQ(positions, (std::vector<int>{52, 84}));
    EXPECT_TRUE(f.ChartFitErrorButton->isEnabled());
    EXPECT_TRUE(f.ChartNoiseButton->isEnabled());
    EXPECT_TRUE(f.Chart1->isVisible());

    // After the calculation the fit-error chart is shown first; the second series stays empty on
    // both charts.
    QChart* chart = f.Chart1->chart();
    EXPECT_EQ(chart->title(), "Historical curve fit error by month");
    EXPECT_FALSE(chart->legend()->isVisible());
    EXPECT_EQ(YAxisOf(chart)->min(), 0.0);
    EXPECT_EQ(YAxisOf(chart)->max(), 10.0);
    EXPECT_EQ(YAxisOf(chart)->titleText(), "error measure");
    EXPECT_EQ(XAxisOf(chart)->titleText(), "historical month");
    EXPECT_EQ(f.Series2->count(), 0);

    // One point per month, with x counting months from 1.
    const std::vector<QPointF> errors = PointsOf(f.Series1);
    ASSERT_EQ(errors.size(), std::size_t(months));
    double sum = 0.0;
    for (int n = 0; n < months; ++n) {
        EXPECT_EQ(errors[n].x(), n + 1);
        sum += errors[n].y();
    }
    // The fit label is the plain mean of the plotted errors, formatted with the same CellText4
    // used for grid cells.
    EXPECT_EQ(f.YieldCurveFitLabel->text(), CellText4(sum / months));

    // The historical-curves window opened on the same database shows a month's fit error once its
    // spin edit is set to that month. The pairs cover the first month, both sides of the 2022/2023
    // year end and the last month.
    THistoricalCurvesForm fitting(&w.panel.Panel(), w.panel.File(kDatabase));
    const int monthsToCheck[][2] = {{1, 202201}, {12, 202212}, {13, 202301}, {25, 202401}};
    for (const auto& [n, month] : monthsToCheck) {
        SCOPED_TRACE(month);
        fitting.SpinEdit1->setValue(month);
        EXPECT_EQ(fitting.FitErrorLabel->text(), CellText4(errors[n - 1].y()));
    }

    // The noise chart reuses the same chart and Series1, replacing its points and axes.
    f.ChartNoiseButton->click();
    EXPECT_EQ(chart->title(), "Historical noise filtered from model signal by month");
    EXPECT_FALSE(chart->legend()->isVisible());
    EXPECT_EQ(YAxisOf(chart)->min(), -6.0);
    EXPECT_EQ(YAxisOf(chart)->max(), 6.0);
    EXPECT_EQ(YAxisOf(chart)->titleText(), "std errors");
    EXPECT_EQ(XAxisOf(chart)->titleText(), "historical month");
    const std::vector<QPointF> noise = PointsOf(f.Series1);
    ASSERT_EQ(noise.size(), std::size_t(months));
    EXPECT_EQ(noise[0].y(), 0.0);   // the first month has no move
    // The noise label averages absolute values, so noise above and below zero does not cancel out.
    double absSum = 0.0;
    for (int n = 0; n < months; ++n) {
        EXPECT_EQ(noise[n].x(), n + 1);
        absSum += std::abs(noise[n].y());
    }
    EXPECT_EQ(f.NoiseValueLabel->text(), CellText4(absSum / months));
    // Shows that the noise chart really replaced the error points.
    EXPECT_NE(noise, errors);

    // Switching back and forth redraws each chart from the same records.
    f.ChartFitErrorButton->click();
    // Redrawing the error chart gives back exactly the same points, so the records kept since
    // Calculate are reused rather than changed.
    EXPECT_EQ(PointsOf(f.Series1), errors);
    EXPECT_EQ(chart->title(), "Historical curve fit error by month");
    f.ChartNoiseButton->click();
    EXPECT_EQ(PointsOf(f.Series1), noise);
    EXPECT_FALSE(chart->legend()->isVisible());
}

// Nothing to measure: no averages, and the chart buttons stay off over no chart, as in the CIR3 window.
TEST(GoodnessOfFitWindow, AnEmptyHistoryHasNoAveragesAndNothingToChart)
{
    // Zero months writes no history file.
    MeasureWindow w(0);
    w.form->Calculate();
    // With no months there is nothing to average, and both labels read "n/a" instead of a number.
    EXPECT_EQ(w.form->YieldCurveFitLabel->text(), "n/a");
    EXPECT_EQ(w.form->NoiseValueLabel->text(), "n/a");
    EXPECT_FALSE(w.form->ChartFitErrorButton->isEnabled());
    EXPECT_FALSE(w.form->ChartNoiseButton->isEnabled());
    EXPECT_TRUE(w.form->Chart1->isHidden());
    EXPECT_EQ(w.form->Series1->count(), 0);
    EXPECT_TRUE(w.form->ProgressBar1->isHidden());
    EXPECT_TRUE(w.form->CalculationLabel->isHidden());
}

TEST(GoodnessOfFitWindow, WhileItCalculatesTheWindowAndThePanelStayOpen)
{
    // Calculate pumps events while it runs, so the zero-delay timer fires inside it; the looked
    // flag proves that the checks ran.
    MeasureWindow w(3);
    w.form->show();
    bool looked = false;
    QTimer::singleShot(0, w.form.get(), [&] {
        looked = true;
        EXPECT_TRUE(w.form->CalculationRunning());
        EXPECT_TRUE(w.form->CalculationLabel->isVisible());
        EXPECT_TRUE(LongCommandRunning());
        // While the calculation runs, closing the window and closing the control panel both return
        // false.
        EXPECT_FALSE(w.form->close());
        EXPECT_TRUE(w.form->isVisible());
        EXPECT_FALSE(w.panel.Panel().close());
        // A second Calculate started from inside the first one is ignored; three points afterwards
        // is one point per month of the three-month history.
        w.form->Calculate();   // pumped in: ignored
    });
    w.form->Calculate();
    EXPECT_TRUE(looked);
    EXPECT_FALSE(w.form->CalculationRunning());
    EXPECT_FALSE(LongCommandRunning());
    EXPECT_EQ(w.form->Series1->count(), 3);

    // Once the calculation is over, closing succeeds and releases FitMeasure.
    EXPECT_TRUE(w.form->close());
    EXPECT_EQ(w.form->FitMeasure, nullptr);
    // Charting after close finds no records and must return without touching the released measure.
    w.form->ChartNoiseButtonClick();   // a closed window has no records left to chart
}

// The menu command opens the window and calculates inside the command; a path longer than the old
// 259-byte buffers is used whole.
TEST(GoodnessOfFitWindow, TheMenuCommandMeasuresTheChosenDatabase)
{
    TempFolder root;
    // Two nested folders of 140 characters each put the database's full path past 259 bytes.
    const std::string deep = root.File(std::string(140, 'a')) + "/" + std::string(140, 'b');
    fs::create_directories(deep);
    ControlPanelInFolder panel(deep);
    WriteFileBytes(panel.File("historical curves.csv"), HistoryFrom2022(4));
    fs::copy_file(FixturePath(kDatabase), panel.File(kDatabase));
    // Makes sure that the path really is longer than 259 bytes, so the test fails loudly if the
    // temporary root changes.
    ASSERT_GT(panel.File(kDatabase).size(), 259u);
    ScriptedDialogs dialogs;
    PickerView view;
    // The queued modal answer makes the picker choose the database, and view records the picker's
    // texts.
    dialogs.QueueModal(PickEntry(kDatabase, &view));
    ASSERT_TRUE(panel.Panel().Measuregoodnessoffit1->isEnabled());
    // The command runs synchronously: picker, window and calculation have all finished when
    // trigger returns.
    panel.Panel().Measuregoodnessoffit1->trigger();
    EXPECT_EQ(view.label2, "for measuring historical fit");
    TMeasureFitForm* form = MeasureFitForm;
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->parent(), &panel.Panel());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->DatabasePath, panel.File(kDatabase));
    EXPECT_EQ(form->PathNameLabel->text().toStdString(), "Using " + panel.File(kDatabase));
    // Four points for four months show that the calculation ran inside the command, without any
    // call to Calculate here.
    EXPECT_EQ(form->Series1->count(), 4);
    EXPECT_NE(form->YieldCurveFitLabel->text(), "Not yet calculated");
}

TEST(GoodnessOfFitWindow, ADatabaseWithoutEveryNodeOpensNoWindow)
{
    ControlPanelInFolder panel;
    WriteFileBytes(panel.File("historical curves.csv"), HistoryFrom2022(2));
    const std::string whole = ReadFileBytes(FixturePath(kDatabase));
    // Keeps the first two thirds of the database's bytes, so the file exists and opens but lacks
    // part of its content.
    WriteFileBytes(panel.File("truncated.curves"), whole.substr(0, whole.size() * 2 / 3));
    ScriptedDialogs dialogs;
    dialogs.QueueModal(PickEntry("truncated.curves"));
    ScriptedMessageBoxes boxes;
    panel.Panel().Measuregoodnessoffit1->trigger();
    // Exactly one error box appears, naming the file, and no measure window is left under the
    // panel.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "File read error");
    EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Error);
    EXPECT_NE(boxes.shown[0].text.find(panel.File("truncated.curves")), std::string::npos);
    EXPECT_EQ(panel.Panel().findChild<TMeasureFitForm*>(), nullptr);
}

#include "UiTestSupport.h"
#include "ui/FormCIR3.h"
#include "ui/FormGenerateScenarios.h"
#include "ui/FormHistCurves.h"
#include "ui/FormMain.h"
#include "ui/FormUpdateHistory.h"
#include "models/cir3/CIR3_ShortRate_IntGenerator.h"
#include "ui/widgets/StringGrid.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace {

const char* const kSixMonths = "history_2023-10_to_2024-03.csv";   // 202310 .. 202403
const char* const kObservedOnly = "historical_curves_observed_months_only.csv";

// One window with a month field, opened on a working folder with the given history: the field, the grid
// that shows what the month stands for, and the window kept alive.
struct MonthWindow {
    ControlPanelInFolder panel;
    std::shared_ptr<QWidget> window;
    TMonthSpinEdit* field = nullptr;
    TStringGrid* grid = nullptr;
};

enum class Kind { Generation, CIR3, Fit, Update };

const char* NameOf(Kind kind)
{
    switch (kind) {
    case Kind::Generation: return "generation";
    case Kind::CIR3: return "CIR3";
    case Kind::Fit: return "historical fit";
    case Kind::Update: return "update";
    }
    return "";
}

// The update window reads the clock: March 2024, so its months run from 195304 to 202402.
class MarchClock {
public:
    MarchClock() { TUpdateHistoryForm::SetClock([] { return QDate(2024, 3, 15); }); }
    ~MarchClock() { TUpdateHistoryForm::SetClock({}); }
};

std::unique_ptr<MonthWindow> Open(Kind kind, const char* history)
{
    auto w = std::make_unique<MonthWindow>();
    if (history) fs::copy_file(FixturePath(history), w->panel.File("historical curves.csv"));
    switch (kind) {
    case Kind::Generation: {
        auto form = std::make_shared<TFormGenerateScen>(&w->panel.Panel());
        w->field = form->DateSpinEdit;
        w->grid = form->InitialCurveStringGrid;
        w->window = form;
        break;
    }
    case Kind::CIR3: {
        CIR3_ShortRate_IntGenerator defaults;
        EXPECT_TRUE(defaults.parameters->WriteFile(w->panel.File("cir3.param")));
        auto form = std::make_shared<TCIR3Form>(&w->panel.Panel(), QString::fromStdString(w->panel.File("cir3.param")));
        w->field = form->DateSpinEdit;
        w->grid = form->InitialCurveStringGrid;
        w->window = form;
        break;
    }
    case Kind::Fit: {
        fs::copy_file(FixturePath("small_dmr.curves"), w->panel.File("small_dmr.curves"));
        auto form = std::make_shared<THistoricalCurvesForm>(&w->panel.Panel(), w->panel.File("small_dmr.curves"));
        w->field = form->SpinEdit1;
        w->grid = form->CurveValuesGrid;
        w->window = form;
        break;
    }
    case Kind::Update: {
        auto form = std::make_shared<TUpdateHistoryForm>(&w->panel.Panel());
        w->field = form->DateSpinEdit;
        w->grid = form->StringGrid1;
        w->window = form;
        break;
    }
    }
    return w;
}

std::vector<QString> GridText(const TStringGrid& grid)
{
    std::vector<QString> cells;
    for (int col = 0; col < grid.columnCount(); ++col)
        for (int row = 0; row < grid.rowCount(); ++row) cells.push_back(grid.Cells(col, row));
    return cells;
}

enum class Commit { Return, FocusChange };

void TypeInto(QSpinBox& field, const QString& text, Commit commit)
{
    field.selectAll();
    QTest::keyClicks(&field, text);
    if (commit == Commit::Return) {
        QTest::keyClick(&field, Qt::Key_Return);
    } else {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(&field, &out);
    }
}

} // namespace

// Every window with a month field, every way a typed month can end: a month beyond the history (the
// Return that once turned it into the history's first month), before it, a month part that is no month,
// a short text. The window tells what was typed, and the field, its text and the grid stay as they were,
// rates typed into the grid included.
TEST(MonthField, ATypedMonthTheFieldDoesNotOfferIsRefusedNamingItAndNothingChanges)
{
    MarchClock clock;
    const struct {
        Kind kind;
        const char* typed;
    } cases[] = {
        {Kind::Generation, "202507"}, {Kind::Generation, "202309"}, {Kind::Generation, "202313"},
        {Kind::Generation, "2025"},   {Kind::CIR3, "202507"},       {Kind::CIR3, "202309"},
        {Kind::CIR3, "202400"},       {Kind::CIR3, "20250"},        {Kind::Fit, "202507"},
        {Kind::Fit, "198109"},        {Kind::Fit, "202350"},        {Kind::Fit, "2"},
        {Kind::Update, "202612"},     {Kind::Update, "195212"},     {Kind::Update, "202313"},
        {Kind::Update, "20240"},
    };
    for (const auto& c : cases) {
        for (Commit commit : {Commit::Return, Commit::FocusChange}) {
            SCOPED_TRACE(std::string(NameOf(c.kind)) + " typed " + c.typed +
                         (commit == Commit::Return ? " then Return" : " then focus change"));
            std::unique_ptr<MonthWindow> w = Open(c.kind, c.kind == Kind::Update ? nullptr : kSixMonths);
            TMonthSpinEdit& field = *w->field;
            if (c.kind != Kind::Fit && c.kind != Kind::Update) w->grid->SetCells(1, 3, "0.0123");
            const int month = field.value();
            const std::vector<QString> grid = GridText(*w->grid);

            ScriptedMessageBoxes boxes;
            TypeInto(field, c.typed, commit);

            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].caption, "Information");
            EXPECT_NE(boxes.shown[0].text.find(std::string("\"") + c.typed + "\""), std::string::npos)
                << boxes.shown[0].text;
            EXPECT_NE(boxes.shown[0].text.find(std::to_string(month)), std::string::npos) << boxes.shown[0].text;
            EXPECT_EQ(field.value(), month);
            EXPECT_EQ(field.text(), QString::number(month));
            EXPECT_EQ(GridText(*w->grid), grid);
        }
    }
}

// A month offered, typed whole, is taken at once and ends without a word.
TEST(MonthField, ATypedMonthTheFieldOffersIsTaken)
{
    MarchClock clock;
    for (Kind kind : {Kind::Generation, Kind::CIR3, Kind::Fit, Kind::Update}) {
        SCOPED_TRACE(NameOf(kind));
        std::unique_ptr<MonthWindow> w = Open(kind, kind == Kind::Update ? nullptr : kSixMonths);
        ScriptedMessageBoxes boxes;
        TypeInto(*w->field, "202312", Commit::Return);
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(w->field->value(), 202312);
    }
}

// A month typed but neither ended with Return nor left is refused when Generate is pressed: nothing is
// generated from a month the field does not show.
TEST(MonthField, GenerateRefusesAMonthStillBeingTyped)
{
    for (Kind kind : {Kind::Generation, Kind::CIR3}) {
        SCOPED_TRACE(NameOf(kind));
        std::unique_ptr<MonthWindow> w = Open(kind, kSixMonths);
        w->field->selectAll();
        QTest::keyClicks(w->field, "202507");
        ScriptedMessageBoxes boxes;
        if (kind == Kind::Generation) {
            auto& form = static_cast<TFormGenerateScen&>(*w->window);
            form.ScenarioNameEdit->setText("Run");
            form.GenerateButtonClick();
        } else {
            auto& form = static_cast<TCIR3Form&>(*w->window);
            form.ScenarioNameEdit->setText("Run");
            form.GenerateButtonClick();
        }
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find("\"202507\""), std::string::npos) << boxes.shown[0].text;
        EXPECT_EQ(w->field->value(), 202403);
        EXPECT_EQ(FileNamesIn(w->panel.Folder()).size(), kind == Kind::Generation ? 1u : 2u);
    }
}

// On a history with gaps (198612 is followed by 199310, 200201 by 200602) the arrows step from month to
// month the history holds, across the gaps and the turn of the year, and stop at either end.
TEST(MonthField, ArrowsStepAcrossTheGapsOfTheHistory)
{
    for (Kind kind : {Kind::Generation, Kind::CIR3, Kind::Fit}) {
        SCOPED_TRACE(NameOf(kind));
        std::unique_ptr<MonthWindow> w = Open(kind, kObservedOnly);
        TMonthSpinEdit& field = *w->field;
        EXPECT_TRUE(field.HasGaps());
        field.setValue(198611);
        const struct {
            int steps;
            int month;
        } walk[] = {{1, 198612}, {1, 199310}, {1, 199311}, {-1, 199310}, {-1, 198612}, {-1, 198611}};
        for (const auto& step : walk) {
            field.stepBy(step.steps);
            EXPECT_EQ(field.value(), step.month);
        }
        field.setValue(200201);
        field.stepBy(1);
        EXPECT_EQ(field.value(), 200602);
        // A month typed into a gap is refused like any month the history lacks.
        ScriptedMessageBoxes boxes;
        TypeInto(field, "199001", Commit::Return);
        EXPECT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(field.value(), 200602);
        field.setValue(field.maximum());
        field.stepBy(1);
        EXPECT_EQ(field.value(), 202506);
        field.setValue(field.minimum());
        field.stepBy(-3);
        EXPECT_EQ(field.value(), 198109);
    }
    // The grid follows the arrows: the month after the gap shows its own curve.
    std::unique_ptr<MonthWindow> w = Open(Kind::Generation, kObservedOnly);
    w->field->setValue(198612);
    const std::vector<QString> before = GridText(*w->grid);
    w->field->stepBy(1);
    EXPECT_NE(GridText(*w->grid), before);
    EXPECT_EQ(w->grid->Cells(1, 1), "0.0310");
}

// The update window offers every calendar month: its arrows cross the turn of the year.
TEST(MonthField, TheUpdateWindowsArrowsStepOverTheYearEnd)
{
    MarchClock clock;
    std::unique_ptr<MonthWindow> w = Open(Kind::Update, nullptr);
    TMonthSpinEdit& field = *w->field;
    field.setValue(202312);
    field.stepBy(1);
    EXPECT_EQ(field.value(), 202401);
    field.stepBy(-1);
    EXPECT_EQ(field.value(), 202312);
    field.stepBy(3);
    EXPECT_EQ(field.value(), 202402);   // the last month the service can have
}

#include "UiTestSupport.h"
#include "models/cir3/CIR3_ShortRate_IntGenerator.h"
#include "ui/FormCIR3.h"
#include "ui/FormGenerateScenarios.h"
#include "ui/FormMain.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

enum class Commit { Return, FocusChange };

void TypeInto(QSpinBox& box, const QString& text, Commit commit)
{
    box.selectAll();
    QTest::keyClicks(&box, text);
    if (commit == Commit::Return) {
        QTest::keyClick(&box, Qt::Key_Return);
    } else {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(&box, &out);
    }
}

} // namespace

// The count fields of the two generation windows: a number typed beyond the range is used at the nearest
// limit (never the minimum for a large one) and the status line says which; a number within it, or a field
// left empty, says nothing and keeps or takes the value.
TEST(CountFields, ATypedCountBeyondTheRangeIsBroughtToTheNearestLimitAndSaidSo)
{
    ControlPanelInFolder panel;
    CIR3_ShortRate_IntGenerator defaults;
    ASSERT_TRUE(defaults.parameters->WriteFile(panel.File("cir3.param")));
    TFormGenerateScen generation(&panel.Panel());
    TCIR3Form cir3(&panel.Panel(), QString::fromStdString(panel.File("cir3.param")));
    const struct {
        const char* window;
        QSpinBox* box;
        QLabel* status;
        const char* typed;
        int used;
        const char* says;   // empty: nothing said
    } cases[] = {
        {"generation", generation.NumYearsSpinEdit, generation.TaskInProgressLabel, "120", 100,
         "Number of years per scenario: 120 is outside 50 to 100, so 100 is used."},
        {"generation", generation.NumYearsSpinEdit, generation.TaskInProgressLabel, "12", 50,
         "Number of years per scenario: 12 is outside 50 to 100, so 50 is used."},
        {"generation", generation.NumScenariosSpinEdit, generation.TaskInProgressLabel, "20000", 10000,
         "Number of scenarios: 20000 is outside 1000 to 10000, so 10000 is used."},
        {"generation", generation.NumScenariosSpinEdit, generation.TaskInProgressLabel, "2500", 2500, ""},
        {"generation", generation.NumScenariosSpinEdit, generation.TaskInProgressLabel, "", 2500, ""},
        {"CIR3", cir3.NumYearsSpinEdit, cir3.TaskInProgressLabel, "120", 100,
         "Number of years per scenario: 120 is outside 30 to 100, so 100 is used."},
        {"CIR3", cir3.NumYearsSpinEdit, cir3.TaskInProgressLabel, "45", 45, ""},
        {"CIR3", cir3.NumScenariosSpinEdit, cir3.TaskInProgressLabel, "20000", 10000,
         "Number of scenarios: 20000 is outside 1000 to 10000, so 10000 is used."},
        {"CIR3", cir3.NumScenariosSpinEdit, cir3.TaskInProgressLabel, "5", 1000,
         "Number of scenarios: 5 is outside 1000 to 10000, so 1000 is used."},
    };
    for (const auto& c : cases) {
        for (Commit commit : {Commit::Return, Commit::FocusChange}) {
            SCOPED_TRACE(std::string(c.window) + " " + c.box->objectName().toStdString() + " typed \"" + c.typed +
                         (commit == Commit::Return ? "\" then Return" : "\" then focus change"));
            c.status->hide();
            c.status->clear();
            TypeInto(*c.box, c.typed, commit);
            EXPECT_EQ(c.box->value(), c.used);
            EXPECT_EQ(c.box->text(), QString::number(c.used));
            EXPECT_EQ(c.status->text().toStdString(), c.says);
            EXPECT_EQ(c.status->isHidden(), std::string(c.says).empty());
        }
    }
}

// The words about a count brought to its limit stay only while they are news: they go once the field holds
// a number within its range again (typed or stepped) or the window's next command runs, and another
// field's change or another text of the status line is left alone.
TEST(CountFields, TheLimitWordsGoOnceTheFieldHoldsAValueInRangeOrTheNextCommandRuns)
{
    ControlPanelInFolder panel;
    CIR3_ShortRate_IntGenerator defaults;
    ASSERT_TRUE(defaults.parameters->WriteFile(panel.File("cir3.param")));
    TFormGenerateScen generation(&panel.Panel());
    TCIR3Form cir3(&panel.Panel(), QString::fromStdString(panel.File("cir3.param")));
    const struct {
        const char* window;
        QSpinBox* counts;
        QSpinBox* years;
        QLabel* status;
        std::function<void()> generate;
    } windows[] = {
        {"generation", generation.NumScenariosSpinEdit, generation.NumYearsSpinEdit, generation.TaskInProgressLabel,
         [&] { generation.GenerateButtonClick(); }},
        {"CIR3", cir3.NumScenariosSpinEdit, cir3.NumYearsSpinEdit, cir3.TaskInProgressLabel,
         [&] { cir3.GenerateButtonClick(); }},
    };
    const QString said = "Number of scenarios: 99999 is outside 1000 to 10000, so 10000 is used.";
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window);
        const auto expectSaid = [&](bool shown) {
            EXPECT_EQ(w.status->text(), shown ? said : QString());
            EXPECT_EQ(w.status->isHidden(), !shown);
        };
        const auto bringToLimit = [&] {
            TypeInto(*w.counts, "99999", Commit::Return);
            expectSaid(true);
        };

        bringToLimit();
        w.years->stepBy(-1);   // another field's change
        expectSaid(true);
        TypeInto(*w.counts, "5000", Commit::FocusChange);
        EXPECT_EQ(w.counts->value(), 5000);
        expectSaid(false);

        bringToLimit();
        w.counts->stepBy(-1);
        EXPECT_EQ(w.counts->value(), 9000);
        expectSaid(false);

        bringToLimit();
        {
            ScriptedMessageBoxes boxes;   // without history or name the command stops at its first check
            w.generate();
            EXPECT_EQ(boxes.shown.size(), 1u);
        }
        expectSaid(false);

        // Words of another kind stay when the count changes.
        w.status->setText("1000 scenarios written to folder x");
        w.status->show();
        w.counts->stepBy(-1);
        EXPECT_EQ(w.status->text(), "1000 scenarios written to folder x");
        EXPECT_FALSE(w.status->isHidden());
    }
}

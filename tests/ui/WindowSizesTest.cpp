// Every window fits a 1,024 x 768 screen: its own size and the least size its layout can take. A window
// that cannot shrink to that (ten tabs in one row, a fixed size cut below its content) fails here.
#include "IntScenarioStatsWindow.h"
#include "UiTestSupport.h"
#include "models/cir3/CIR3_ShortRate_IntGenerator.h"
#include "ui/FormAboutBox.h"
#include "ui/FormCIR3.h"
#include "ui/FormCurveFromStateVars.h"
#include "ui/FormEmailSupport.h"
#include "ui/FormFundScenarioStats.h"
#include "ui/FormGenerateScenarios.h"
#include "ui/FormHelpBrowser.h"
#include "ui/FormHistCurves.h"
#include "ui/FormImportAIRG.h"
#include "ui/FormImportConning.h"
#include "ui/FormInterestParams.h"
#include "ui/FormMain.h"
#include "ui/FormMeasureFit.h"
#include "ui/dialogs/FormSelectScenarios.h"
#include "ui/FormStartup.h"
#include "ui/FormUpdateHistory.h"
#include "ui/dialogs/FormWaitMessage.h"

#include <QLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Every window's frame and least layout size must fit within this width and height.
const QSize kScreen(1024, 768);

// A set of two scenarios of 24 months with every fund, named S.
std::unique_ptr<ScenarioSetClass> SmallSet()
{
    // Every fund type from fundTypeNames becomes both a fund of the set and one of its fund names.
    const std::vector<std::string> funds(std::begin(ScenarioSetClass::fundTypeNames),
                                         std::end(ScenarioSetClass::fundTypeNames));
    auto set = std::make_unique<ScenarioSetClass>(2, 24, funds);
    set->name = "S";
    set->fundNames = funds;
    // t runs from 0 to 24 inclusive, so each of the ten rates gets 25 points, month 0 included,
    // all at 0.03.
    for (int s = 0; s < 2; ++s)
        for (int t = 0; t <= 24; ++t)
            for (int i = 0; i < 10; ++i) set->scenarios[s]->rate[i][t] = 0.03;
    for (const std::string& fund : funds)
        for (int s = 0; s < 2; ++s)
            for (int t = 0; t <= 24; ++t) {
                // The cumulative value grows by 0.001 a month, and each period return is that
                // month's gain over the previous level. For example, t=1 gives 0.001/1.0 = 0.001,
                // and t=2 gives 0.001/1.001, about 0.000999. Month 0 has no return.
                set->fundScenarios.at(fund)[s]->cumulative[t] = 1.0 + 0.001 * t;
                if (t > 0) set->fundScenarios.at(fund)[s]->periodReturn[t] = 0.001 / (1.0 + 0.001 * (t - 1));
            }
    return set;
}

// open builds one window on the given panel. The test deletes whatever it returns, except the
// panel itself.
struct WindowCase {
    const char* name;
    std::function<QWidget*(ControlPanelInFolder& panel)> open;
};

const WindowCase kWindows[] = {
    {"control panel", [](ControlPanelInFolder& p) -> QWidget* { return &p.Panel(); }},
    {"about", [](ControlPanelInFolder& p) -> QWidget* { return new TAboutBox(&p.Panel()); }},
    {"e-mail", [](ControlPanelInFolder& p) -> QWidget* { return new TEmailSupportForm(&p.Panel()); }},
    {"start-up", [](ControlPanelInFolder& p) -> QWidget* { return new TStartupForm(&p.Panel()); }},
    {"help", [](ControlPanelInFolder& p) -> QWidget* { return new THelpForm(&p.Panel(), "Index.htm"); }},
    {"picker", [](ControlPanelInFolder& p) -> QWidget* { return new TSelectScenariosForm(&p.Panel()); }},
    {"wait", [](ControlPanelInFolder& p) -> QWidget* { return new TWaitMessageForm(&p.Panel()); }},
    {"generation", [](ControlPanelInFolder& p) -> QWidget* { return new TFormGenerateScen(&p.Panel()); }},
    {"parameter editor", [](ControlPanelInFolder& p) -> QWidget* { return new TParametersForm(&p.Panel(), QString()); }},
    {"CIR3",
     [](ControlPanelInFolder& p) -> QWidget* {
         // The CIR3 window opens on a parameter file, so the generator's defaults are first
         // written into the working folder, and the write must succeed.
         CIR3_ShortRate_IntGenerator defaults;
         EXPECT_TRUE(defaults.parameters->WriteFile(p.File("cir3.param")));
         return new TCIR3Form(&p.Panel(), QString::fromStdString(p.File("cir3.param")));
     }},
    {"curve from state",
     [](ControlPanelInFolder& p) -> QWidget* {
         // Fixtures are copied into the case's fresh working folder. The historical fit window
         // gets the history CSV as well as the curves file.
         fs::copy_file(FixturePath("dmr_default.param"), p.File("dmr.param"));
         return new TCurveFromStateVarsForm(&p.Panel(), p.File("dmr.param"));
     }},
    {"historical fit",
     [](ControlPanelInFolder& p) -> QWidget* {
         fs::copy_file(FixturePath("historical curves.csv"), p.File("historical curves.csv"));
         fs::copy_file(FixturePath("small_dmr.curves"), p.File("small_dmr.curves"));
         return new THistoricalCurvesForm(&p.Panel(), p.File("small_dmr.curves"));
     }},
    {"goodness of fit",
     [](ControlPanelInFolder& p) -> QWidget* {
         fs::copy_file(FixturePath("small_dmr.curves"), p.File("small_dmr.curves"));
         return new TMeasureFitForm(&p.Panel(), QString::fromStdString(p.File("small_dmr.curves")));
     }},
    {"interest-rate statistics",
     [](ControlPanelInFolder& p) -> QWidget* { return new TIntScenarioStatsForm(&p.Panel(), SmallSet()); }},
    {"fund statistics",
     [](ControlPanelInFolder& p) -> QWidget* { return new TFundScenarioStatsForm(&p.Panel(), SmallSet()); }},
    {"update history", [](ControlPanelInFolder& p) -> QWidget* { return new TUpdateHistoryForm(&p.Panel()); }},
    {"AIRG import", [](ControlPanelInFolder& p) -> QWidget* { return new TImportAIRGForm(&p.Panel()); }},
    {"Conning import", [](ControlPanelInFolder& p) -> QWidget* { return new TImportConningForm(&p.Panel()); }},
};

} // namespace

// Each case gets its own panel and scripted message boxes, so no window sees files or settings
// left by the case before it.
TEST(WindowSizes, EveryWindowAndItsLeastLayoutFitA1024By768Screen)
{
    for (const WindowCase& c : kWindows) {
        SCOPED_TRACE(c.name);
        ControlPanelInFolder panel;
        ScriptedMessageBoxes boxes;
        QWidget* window = c.open(panel);
        ASSERT_NE(window, nullptr);
        window->show();
        // frameGeometry includes the window frame, so the title bar counts against the screen
        // height.
        const QSize frame = window->frameGeometry().size();
        EXPECT_LE(frame.width(), kScreen.width());
        EXPECT_LE(frame.height(), kScreen.height());
        // A window with a layout is measured by the layout's minimumSize, and one without by its
        // minimumSizeHint.
        const QSize least = window->layout() ? window->layout()->minimumSize() : window->minimumSizeHint();
        EXPECT_LE(least.width(), kScreen.width()) << "the layout cannot shrink to the screen";
        EXPECT_LE(least.height(), kScreen.height()) << "the layout cannot shrink to the screen";
        // A fixed size below what the layout needs cuts the content off.
        EXPECT_GE(window->width(), least.width());
        EXPECT_GE(window->height(), least.height());
        window->close();
        // The panel belongs to ControlPanelInFolder, so only windows the case created are deleted
        // here.
        if (window != &panel.Panel()) delete window;
    }
}

// Opened from the control panel in its corner, the two small boxes are centred on the screen, and the
// e-mail box shows its whole text without scrolling.
TEST(WindowSizes, TheAboutAndEmailBoxesOpenCentredAndShowTheirWholeText)
{
    // The panel is shown first, so the boxes open with a shown owner on a screen whose available
    // area can be read.
    ControlPanelInFolder panel;
    panel.Panel().show();
    const QRect screen = panel.Panel().screen()->availableGeometry();
    TAboutBox about(&panel.Panel());
    TEmailSupportForm email(&panel.Panel());
    for (QWidget* box : std::initializer_list<QWidget*>{&about, &email}) {
        box->show();
        // Within the rounding of the two centres.
        EXPECT_LE((box->geometry().center() - screen.center()).manhattanLength(), 4) << box->objectName().toStdString();
    }
    // A vertical scroll range of zero means the memo shows its whole text without scrolling.
    EXPECT_EQ(email.Memo1->verticalScrollBar()->maximum(), 0) << "the text is cut off";
    EXPECT_EQ(email.width(), 391);
}

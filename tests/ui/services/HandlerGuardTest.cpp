// Handlers reached through Qt's signals: an exception the engine throws inside one is shown in the error
// box and goes no further (it would otherwise leave through the signal dispatch into the caller).
#include "UiTestSupport.h"

#include "data/ParameterList.h"
#include "data/Scenario.h"
#include "data/UiSeams.h"
#include "models/cir3/CIR3_ShortRate_IntGenerator.h"
#include "ui/services/QtSeams.h"
#include "ui/FormCIR3.h"
#include "ui/FormImportConning.h"
#include "ui/FormMain.h"
#include "ui/services/HandlerGuard.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

const char* const kFailure = "the engine stopped here";

// Every pump of the engine throws while it lives (what fail throws; by default an engine failure of
// kFailure's text): the engine fails inside its work.
class ThrowingPump {
public:
    explicit ThrowingPump(std::function<void()> fail = [] { throw std::runtime_error(kFailure); })
    {
        SetProcessPendingMessagesHook(std::move(fail));
    }
    // The real pump again, which the window tests after this one rely on.
    ~ThrowingPump() { InstallQtMessagePump(); }
    ThrowingPump(const ThrowingPump&) = delete;
    ThrowingPump& operator=(const ThrowingPump&) = delete;
};

// A Conning file of scenarios x 13 rows of 96 fields under a heading row.
std::string ConningCsv(int scenarios)
{
    std::string text;
    for (int c = 0; c < 96; ++c) text += (c ? ",H" : "H") + std::to_string(c);
    text += "\r\n";
    for (int r = 0; r < scenarios * 13; ++r) {
        for (int c = 0; c < 96; ++c) {
            char field[32];
            std::snprintf(field, sizeof field, "%.5f", 0.001 * c + (r % 13) / 100000.0);
            text += (c ? "," : "") + std::string(field);
        }
        text += "\r\n";
    }
    return text;
}

// The Conning import window with a file of three scenarios chosen and a set name typed: the click that
// imports it.
std::function<void()> ConningImportOfThreeScenarios(ControlPanelInFolder& panel, ScriptedDialogs& dialogs)
{
    auto* form = new TImportConningForm(&panel.Panel());
    form->Shape = {3, 12};
    const std::string source = panel.File("conning.csv");
    WriteFileBytes(source, ConningCsv(3));
    dialogs.QueueOpenFile(QString::fromStdString(source));
    form->SelectFileButton->click();
    form->ScenarioSetNameEdit->setText("Imported");
    return [form] { form->ImportButton->click(); };
}

} // namespace

TEST(HandlerGuard, AnEngineFailureInAHandlerIsShownInTheErrorBoxAndGoesNoFurther)
{
    const struct {
        const char* window;
        // Opens the window and returns the click that reaches the engine.
        std::function<std::function<void()>(ControlPanelInFolder&, ScriptedDialogs&)> prepare;
        // What the box names.
        const char* shown;
    } cases[] = {
        {"CIR3 window, Read (a parameter file that cannot be read)",
         [](ControlPanelInFolder& panel, ScriptedDialogs& dialogs) -> std::function<void()> {
             const std::string file = panel.File("cir3.param");
             CIR3_ShortRate_IntGenerator defaults;
             EXPECT_TRUE(defaults.parameters->WriteFile(file));
             auto* form = new TCIR3Form(&panel.Panel(), QString::fromStdString(file));
             dialogs.QueueOpenFile(QString::fromStdString(panel.File("missing.param")));
             return [form] { form->ReadButton->click(); };
         },
         "missing.param"},
        {"Conning import (the importer)", ConningImportOfThreeScenarios, kFailure},
        {"any handler connected through the guard",
         [](ControlPanelInFolder& panel, ScriptedDialogs&) -> std::function<void()> {
             auto* button = new QPushButton(&panel.Panel());
             struct Handler : QObject {
                 void Click() { ProcessPendingMessages(); }
             };
             auto* handler = new Handler;
             handler->setParent(button);
             ConnectHandler(button, &QPushButton::clicked, handler, &Handler::Click);
             return [button] { button->click(); };
         },
         kFailure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        ControlPanelInFolder panel;
        ScriptedDialogs dialogs;
        RecordedWaitWindows waits;
        ScriptedMessageBoxes boxes;
        const std::function<void()> click = c.prepare(panel, dialogs);
        ASSERT_TRUE(boxes.shown.empty());
        {
            ThrowingPump pump;
            EXPECT_NO_THROW(click());
        }
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find(c.shown), std::string::npos) << boxes.shown[0].text;
        EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Error);
    }
}

TEST(HandlerGuard, MemoryThatRunsOutInAHandlerIsToldAsSuchNeverAsTheBareException)
{
    // A handler of a window, connected through the guard; or run under the guard with no window known.
    auto handlerOfAWindow = [](ControlPanelInFolder& panel, ScriptedDialogs&) -> std::function<void()> {
        auto* window = new QWidget(&panel.Panel(), Qt::Window);
        window->setWindowTitle("Scenario statistics - Run1");
        auto* button = new QPushButton(window);
        struct Handler : QObject {
            void Click() { ProcessPendingMessages(); }
        };
        auto* handler = new Handler;
        handler->setParent(window);
        ConnectHandler(button, &QPushButton::clicked, handler, &Handler::Click);
        return [button] { button->click(); };
    };
    const std::string inTheWindow =
        "There was not enough memory to finish this command in the window \"Scenario statistics - Run1\".";
    const struct {
        const char* where;
        std::function<void()> fail;
        std::function<std::function<void()>(ControlPanelInFolder&, ScriptedDialogs&)> prepare;
        std::string shown;   // the box's text begins so
    } cases[] = {
        {"a handler of a window", [] { throw std::bad_alloc(); }, handlerOfAWindow, inTheWindow},
        {"a set that does not fit, in a handler of a window",
         [] { throw ScenarioMemoryError("There is not enough memory for 10 scenarios."); }, handlerOfAWindow,
         inTheWindow},
        {"a handler of no window", [] { throw std::bad_alloc(); },
         [](ControlPanelInFolder&, ScriptedDialogs&) -> std::function<void()> {
             return [] { RunGuarded([] { ProcessPendingMessages(); }); };
         },
         "There was not enough memory to finish this command."},
        // The import window itself, before the import starts (its first pump); then the import, which tells
        // its own failures in its own words, at its second scenario (the third pump).
        {"the Conning import window", [] { throw std::bad_alloc(); }, ConningImportOfThreeScenarios,
         "There was not enough memory to finish this command in the window \"Import Conning scenarios\"."},
        {"the Conning import",
         [pumps = 0]() mutable {
             if (++pumps == 3) throw std::bad_alloc();
         },
         ConningImportOfThreeScenarios, "The import stopped: there is not enough memory to import "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        ControlPanelInFolder panel;
        ScriptedDialogs dialogs;
        RecordedWaitWindows waits;
        ScriptedMessageBoxes boxes;
        const std::function<void()> click = c.prepare(panel, dialogs);
        const auto before = FileNamesIn(panel.Folder());
        {
            ThrowingPump pump(c.fail);
            EXPECT_NO_THROW(click());
        }
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text.rfind(c.shown, 0), 0u) << boxes.shown[0].text;
        EXPECT_EQ(boxes.shown[0].text.find("bad_alloc"), std::string::npos) << boxes.shown[0].text;
        EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Error);
        EXPECT_EQ(FileNamesIn(panel.Folder()), before) << "nothing is left in the working folder";
    }
}

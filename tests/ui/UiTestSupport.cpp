/*
 * Implements the window-test helpers around one application object that a global gtest environment
 * creates, together with the program's seams and a settings store redirected to a temporary folder
 * for the whole run. Between tests, every dialog hook answers with a failure and a cancel.
 * ScriptedDialogs replaces those hooks with queue-driven answers while it lives and puts the
 * failing ones back when it goes, so a test must create it before any code that opens a dialog.
 * PickEntry and PressEscape build modal actions for the list picker. ControlPanelInFolder and
 * Editor build windows on a private working folder.
 */
#include "UiTestSupport.h"

#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "ui/FormInterestParams.h"
#include "ui/FormMain.h"
#include "ui/dialogs/FormSelectScenarios.h"
#include "ui/GeneratorApplication.h"
#include "ui/dialogs/QtWaitWindow.h"
#include "ui/services/QtSeams.h"
#include "data/UiSeams.h"

#include <QAbstractAxis>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDialog>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Each hook records a non-fatal failure naming the dialog and answers as a cancel (no path, or
// Rejected), so a stray dialog fails the test without waiting for input. The environment calls
// this at start-up, and ~ScriptedDialogs calls it again so that scripted hooks never outlive their
// queues.
void InstallFailingDialogs()
{
    SetFolderChooser([](QWidget*, const QString& caption, const QString&) -> std::optional<QString> {
        ADD_FAILURE() << "unexpected folder dialog: " << caption.toStdString();
        return std::nullopt;
    });
    SetOpenFileChooser([](QWidget*, const FileDialogRequest& r) -> std::optional<QString> {
        ADD_FAILURE() << "unexpected open dialog: " << r.caption.toStdString();
        return std::nullopt;
    });
    SetSaveFileChooser([](QWidget*, const FileDialogRequest& r) -> std::optional<QString> {
        ADD_FAILURE() << "unexpected save dialog: " << r.caption.toStdString();
        return std::nullopt;
    });
    SetModalRunner([](QDialog& dialog) {
        ADD_FAILURE() << "unexpected modal window: " << dialog.windowTitle().toStdString();
        return int(QDialog::Rejected);
    });
}

// One application object for the whole test program, with the program's own seams installed; a modal
// dialog that no test answers fails instead of waiting for a person.
class QtApplicationEnvironment : public ::testing::Environment {
public:
    // argc and argv are static because the application object is given them here and lives until
    // TearDown. The failing dialogs are installed after the program's own installers, so they are
    // the hooks in place when the first test starts.
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "ui_tests";
        static char* argv[] = {name, nullptr};
        application = new GeneratorApplication(argc, argv);
        PinNumberLocale();
        InstallQtMessagePump();
        InstallQtWaitWindows();
        InstallControlPanelWorkingFolder();
        InstallFailingDialogs();
        settings = new IsolatedSettings;
    }
    // The settings store is undone before the application goes, the reverse of the order SetUp
    // made them in.
    void TearDown() override
    {
        delete settings;
        delete application;
    }

private:
    GeneratorApplication* application = nullptr;
    IsolatedSettings* settings = nullptr;
};

// Registering through a namespace-scope initializer makes gtest run SetUp before the first test
// and TearDown after the last. gtest owns the environment object, and the returned pointer is not
// used.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// Copies the caption, both labels, every entry in list order and the current entry. selected stays
// empty when the list has no current item. The dynamic_cast throws std::bad_cast if the modal
// window is not the list picker.
PickerView Look(QDialog& dialog)
{
    auto& picker = dynamic_cast<TSelectScenariosForm&>(dialog);
    PickerView view;
    view.caption = picker.windowTitle();
    view.label1 = picker.Label1->text();
    view.label2 = picker.Label2->text();
    for (int i = 0; i < picker.ListBox1->count(); ++i) view.names.push_back(picker.ListBox1->item(i)->text().toStdString());
    if (QListWidgetItem* item = picker.ListBox1->currentItem()) view.selected = item->text().toStdString();
    return view;
}

} // namespace

IsolatedSettings::IsolatedSettings()
{
    // From here on, every QSettings object made in the process with the native format and user
    // scope reads and writes under the temporary folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder.Path()));
}

IsolatedSettings::~IsolatedSettings()
{
    // Later tests must not fall back to the user's store: point at a folder that holds nothing.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(folder.Path() + "-gone"));
}

// The store's file under the folder for the organisation and application names that
// ControlPanelInFolder writes with.
std::string IsolatedSettings::File() const { return folder.Path() + "/Kestrane/Generator.conf"; }

// Hands out the oldest queued answer. An empty queue fails the test and cancels. An answer queued
// as nullopt also cancels, so a test can script a cancel on purpose.
std::optional<QString> ScriptedDialogs::Next(std::deque<Answer>& queue, const QString& caption)
{
    if (queue.empty()) {
        ADD_FAILURE() << "no answer queued for the dialog " << caption.toStdString();
        return std::nullopt;
    }
    Answer answer = queue.front();
    queue.pop_front();
    if (!answer.chosen) return std::nullopt;
    return answer.path;
}

// The hooks capture this, so the object must outlive every dialog it answers, which is why copying
// is deleted. Each hook records the request before looking for an answer, so tests can check what
// was asked and in what order even when the queue runs dry.
ScriptedDialogs::ScriptedDialogs()
{
    SetFolderChooser([this](QWidget*, const QString& caption, const QString& start) -> std::optional<QString> {
        folderRequests.push_back({caption, start});
        return Next(folders, caption);
    });
    SetOpenFileChooser([this](QWidget*, const FileDialogRequest& request) -> std::optional<QString> {
        openRequests.push_back(request);
        return Next(openFiles, request.caption);
    });
    SetSaveFileChooser([this](QWidget*, const FileDialogRequest& request) -> std::optional<QString> {
        saveRequests.push_back(request);
        return Next(saveFiles, request.caption);
    });
    SetModalRunner([this](QDialog& dialog) {
        modalTitles.push_back(dialog.windowTitle());
        // The result is set to Rejected before the action runs, so an action that closes the
        // window without accepting yields a cancel and not a result left over from an earlier use
        // of the same dialog.
        dialog.setResult(QDialog::Rejected);
        if (modals.empty()) {
            ADD_FAILURE() << "no answer queued for the modal window " << dialog.windowTitle().toStdString();
            return int(QDialog::Rejected);
        }
        auto action = std::move(modals.front());
        modals.pop_front();
        // Shown as exec would show it, so that closing and key presses act as they do for a person.
        dialog.show();
        // The action runs synchronously in place of exec. A window it leaves open is reported and
        // hidden, so the next use does not find it already visible.
        action(dialog);
        if (dialog.isVisible()) {
            ADD_FAILURE() << "the modal window " << dialog.windowTitle().toStdString() << " stayed open";
            dialog.hide();
        }
        return dialog.result();
    });
}

ScriptedDialogs::~ScriptedDialogs()
{
    // Leftover answers mean the code under test opened fewer dialogs than the test scripted.
    EXPECT_TRUE(folders.empty() && openFiles.empty() && saveFiles.empty() && modals.empty())
        << "answers queued for dialogs that never opened";
    InstallFailingDialogs();
}

// name and the view pointer are captured by value, so *view must still exist when the action runs.
// Exactly one exact match is required. A failed ASSERT_EQ only returns from the lambda and leaves
// the picker open, which the modal runner then reports as having stayed open.
std::function<void(QDialog&)> PickEntry(const std::string& name, PickerView* view)
{
    return [name, view](QDialog& dialog) {
        if (view) *view = Look(dialog);
        auto& picker = dynamic_cast<TSelectScenariosForm&>(dialog);
        QList<QListWidgetItem*> found = picker.ListBox1->findItems(QString::fromStdString(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name << " is not in the picker";
        picker.ListBox1->setCurrentItem(found.constFirst());
        picker.OKButton->click();
    };
}

// Escape is sent through Qt's key event path, so the dialog's own reject handling decides the
// result.
std::function<void(QDialog&)> PressEscape(PickerView* view)
{
    return [view](QDialog& dialog) {
        if (view) *view = Look(dialog);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    };
}

bool BecomesActive(QWidget& window, bool activate)
{
    if (activate) {
        window.show();
        window.activateWindow();
    }
    // QWidget::isActiveWindow also holds for a window whose owner is active: ask the application instead.
    return QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; });
}

// An empty argument chooses temp, which is declared before folder, so its path is ready here.
// settings is declared first, so the store is redirected before the values below are written.
ControlPanelInFolder::ControlPanelInFolder(const std::string& workingFolder)
    : folder(workingFolder.empty() ? temp.Path() : workingFolder)
{
    // The values are written and synced before TForm1 is constructed, so they are already in the
    // store when the panel is created.
    QSettings store("Kestrane", "Generator");
    store.setValue("Working Folder", QString::fromStdString(folder));
    store.setValue("Show startup screen", "No");
    store.sync();
    form = std::make_unique<TForm1>();
}

ControlPanelInFolder::~ControlPanelInFolder() = default;

// Three grid dimensions, each running from min to max by step. With these numbers, the first two
// span 5 steps of 0.03125 from -0.03125 to 0.125, and the third spans 2 steps of 1 from 0 to 2.
CurveDatabaseSettings ShrunkenBuild()
{
    CurveDatabaseSettings s;
    const double min[3] = {-0.03125, -0.03125, 0.0}, max[3] = {0.125, 0.125, 2.0}, step[3] = {0.03125, 0.03125, 1.0};
    for (int d = 0; d < 3; ++d) {
        s.min[d] = min[d];
        s.max[d] = max[d];
        s.step[d] = step[d];
    }
    s.paths = 100;
    s.threadLimit = 4;
    return s;
}

// With a file name, the default parameter fixture is copied into the panel's working folder first.
// std::filesystem::copy_file throws if a file of that name is already there. Without a name, the
// form gets an empty path. The shrunken build replaces the generator's database settings after the
// form exists.
Editor::Editor(const std::string& file)
{
    std::string path;
    if (!file.empty()) {
        path = panel.File(file);
        std::filesystem::copy_file(FixturePath("dmr_default.param"), path);
    }
    form = std::make_unique<TParametersForm>(&panel.Panel(), QString::fromStdString(path));
    form->Generator->databaseSettings = ShrunkenBuild();
}

Editor::~Editor() = default;

double Editor::Rate(const char* name) const { return form->RateParameters->GetValue(name); }

double Editor::Fund(const char* fund, const char* name) const
{
    return form->Generator->funds.at(fund)->parameters->GetValue(name);
}

ReplacedMessagePump::ReplacedMessagePump(std::function<void()> hook) { SetProcessPendingMessagesHook(std::move(hook)); }

// The destructor installs the program's Qt pump, not whichever hook was in place before the
// constructor ran.
ReplacedMessagePump::~ReplacedMessagePump() { InstallQtMessagePump(); }

// A title counts as cut when it is non-empty and no visible text item in the view's scene shows
// exactly that string. Hidden views are skipped.
std::vector<QString> CutChartTitles(const QWidget& window)
{
    std::vector<QString> cut;
    for (const QChartView* view : window.findChildren<QChartView*>()) {
        if (!view->isVisible()) continue;
        QStringList shown;
        for (const QGraphicsItem* item : view->scene()->items())
            if (const auto* text = dynamic_cast<const QGraphicsTextItem*>(item); text && text->isVisible())
                shown << text->toPlainText();
        QStringList titles{view->chart()->title()};
        for (const QAbstractAxis* axis : view->chart()->axes()) titles << axis->titleText();
        for (const QString& title : titles)
            if (!title.isEmpty() && !shown.contains(title)) cut.push_back(title);
    }
    return cut;
}

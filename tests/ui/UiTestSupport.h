#pragma once
// Helpers for the window tests: the application object, a private settings store, and scripted answers
// to the modal dialogs (folder and file dialogs, the list picker, modal windows).
#include "support/TestSupport.h"
#include "ui/services/ModalDialogs.h"

#include <QString>

#include <deque>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QWidget;
class TForm1;
class TParametersForm;
struct CurveDatabaseSettings;

// Points the per-user settings store at a fresh temporary folder for the test's lifetime, so that a test
// never reads or writes the user's own configuration. Every test starts with an empty store.
class IsolatedSettings {
public:
    IsolatedSettings();
    ~IsolatedSettings();
    const std::string& Folder() const { return folder.Path(); }
    // The file the store keeps its values in.
    std::string File() const;

private:
    TempFolder folder;
};

// Answers modal dialogs in order from queues and records what was asked. A dialog with no queued
// answer fails the test and is cancelled. Installed for its lifetime.
class ScriptedDialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // A path chooses it; nothing cancels the dialog.
    void QueueFolder(const std::optional<QString>& answer) { folders.push_back(Answer(answer)); }
    void QueueOpenFile(const std::optional<QString>& answer) { openFiles.push_back(Answer(answer)); }
    void QueueSaveFile(const std::optional<QString>& answer) { saveFiles.push_back(Answer(answer)); }
    // The dialog is shown and the action runs in place of its modal loop; the action must close it. The
    // dialog's result code is returned.
    void QueueModal(std::function<void(QDialog&)> action) { modals.push_back(std::move(action)); }

    struct FolderRequest {
        QString caption;
        QString start;
    };
    std::vector<FolderRequest> folderRequests;
    std::vector<FileDialogRequest> openRequests;
    std::vector<FileDialogRequest> saveRequests;
    std::vector<QString> modalTitles;

private:
    struct Answer {
        // Not value_or: at -O1 with the sanitizers GCC takes its copy of an empty optional for a read of
        // uninitialised memory.
        explicit Answer(const std::optional<QString>& a) : chosen(a.has_value())
        {
            if (a) path = *a;
        }
        bool chosen;
        QString path;
    };
    static std::optional<QString> Next(std::deque<Answer>& queue, const QString& caption);
    std::deque<Answer> folders;
    std::deque<Answer> openFiles;
    std::deque<Answer> saveFiles;
    std::deque<std::function<void(QDialog&)>> modals;
};

// Runs hook in place of the program's message pump for its lifetime, then puts the program's pump back, so
// that the tests after it (in any order) pump as the program does.
class ReplacedMessagePump {
public:
    explicit ReplacedMessagePump(std::function<void()> hook);
    ~ReplacedMessagePump();
    ReplacedMessagePump(const ReplacedMessagePump&) = delete;
    ReplacedMessagePump& operator=(const ReplacedMessagePump&) = delete;
};

// Whether window becomes the application's active window within a few seconds, pumping messages while it
// waits; with activate, it is shown and asked to become active first.
bool BecomesActive(QWidget& window, bool activate = true);

// The titles of the charts on show in window (chart and axis titles) that the charts cut to "..." for want
// of room; empty when every title is read whole.
std::vector<QString> CutChartTitles(const QWidget& window);

// What the list picker showed when it was answered.
struct PickerView {
    QString caption;
    QString label1;
    QString label2;
    std::vector<std::string> names;
    std::string selected; // the entry selected when the picker opened
};

// Picker answers for ScriptedDialogs::QueueModal: select the entry named name and press OK; press Escape.
// Each records what the picker showed into view when given.
std::function<void(QDialog&)> PickEntry(const std::string& name, PickerView* view = nullptr);
std::function<void(QDialog&)> PressEscape(PickerView* view = nullptr);

// A control panel on a private settings store, its working folder a fresh temporary folder (or the given
// one), as the windows opened from the panel see it. The start-up window is not asked for.
class ControlPanelInFolder {
public:
    explicit ControlPanelInFolder(const std::string& workingFolder = std::string());
    ~ControlPanelInFolder();
    const std::string& Folder() const { return folder; }
    std::string File(const std::string& name) const { return folder + "/" + name; }
    TForm1& Panel() { return *form; }

private:
    IsolatedSettings settings;
    TempFolder temp;
    std::string folder;
    std::unique_ptr<TForm1> form;
};

// A yield-curve database grid small enough to build in a moment, wide enough for today's curves.
CurveDatabaseSettings ShrunkenBuild();

// A parameter editor opened from a control panel on a temporary working folder: on the built-in values,
// or on a copy of the default parameter file named file; its database build is shrunken.
struct Editor {
    ControlPanelInFolder panel;
    std::unique_ptr<TParametersForm> form;
    explicit Editor(const std::string& file = std::string());
    ~Editor();
    double Rate(const char* name) const;
    double Fund(const char* fund, const char* name) const;
};

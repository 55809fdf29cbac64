#pragma once
// Every modal dialog of the windows goes through here: the folder and file dialogs and the modal run of a
// window (the list picker, modal windows). The program uses the Qt dialogs; a test installs handlers that
// answer without a person.
#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

struct FileDialogRequest {
    QString caption;
    QString folder;        // where the dialog starts
    QString filter;        // Qt filter text, e.g. "parameter files (*.param)"
    QString defaultSuffix; // added to a typed name without extension
    QString fileName;      // the name the dialog proposes
};

// The chosen folder, or nothing when the user cancels.
std::optional<QString> ChooseFolder(QWidget* parent, const QString& caption, const QString& startFolder);
// The chosen file to open / to save, or nothing when the user cancels.
std::optional<QString> ChooseOpenFile(QWidget* parent, const FileDialogRequest& request);
std::optional<QString> ChooseSaveFile(QWidget* parent, const FileDialogRequest& request);
// Runs dialog modally and returns its result code (QDialog::Accepted or Rejected).
int ExecModal(QDialog& dialog);

using FolderChooser = std::function<std::optional<QString>(QWidget*, const QString& caption, const QString& start)>;
using FileChooser = std::function<std::optional<QString>(QWidget*, const FileDialogRequest&)>;
using ModalRunner = std::function<int(QDialog&)>;

// An empty handler restores the Qt dialog.
void SetFolderChooser(FolderChooser chooser);
void SetOpenFileChooser(FileChooser chooser);
void SetSaveFileChooser(FileChooser chooser);
void SetModalRunner(ModalRunner runner);

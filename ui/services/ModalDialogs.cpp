/*
 * Routes the folder, open and save dialogs and any modal run through one set of handlers: each
 * entry point calls the installed handler when there is one, else runs the Qt dialog itself. The
 * handlers live in one function-local static and are replaced only through the four setters.
 * Cancelling always maps to an empty optional, whether from the Qt dialog or a handler.
 */
#include "ui/services/ModalDialogs.h"

#include <QDialog>
#include <QFileDialog>

namespace {

// An empty std::function member means nothing is installed for that dialog.
struct Handlers {
    FolderChooser folder;
    FileChooser openFile;
    FileChooser saveFile;
    ModalRunner modal;
};

// Created on first use, so setters may run before any dialog is asked for.
Handlers& Installed()
{
    static Handlers handlers;
    return handlers;
}

void Prepare(QFileDialog& dialog, const FileDialogRequest& request)
{
    dialog.setWindowTitle(request.caption);
    dialog.setDirectory(request.folder);
    // An empty filter or file name leaves the dialog's own defaults in place.
    if (!request.filter.isEmpty()) dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
}

std::optional<QString> FirstSelected(QFileDialog& dialog)
{
    // Rejected, or accepted with nothing selected, both give nothing; of several selections only
    // the first is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

std::optional<QString> ChooseFolder(QWidget* parent, const QString& caption, const QString& startFolder)
{
    if (Installed().folder) return Installed().folder(parent, caption, startFolder);
    QString folder = QFileDialog::getExistingDirectory(parent, caption, startFolder);
    // The Qt call returns an empty text when cancelled.
    if (folder.isEmpty()) return std::nullopt;
    return folder;
}

std::optional<QString> ChooseOpenFile(QWidget* parent, const FileDialogRequest& request)
{
    if (Installed().openFile) return Installed().openFile(parent, request);
    QFileDialog dialog(parent);
    Prepare(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only a file that already exists can be accepted for opening.
    dialog.setFileMode(QFileDialog::ExistingFile);
    return FirstSelected(dialog);
}

std::optional<QString> ChooseSaveFile(QWidget* parent, const FileDialogRequest& request)
{
    if (Installed().saveFile) return Installed().saveFile(parent, request);
    QFileDialog dialog(parent);
    Prepare(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A new name may be typed, since a save usually creates its file.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The windows ask their own "File exists" question; the dialog must not ask a second one.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return FirstSelected(dialog);
}

int ExecModal(QDialog& dialog)
{
    // The handler's code is returned in place of exec, so it must be Accepted or Rejected like the
    // dialog's.
    if (Installed().modal) return Installed().modal(dialog);
    return dialog.exec();
}

// Passing an empty handler puts the Qt dialog back for that kind.
void SetFolderChooser(FolderChooser chooser) { Installed().folder = std::move(chooser); }
void SetOpenFileChooser(FileChooser chooser) { Installed().openFile = std::move(chooser); }
void SetSaveFileChooser(FileChooser chooser) { Installed().saveFile = std::move(chooser); }
void SetModalRunner(ModalRunner runner) { Installed().modal = std::move(runner); }

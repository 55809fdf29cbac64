#pragma once
// Turns a folder of another generator's (AIRG) scenario files into a scenario set of the working folder:
// seventeen of its files are copied unchanged under the system's own file names, so that the statistics
// windows read them like a generated set. Nothing is converted: the files must already hold what the
// set's readers expect (rates as decimals, fund files of cumulative wealth from 1), and the copies are read
// as the set's reader reads them before they replace the set's folder.
#include "data/ScenarioFilesCheck.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class AtomicFileGroupClass;
class QLabel;
class QLineEdit;
class QPushButton;

class TImportAIRGForm : public QWidget {
    Q_OBJECT
public:
    explicit TImportAIRGForm(QWidget* owner);
    ~TImportAIRGForm() override;

    // One row of the import table: the source file's key and the system's name of what it holds.
    struct ImportRow {
        const char* key;
        const char* systemName;
    };
    static const ImportRow kImportRows[17];

    // Runs the folder dialog; an accepted folder is kept and shown.
    void SelectFolderButtonClick();
    // After the folder dialog was accepted: the folder is kept and shown in FolderNameLabel.
    void OnClickSelectFolder(const std::string& folder);
    void ImportButtonClick();
    // A source file as the import found it when it started: its size, or why it is left out.
    struct SourceAtStart {
        bool present = false;
        unsigned long long size = 0;
        std::string absence;   // "not found", "cannot be read"
    };
    // The source file of a key, as the import finds it now.
    SourceAtStart LookAtSource(const std::string& key) const;

    enum class ImportOutcome {
        Copied,
        LeftOut,        // absent when the import started: the new set has no file of that row
        SourceFailed,   // failed while it was copied (a read error, gone, cut short): nothing may be committed
        SaveFailed,     // the save itself failed (a full disk): nothing may be committed
    };
    // One row of the table into the set's group save, with what went wrong in failure; staged is where a
    // copy lies until the group's commit.
    ImportOutcome ImportFile(AtomicFileGroupClass& group, const std::string& key, const std::string& targetEnding,
                             const SourceAtStart& atStart, std::string& failure, std::string& staged);
    void HelpButtonClick();

    QPushButton* SelectFolderButton;
    QLabel* FolderNameLabel;
    QLabel* Label2;
    QLineEdit* SuffixEdit;
    QLabel* Label1;
    QLineEdit* ScenarioSetNameEdit;
    QLabel* Label3;
    QPushButton* ImportButton;
    QPushButton* HelpButton;

    // Taken at each import, paths whole; SourceFolder is the folder chosen last (empty until one is).
    std::string SourceFolder;
    std::string Suffix;
    std::string SetName;
    std::string TargetFolder;
    std::string WorkingFolder;
    bool importRunning = false;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The copies read as the set's reader reads them, with the wait window naming each source file; the
    // first that does not read, with the reader's reason.
    std::optional<ScenarioFileCheckFailure> CheckCopies(const std::vector<ScenarioFileToCheck>& copies,
                                                        const std::vector<std::string>& copiedFrom);
    // The names of the target folder's files of the set's name that this import would not replace, or of
    // all its files of the set's name.
    std::vector<std::string> FilesOfTheSet(bool othersOnly) const;
};

// The newest AIRG import window.
extern TImportAIRGForm* ImportAIRGForm;

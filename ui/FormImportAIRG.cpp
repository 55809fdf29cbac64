#include "ui/FormImportAIRG.h"

#include "data/AtomicSave.h"
#include "data/PlatformHelpers.h"
#include "data/SaveFailure.h"
#include "data/SaveFileSystem.h"
#include "data/ScenarioFilesCheck.h"
#include "data/ScenarioSetFolder.h"
#include "data/ScenarioSetName.h"
#include "data/UiSeams.h"
#include "ui/FormHelpBrowser.h"
#include "ui/services/BusyScope.h"
#include "ui/services/HandlerGuard.h"
#include "ui/services/ModalDialogs.h"
#include "ui/widgets/NewWidgets.h"
#include "ui/widgets/WindowFrame.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cerrno>
#include <filesystem>
#include <set>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

TImportAIRGForm* ImportAIRGForm = nullptr;

const TImportAIRGForm::ImportRow TImportAIRGForm::kImportRows[17] = {
    {"UST_3m", "3mo"},
    {"UST_6m", "6mo"},
    {"UST_1y", "1yr"},
    {"UST_2y", "2yr"},
    {"UST_3y", "3yr"},
    {"UST_5y", "5yr"},
    {"UST_7y", "7yr"},
    {"UST_10y", "10yr"},
    {"UST_20y", "20yr"},
    {"UST_30y", "30yr"},
    {"MONEY", "Money market"},
    {"INTGOV", "Intermediate govt"},
    {"LTCORP", "Long corp bond"},
    {"US", "Diversified equity"},
    {"INT", "International"},
    {"SMALL", "Intermediate risk equity"},
    {"AGGR", "Aggressive equity"},
};

namespace {

const char* const kNoFolder = "No folder selected";

void Information(const std::string& text) { ShowMessageBox(text, "Information", MessageIcon::Information); }

// A suffix that could lead outside the chosen folder, or that no file name can hold, names no AIRG file.
bool IsUsableSuffix(const std::string& suffix)
{
    for (unsigned char c : suffix)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    return true;
}

} // namespace

TImportAIRGForm::TImportAIRGForm(QWidget* owner)
    : QWidget(owner, Qt::Window | kTitleAndCloseBox)
{
    ImportAIRGForm = this;
    setObjectName("ImportAIRGForm");
    setWindowTitle("Import AIRG scenarios");

    SelectFolderButton = NewButton(this, "SelectFolderButton", "Select folder containing scenario files");
    FolderNameLabel = NewLabel(this, "FolderNameLabel", kNoFolder);
    Label2 = NewLabel(this, "Label2", "Filename suffix included in all AIRG file names:");
    SuffixEdit = new QLineEdit(this);
    SuffixEdit->setObjectName("SuffixEdit");
    Label1 = NewLabel(this, "Label1", "Name for this set of scenarios");
    ScenarioSetNameEdit = new QLineEdit(this);
    ScenarioSetNameEdit->setObjectName("ScenarioSetNameEdit");
    Label3 = NewLabel(this, "Label3", "Note: Scenarios must be at least 50 years long to work with this program");
    Label3->setStyleSheet("color: grey;");
    ImportButton = NewButton(this, "ImportButton", "Import AIRG scenarios");
    QFont bold = ImportButton->font();
    bold.setBold(true);
    ImportButton->setFont(bold);
    HelpButton = NewButton(this, "HelpButton", "Help");

    auto* folder = new QHBoxLayout;
    folder->addWidget(SelectFolderButton);
    folder->addWidget(FolderNameLabel, 1);
    auto* fields = new QGridLayout;
    fields->addWidget(Label2, 0, 0);
    fields->addWidget(SuffixEdit, 0, 1);
    fields->addWidget(Label1, 1, 0);
    fields->addWidget(ScenarioSetNameEdit, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ImportButton);
    buttons->addWidget(HelpButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(folder);
    layout->addLayout(fields);
    layout->addWidget(Label3);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setFixedSize(720, 234);

    ConnectHandler(SelectFolderButton, &QPushButton::clicked, this, &TImportAIRGForm::SelectFolderButtonClick);
    ConnectHandler(ImportButton, &QPushButton::clicked, this, &TImportAIRGForm::ImportButtonClick);
    ConnectHandler(HelpButton, &QPushButton::clicked, this, &TImportAIRGForm::HelpButtonClick);
}

TImportAIRGForm::~TImportAIRGForm()
{
    if (ImportAIRGForm == this) ImportAIRGForm = nullptr;
}

void TImportAIRGForm::closeEvent(QCloseEvent* event)
{
    // The import still checks the copied files: the window stays until it returns.
    if (importRunning) {
        event->ignore();
        return;
    }
    event->accept();
}

void TImportAIRGForm::SelectFolderButtonClick()
{
    const std::optional<QString> folder = ChooseFolder(this, "Select the folder containing AIRG scenarios to import",
                                                       QString::fromStdString(SourceFolder));
    if (folder) OnClickSelectFolder(folder->toStdString());
}

void TImportAIRGForm::OnClickSelectFolder(const std::string& folder)
{
    SourceFolder = folder;
    FolderNameLabel->setText(QString::fromStdString(folder));
}

std::vector<std::string> TImportAIRGForm::FilesOfTheSet(bool othersOnly) const
{
    std::set<std::string> replaced;
    if (othersOnly)
        for (const ImportRow& row : kImportRows) replaced.insert(SetName + "_" + row.systemName + ".csv");
    const std::string prefix = SetName + "_";
    std::vector<std::string> files;
    std::error_code error;
    for (fs::directory_iterator it(PathFromUtf8(TargetFolder), error), end; !error && it != end; it.increment(error)) {
        const std::string name = Utf8FromPath(it->path().filename());
        if (name.compare(0, prefix.size(), prefix) == 0 && !replaced.count(name)) files.push_back(name);
    }
    return files;
}

TImportAIRGForm::SourceAtStart TImportAIRGForm::LookAtSource(const std::string& key) const
{
    const std::string from = SourceFolder + "/" + key + Suffix + ".csv";
    SourceAtStart source;
    std::error_code error;
    const fs::file_status status = fs::status(PathFromUtf8(from), error);
    if (!fs::exists(status)) {
        source.absence = "not found";
        return source;
    }
    const std::uintmax_t size = fs::file_size(PathFromUtf8(from), error);
    if (!fs::is_regular_file(status) || error || ::access(from.c_str(), R_OK) != 0) {
        source.absence = "cannot be read";
        return source;
    }
    source.present = true;
    source.size = size;
    return source;
}

void TImportAIRGForm::ImportButtonClick()
{
    if (importRunning) return;
    if (SourceFolder.empty()) {
        Information("Please select the folder from which to import.");
        return;
    }
    const std::string name = ScenarioSetNameEdit->text().toStdString();
    if (name.empty()) {
        Information("Please specify a name for this scenario set.");
        return;
    }
    // The name becomes a folder of the working folder: one that would lie elsewhere creates nothing.
    if (const std::string problem = SetNameProblem(::WorkingFolder(), name); !problem.empty()) {
        Information(problem);
        return;
    }
    const std::string suffix = SuffixEdit->text().toStdString();
    if (!IsUsableSuffix(suffix)) {
        Information("The suffix " + suffix + " names no AIRG file: a file name's suffix cannot hold \"/\", \"\\\" "
                    "or a control character.");
        return;
    }
    Suffix = suffix;
    SetName = name;
    WorkingFolder = ::WorkingFolder();
    TargetFolder = WorkingFolder + "/" + SetName;

    if (const std::string problem = SetFolderProblem(WorkingFolder, TargetFolder); !problem.empty()) {
        ShowMessageBox(problem, "Error", MessageIcon::Error);
        return;
    }
    // A set of that name made otherwise (a generated one) would end up a mixture: the user decides.
    if (!FilesOfTheSet(true).empty() &&
        ShowMessageBox("The folder " + SetName + " already holds other scenario files.  Do you wish to import into it?",
                       "File exists", MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    const bool earlierSet = !FilesOfTheSet(false).empty();
    bool made = false;
    if (const std::string problem = PrepareSetFolder(TargetFolder, SetName, made); !problem.empty()) {
        RemoveSetFolderIfMade(TargetFolder, made);
        ShowMessageBox(problem, "Error", MessageIcon::Error);
        return;
    }

    BusyScope busy(importRunning, {ImportButton, SelectFolderButton});
    // Which files the import takes is settled now: a file missing now is left out of the new set, one that
    // fails later (a read error, a folder gone midway, a file cut short) stops the import.
    std::vector<SourceAtStart> sources;
    for (const ImportRow& row : kImportRows) sources.push_back(LookAtSource(row.key));

    // The files go into the set's folder through one group save, like every set: the folder holds the
    // whole previous set until the new one replaces it whole, whatever stops the import midway.
    AtomicFileGroupClass group(SetSaveMode::OwnFolder);
    std::string notCopied;
    // The copies as the set's reader will take them, and the source file of each.
    std::vector<ScenarioFileToCheck> copies;
    std::vector<std::string> copiedFrom;
    auto abandon = [&](const std::string& failure) {
        group.DiscardAll();
        RemoveSetFolderIfMade(TargetFolder, made);
        ShowMessageBox("The import was abandoned: " + failure + "\nNothing was imported" +
                           (earlierSet ? ": the earlier set " + SetName + " is unchanged." : "."),
                       "Error", MessageIcon::Error);
    };
    for (std::size_t i = 0; i < std::size(kImportRows); ++i) {
        const ImportRow& row = kImportRows[i];
        std::string failure;
        std::string staged;
        switch (ImportFile(group, row.key, row.systemName, sources[i], failure, staged)) {
        case ImportOutcome::Copied:
            copies.push_back({staged, i < std::size_t{IntScenarioClass::numRates} ? ScenarioFileKind::Rate
                                                                                  : ScenarioFileKind::Fund});
            copiedFrom.push_back(SourceFolder + "/" + row.key + Suffix + ".csv");
            break;
        case ImportOutcome::LeftOut:
            notCopied += "\n" + failure;
            break;
        case ImportOutcome::SourceFailed:
            abandon(failure);
            return;
        case ImportOutcome::SaveFailed:
            group.DiscardAll();
            RemoveSetFolderIfMade(TargetFolder, made);
            ShowMessageBox(SetSaveFailureText(group.Failure().reason.empty() ? LastSaveFailure() : group.Failure()) +
                               "\nNothing was imported: the folder " + TargetFolder + " is as it was.",
                           "Error", MessageIcon::Error);
            return;
        }
    }
    // The copies must read as a set before they replace one: a source damaged before the import started
    // (cut short, an empty line inside, fewer scenarios than the others) would otherwise replace a good set.
    if (const auto bad = CheckCopies(copies, copiedFrom)) {
        abandon(copiedFrom[bad->file] + " does not read as a scenario set's file (" + bad->reason + ")");
        return;
    }
    if (copies.empty()) {
        // Nothing to import: the folder keeps what it held.
        group.DiscardAll();
        RemoveSetFolderIfMade(TargetFolder, made);
    } else if (!group.CommitAll()) {
        RemoveSetFolderIfMade(TargetFolder, made);
        ShowMessageBox(SetSaveFailureText(group.Failure()), "Error", MessageIcon::Error);
        return;
    }
    const std::string missing = "These files of " + SourceFolder + " were not copied:" + notCopied;
    if (notCopied.empty()) Information("File import completed.");
    else if (copies.empty())
        ShowMessageBox(missing + "\nNothing was imported.", "Import incomplete", MessageIcon::Warning);
    else
        ShowMessageBox(missing + "\nThe set " + SetName + " was imported without them: it holds no file of their kind.",
                       "Import incomplete", MessageIcon::Warning);
}

std::optional<ScenarioFileCheckFailure> TImportAIRGForm::CheckCopies(const std::vector<ScenarioFileToCheck>& copies,
                                                                     const std::vector<std::string>& copiedFrom)
{
    if (copies.empty()) return std::nullopt;
    // Large sets take a while to read: the wait window names the file being checked.
    std::unique_ptr<WaitWindowInterface> wait = CreateWaitWindow();
    wait->Show();
    auto failure = CheckScenarioFiles(copies, [&](std::size_t file) {
        wait->SetText("Checking " + copiedFrom[file]);
        ProcessPendingMessages();
    });
    wait->Close();
    return failure;
}

namespace {

// A row the new set goes without: a member whose file is taken out of the new folder before the commit,
// so that the commit removes the previous set's file of that name with the rest of the previous set
// instead of keeping it beside the new files as one of the user's own. False when the save itself failed.
bool LeaveOut(AtomicFileGroupClass& group, const std::string& target)
{
    AtomicFileClass* member = group.Add(target);
    if (!member || !member->Finish()) return false;
    std::error_code error;
    fs::remove(member->TemporaryPath(), error);
    return !error;
}

// A source file open for the copy, closed on every way out.
struct OpenSource {
    int fd = -1;
    ~OpenSource()
    {
        if (fd >= 0) SaveFiles().CloseFile(fd);
    }
};

} // namespace

TImportAIRGForm::ImportOutcome TImportAIRGForm::ImportFile(AtomicFileGroupClass& group, const std::string& key,
                                                           const std::string& targetEnding,
                                                           const SourceAtStart& atStart, std::string& failure,
                                                           std::string& staged)
{
    const std::string name = key + Suffix + ".csv";
    const std::string from = SourceFolder + "/" + name;
    const std::string to = TargetFolder + "/" + SetName + "_" + targetEnding + ".csv";
    if (!atStart.present) {
        failure = name + ": " + atStart.absence;
        return LeaveOut(group, to) ? ImportOutcome::LeftOut : ImportOutcome::SaveFailed;
    }
    SaveFileSystem& files = SaveFiles();
    OpenSource source;
    if (const int error = files.OpenToRead(from, source.fd)) {
        source.fd = -1;
        failure = from + " could not be opened any more (" + SystemReason(error) + ")";
        return ImportOutcome::SourceFailed;
    }
    struct stat status {};
    if (::fstat(source.fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        failure = from + " is no longer a file";
        return ImportOutcome::SourceFailed;
    }
    AtomicFileClass* member = group.Add(to);
    if (!member) return ImportOutcome::SaveFailed;
    staged = member->TemporaryPath();
    std::vector<char> buffer(std::size_t{1} << 20);
    unsigned long long copied = 0;
    for (;;) {
        std::size_t got = 0;
        const int error = files.Read(source.fd, buffer.data(), buffer.size(), got);
        if (error == EINTR) continue;
        if (error) {
            failure = from + " could not be read (" + SystemReason(error) + ")";
            return ImportOutcome::SourceFailed;
        }
        if (got == 0) break;
        if (!member->Write(buffer.data(), got)) return ImportOutcome::SaveFailed;
        copied += got;
    }
    if (copied < atStart.size) {
        failure = from + " ended after " + std::to_string(copied) + " bytes, where it held " +
                  std::to_string(atStart.size) + " when the import started";
        return ImportOutcome::SourceFailed;
    }
    // Written out now, so that the memory of one file is freed before the next.
    return member->Flush() ? ImportOutcome::Copied : ImportOutcome::SaveFailed;
}

void TImportAIRGForm::HelpButtonClick()
{
    HelpForm = new THelpForm(this, "Dealing with external files.htm");
    HelpForm->show();
}

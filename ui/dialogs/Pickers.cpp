#include "ui/dialogs/Pickers.h"

#include "data/AtomicSave.h"
#include "data/PlatformHelpers.h"
#include "data/RestoreNoticeScope.h"
#include "data/ScenarioSet.h"
#include "data/UiSeams.h"
#include "ui/dialogs/FormSelectScenarios.h"
#include "ui/services/ModalDialogs.h"
#include "ui/services/WindowInUse.h"

#include <QLabel>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

// A working folder that is not there is said so plainly, before the listing would report it as a
// file-system error.
bool WorkingFolderThere(const std::string& folder)
{
    std::error_code error;
    if (std::filesystem::is_directory(PathFromUtf8(folder), error)) return true;
    ShowMessageBox("The working folder " + folder + " does not exist", "Error", MessageIcon::Error);
    return false;
}

// What a save left while it ran or was killed (a temporary, a set's folder set aside) is no file or set of
// the user's to choose: the next save of that target clears it away.
std::vector<std::string> WithoutSaveWorkingNames(std::vector<std::string> names)
{
    names.erase(std::remove_if(names.begin(), names.end(), IsSaveWorkingName), names.end());
    return names;
}

std::string RunPicker(const std::vector<std::string>& names, const QString& caption, const QString& label1,
                      const QString& purpose)
{
    TSelectScenariosForm& picker = SharedPicker();
    // Shown over the window in use, which gets the focus back when it closes.
    ReturnFocusToWindowInUse focus;
    QWidget* owner = focus.Owner();
    if (owner && owner != &picker && picker.parentWidget() != owner) picker.setParent(owner, picker.windowFlags());
    picker.setWindowTitle(caption);
    picker.Label1->setText(label1);
    picker.Label2->setText(purpose);
    picker.FillList(names);
    picker.ShowModal();
    return picker.Selection;
}

std::string SelectFile(const std::string& extension, const QString& caption, const QString& label1,
                       const QString& purpose, const std::string& emptyMessage)
{
    const std::string folder = WorkingFolder();
    if (!WorkingFolderThere(folder)) return std::string();
    std::vector<std::string> names = WithoutSaveWorkingNames(ListFilesWithExtension(folder, extension));
    if (names.empty()) {
        ShowMessageBox(emptyMessage, "Information", MessageIcon::Information);
        return std::string();
    }
    std::string selection = RunPicker(names, caption, label1, purpose);
    if (selection.empty()) return std::string();
    return folder + "/" + selection;
}

} // namespace

TSelectScenariosForm& SharedPicker()
{
    if (!SelectScenariosForm) SelectScenariosForm = new TSelectScenariosForm(nullptr);
    return *SelectScenariosForm;
}

std::string SelectParameterSet(const QString& purpose)
{
    return SelectFile(".param", "Available parameter sets", "Select a parameter set", purpose,
                      "There are no parameter files in the working folder.");
}

std::string SelectCurveDatabase(const QString& purpose)
{
    return SelectFile(".curves", "Available yeild curve databases", "Select a curve database", purpose,
                      "There are no yield curve databases in the working folder.  To create one, use the "
                      "Calibrate | Show parms... menu item then click the button to create a yield curve database.");
}

std::unique_ptr<ScenarioSetClass> SelectAndReadScenarioSet(ScenarioKind kind)
{
    const std::string working = WorkingFolder();
    if (!WorkingFolderThere(working)) return nullptr;
    // The listing and the open meet the same sets: one that cannot be put back is told once.
    const RestoreNoticeScopeClass oneNotice;
    // Sets an interrupted save left aside are listed again under their names.
    RestoreSetFolders(working);
    std::vector<std::string> folders = WithoutSaveWorkingNames(ListSubfolders(working));
    if (folders.empty()) {
        ShowMessageBox("There are no scenario sets in the working folder.  To generate scenarios, use the menu's "
                       "Generate command.",
                       "Information", MessageIcon::Information);
        return nullptr;
    }
    std::string selection = RunPicker(folders, "Available scenario folders", "Select a set of scenarios", "for analysis");
    if (selection.empty()) return nullptr;
    const std::string folder = working + "/" + selection;
    auto set = std::make_unique<ScenarioSetClass>();
    const bool read = kind == ScenarioKind::InterestRates ? set->ReadInterestScenarios(folder)
                                                          : set->ReadFundScenarios(folder);
    if (!read) return nullptr;
    set->name = ScenarioSetClass::NameFromPath(folder);
    return set;
}

std::optional<std::string> ChooseCIR3ParameterFile(QWidget* parent)
{
    FileDialogRequest request;
    request.caption = "Open";
    request.folder = QString::fromStdString(WorkingFolder());
    request.filter = "parameter files (*.param)";
    request.defaultSuffix = "param";
    std::optional<QString> file = ChooseOpenFile(parent, request);
    if (!file) return std::nullopt;
    return file->toStdString();
}

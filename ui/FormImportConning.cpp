/*
 * Turns one Conning scenario file into a scenario set of the working folder. Choosing a file reads
 * its heading row into HeaderRows, and every change of a column spin box shows the heading at that
 * column, so the user can match the ten rate and ten fund rows to the file's columns. The import
 * button checks the file, the set's name and its folder, then ImportFile hands Shape and the
 * chosen columns to ConningImportClass, which reads the file and saves the set. The importRunning
 * flag keeps the window open and stops a second import while one runs.
 */
#include "ui/FormImportConning.h"

#include "data/ScenarioSet.h"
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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

TImportConningForm* ImportConningForm = nullptr;

namespace {

// The rate rows in the order of RateSpinEdits: index k is the same row in the labels, the spin
// boxes and ConningColumns::rate.
const char* const kRateRows[10] = {"3 mo", "6 mo", "1 yr", "2 yr", "3 yr", "5 yr", "7 yr", "10 yr", "20 yr", "30 yr"};
// The fund rows in the order of FundSpinEdits, matched by index to ConningColumns::fund.
const char* const kFundRows[10] = {"Money market",         "Intermediate govt",  "Corp bond 1-5",
                                   "Corp bond 5-10",       "Long corp bond",     "High yeild bond",
                                   "Diversified equity",   "International equity", "Medium risk equity",
                                   "Aggressive equity"};
const char* const kNoFileHeading = "no file selected";

void Information(const std::string& text) { ShowMessageBox(text, "Information", MessageIcon::Information); }

// The full int range lets any number be entered; OnChangeCol shows an empty heading for a column
// the file lacks.
QSpinBox* NewColumnSpinEdit(QWidget* parent, const std::string& name, int value)
{
    // Column numbers have no limits: one outside the file is told when the headings or the rows are read.
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromStdString(name));
    spin->setRange(INT_MIN, INT_MAX);
    spin->setValue(value);
    return spin;
}

// Puts a comma before each group of three digits, counted from the right: 1234567 has seven
// digits, so a comma goes in at 4 ("1234,567") and then at 1 ("1,234,567").
std::string GroupedNumber(long long n)
{
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

// Disabled boxes: they show a shape to the user but cannot change it.
QSpinBox* NewShapeSpinEdit(QWidget* parent, const char* name, int value)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(0, INT_MAX);
    spin->setValue(value);
    spin->setEnabled(false);
    return spin;
}

// The one shape the import reads, as the window and its messages say it.
std::string ShapeText(const ConningShape& shape)
{
    // Computed in long long, so the product of two int counts cannot overflow: 10,000 scenarios of
    // 1,200 months give 1,201 rows each and 10,000 × 1,201 + 1 = 12,010,001 lines.
    const long long rows = static_cast<long long>(shape.months) + 1;
    const long long lines = static_cast<long long>(shape.scenarios) * rows + 1;
    return "The file is read as one heading row, then " + GroupedNumber(shape.scenarios) + " scenarios of " +
           GroupedNumber(rows) + " rows each (months 0 to " + GroupedNumber(shape.months) + "): " +
           GroupedNumber(lines) + " lines in all.";
}

} // namespace

TImportConningForm::TImportConningForm(QWidget* owner)
    : QWidget(owner, Qt::Window | kTitleAndCloseBox)
{
    ImportConningForm = this;
    setObjectName("ImportConningForm");
    setWindowTitle("Import Conning scenarios");

    SelectFileButton = NewButton(this, "SelectFileButton", "Select file to import...");
    FileNameLabel = NewLabel(this, "FileNameLabel", "No file selected");
    Label46 = NewLabel(this, "Label46", "Number of scenarios:");
    // The import reads Shape, not the values of these two boxes.
    NumScenariosSpinEdit = NewShapeSpinEdit(this, "NumScenariosSpinEdit", 10000);
    Label47 = NewLabel(this, "Label47", "Scenario length in years:");
    SpinEdit22 = NewShapeSpinEdit(this, "SpinEdit22", 100);
    ShapeLabel = NewLabel(this, "ShapeLabel", QString::fromStdString(ShapeText(Shape)));
    ShapeLabel->setWordWrap(true);
    Label25 = NewLabel(this, "Label25", "Name for this set of scenarios");
    ScenarioSetNameEdit = new QLineEdit(this);
    ScenarioSetNameEdit->setObjectName("ScenarioSetNameEdit");
    TreasuryRatesLabel = NewLabel(this, "TreasuryRatesLabel", "----------Treasury bond rates -------------");
    Label21 = NewLabel(this, "Label21", "column:");
    Label23 = NewLabel(this, "Label23", "column heading:");
    FundReturnsLabel = NewLabel(this, "FundReturnsLabel", "--------------Fund returns--------------");
    Label22 = NewLabel(this, "Label22", "column:");
    Label24 = NewLabel(this, "Label24", "column heading(*) :");
    // The default-built ConningColumns gives each spin box its starting column.
    const ConningColumns defaults;
    for (int k = 0; k < 10; ++k) {
        const std::string rateRow = "RateRowLabel" + std::to_string(k);
        const std::string fundRow = "FundRowLabel" + std::to_string(k);
        RateRowLabels[k] = NewLabel(this, rateRow.c_str(), kRateRows[k]);
        // Rate boxes are named SpinEdit1 to SpinEdit10 and fund boxes SpinEdit11 to SpinEdit20;
        // their heading labels are Label26 to Label35 and Label36 to Label45.
        RateSpinEdits[k] = NewColumnSpinEdit(this, "SpinEdit" + std::to_string(k + 1), defaults.rate[k]);
        RateHeadingLabels[k] = NewLabel(this, ("Label" + std::to_string(26 + k)).c_str(), kNoFileHeading);
        FundRowLabels[k] = NewLabel(this, fundRow.c_str(), kFundRows[k]);
        FundSpinEdits[k] = NewColumnSpinEdit(this, "SpinEdit" + std::to_string(k + 11), defaults.fund[k]);
        FundHeadingLabels[k] = NewLabel(this, ("Label" + std::to_string(36 + k)).c_str(), kNoFileHeading);
    }
    Memo1 = NewMemo(this, "Memo1",
                    {"(*) Two successive columns are imported:  Price return and",
                     "Income return.  Only the Price return column heading is shown."});
    ImportButton = NewButton(this, "ImportButton", "Import Conning scenarios");
    QFont bold = ImportButton->font();
    bold.setBold(true);
    ImportButton->setFont(bold);
    HelpButton = NewButton(this, "HelpButton", "Help");

    auto* file = new QHBoxLayout;
    file->addWidget(SelectFileButton);
    file->addWidget(FileNameLabel, 1);
    auto* shape = new QHBoxLayout;
    shape->addWidget(Label46);
    shape->addWidget(NumScenariosSpinEdit);
    shape->addWidget(Label47);
    shape->addWidget(SpinEdit22);
    shape->addStretch(1);
    auto* name = new QHBoxLayout;
    name->addWidget(Label25);
    name->addWidget(ScenarioSetNameEdit, 1);
    auto* grid = new QGridLayout;
    grid->addWidget(TreasuryRatesLabel, 0, 0, 1, 3);
    grid->addWidget(FundReturnsLabel, 0, 3, 1, 3);
    grid->addWidget(Label21, 1, 1);
    grid->addWidget(Label23, 1, 2);
    grid->addWidget(Label22, 1, 4);
    grid->addWidget(Label24, 1, 5);
    for (int k = 0; k < 10; ++k) {
        grid->addWidget(RateRowLabels[k], k + 2, 0);
        grid->addWidget(RateSpinEdits[k], k + 2, 1);
        grid->addWidget(RateHeadingLabels[k], k + 2, 2);
        grid->addWidget(FundRowLabels[k], k + 2, 3);
        grid->addWidget(FundSpinEdits[k], k + 2, 4);
        grid->addWidget(FundHeadingLabels[k], k + 2, 5);
    }
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(5, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Memo1, 1);
    buttons->addWidget(ImportButton);
    buttons->addWidget(HelpButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(file);
    layout->addLayout(shape);
    layout->addWidget(ShapeLabel);
    layout->addLayout(name);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setFixedSize(776, 585);

    ConnectHandler(SelectFileButton, &QPushButton::clicked, this, &TImportConningForm::SelectFileButtonClick);
    // Connected after every box has its starting value, so building the window triggers no refresh
    // before a file is read.
    for (QSpinBox* spin : RateSpinEdits) ConnectHandler(spin, &QSpinBox::valueChanged, this, &TImportConningForm::OnChangeCol);
    for (QSpinBox* spin : FundSpinEdits) ConnectHandler(spin, &QSpinBox::valueChanged, this, &TImportConningForm::OnChangeCol);
    ConnectHandler(ImportButton, &QPushButton::clicked, this, &TImportConningForm::ImportButtonClick);
    ConnectHandler(HelpButton, &QPushButton::clicked, this, &TImportConningForm::HelpButtonClick);
}

TImportConningForm::~TImportConningForm()
{
    if (ImportConningForm == this) ImportConningForm = nullptr;
}

void TImportConningForm::closeEvent(QCloseEvent* event)
{
    // The import still writes the set's files: the window stays until it returns.
    if (importRunning) {
        event->ignore();
        return;
    }
    event->accept();
}

void TImportConningForm::SelectFileButtonClick()
{
    FileDialogRequest request;
    request.filter = "csv files (*.csv)";
    request.defaultSuffix = "csv";
    request.fileName = QString();
    const std::optional<QString> chosen = ChooseOpenFile(this, request);
    if (!chosen) return;
    FileNameLabel->setText(*chosen);
    SourceFile = chosen->toStdString();
    // The headings must be read before OnChangeCol, or the labels would still show the previous
    // file's headings.
    ReadHeaderRow();
    OnChangeCol();
}

void TImportConningForm::ReadHeaderRow() { HeaderRows = ReadConningHeadings(SourceFile); }

void TImportConningForm::OnChangeCol()
{
    // A column outside the headings read gives an empty label: with three headings, columns 0 to 2
    // show text while 3 or -1 show nothing.
    auto heading = [&](int column) {
        if (column < 0 || static_cast<std::size_t>(column) >= HeaderRows.size()) return QString();
        return QString::fromStdString(HeaderRows[static_cast<std::size_t>(column)]);
    };
    for (int k = 0; k < 10; ++k) {
        RateHeadingLabels[k]->setText(heading(RateSpinEdits[k]->value()));
        FundHeadingLabels[k]->setText(heading(FundSpinEdits[k]->value()));
    }
}

ConningColumns TImportConningForm::Columns() const
{
    ConningColumns columns;
    for (int k = 0; k < 10; ++k) {
        columns.rate[k] = RateSpinEdits[k]->value();
        columns.fund[k] = FundSpinEdits[k]->value();
    }
    return columns;
}

void TImportConningForm::ImportButtonClick()
{
    // The checks run from the cheapest to the one that touches the disk, and each failure only
    // shows a message and returns, with nothing written.
    if (importRunning) return;
    if (SourceFile.empty()) {
        Information("Please select the file to import.");
        return;
    }
    const std::string name = ScenarioSetNameEdit->text().toStdString();
    if (name.empty()) {
        Information("Please specify a name for this scenario set.");
        return;
    }
    const std::string working = WorkingFolder();
    // The name becomes a folder of the working folder: one that would lie elsewhere creates nothing.
    if (const std::string problem = SetNameProblem(working, name); !problem.empty()) {
        Information(problem);
        return;
    }
    SetName = name;
    // The path is saved for ImportFile, which splits it back into the working folder and the set's
    // name.
    TargetFolder = working + "/" + SetName;
    if (const std::string problem = SetFolderProblem(working, TargetFolder); !problem.empty()) {
        ShowMessageBox(problem, "Error", MessageIcon::Error);
        return;
    }
    ImportFile();
}

void TImportConningForm::ImportFile()
{
    // The scope is handed importRunning, the flag that closeEvent and ImportButtonClick check,
    // together with the import button, for the whole length of the import.
    BusyScope scope(importRunning, {ImportButton});
    std::unique_ptr<WaitWindowInterface> wait = CreateWaitWindow();
    wait->Show();
    wait->SetText("Please wait: reading file...");
    // Lets the wait window paint before the long read starts.
    ProcessPendingMessages();

    ConningImportClass import(Shape, Columns());
    import.scenarioStarted = [&](int scenario) {
        wait->SetText("Reading scenario " + std::to_string(scenario));
        ProcessPendingMessages();
    };
    import.saving = [&] {
        wait->SetText("Please wait: saving imported files...");
        ProcessPendingMessages();
    };
    // Strips "/" and the set's name from the end of TargetFolder: for "/w/SetA" with SetName
    // "SetA", the size 7 − 4 − 1 = 2 leaves "/w".
    const std::string working = TargetFolder.substr(0, TargetFolder.size() - SetName.size() - 1);
    bool ok = false;
    try {
        ok = import.Import(SourceFile, working, SetName);
    } catch (const std::exception& e) {
        // The wait window is closed before the error box, so the message is not left behind it;
        // the window then returns with nothing more shown.
        wait->Close();
        ShowMessageBox(std::string("The import stopped: ") + e.what(), "Error", MessageIcon::Error);
        return;
    }
    wait->Close();
    // A file of another shape (a shorter one above all) is refused where it stops: the shape read is said.
    if (!ok) ShowMessageBox(import.Message() + "\n" + ShapeText(Shape), "Error", MessageIcon::Error);
}

void TImportConningForm::HelpButtonClick()
{
    // Each click makes a new help window and points HelpForm at it.
    HelpForm = new THelpForm(this, "Dealing with external files.htm");
    HelpForm->show();
}

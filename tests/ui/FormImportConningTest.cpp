// The Conning import as a user drives it: the headings of the chosen columns, the checks before anything
// is read, the wait window's texts, and an import that neither stops the program nor lets it close.
#include "UiTestSupport.h"
#include "data/ScenarioSetName.h"
#include "ui/FormHelpBrowser.h"
#include "ui/FormImportConning.h"
#include "ui/FormMain.h"
#include "ui/services/LongCommand.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

// A heading row "H0" .. "H95", then scenarios x 13 rows of 96 fields: field c of month m holds
// 0.001 * c + m / 100000 (the money market's 72 and 73 give 0.072 + 0.073 a month).
std::string ConningText(int scenarios, int rowsMissing = 0)
{
    // The text is a heading row of 96 fields, then scenarios x 13 data rows, each line ended by
    // CRLF.
    std::string text;
    // Only the first heading has no leading comma, so the row reads H0,H1,...,H95.
    for (int c = 0; c < 96; ++c) text += (c ? ",H" : "H") + std::to_string(c);
    text += "\r\n";
    // Each missing row is dropped from the end, so the file stops inside the last scenario.
    // ConningText(3, 1) writes 38 data rows: 39 lines with the heading.
    const int rows = scenarios * 13 - rowsMissing;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 96; ++c) {
            char field[32];
            // r % 13 is the month within the scenario, and %.5f keeps the month term visible.
            // Field 72 at month 1 is 0.072 + 0.00001, printed 0.07201.
            std::snprintf(field, sizeof field, "%.5f", 0.001 * c + (r % 13) / 100000.0);
            text += (c ? "," : "") + std::string(field);
        }
        text += "\r\n";
    }
    return text;
}

// Members are built in declaration order. source needs sources, and form needs panel, so moving
// these lines would build a member from one not yet made.
struct ImportWindow {
    ControlPanelInFolder panel;
    ScriptedDialogs dialogs;
    ScriptedMessageBoxes boxes;
    RecordedWaitWindows waits;
    TempFolder sources;
    std::string source = sources.File("conning.csv");
    // The form has the panel as its Qt parent, so the panel's object tree owns it and no delete
    // follows.
    TImportConningForm* form = new TImportConningForm(&panel.Panel());

    ImportWindow()
    {
        // Three scenarios of months 0 to 12 match the 3 x 13 rows written by ConningText(3).
        form->Shape = {3, 12};
        WriteFileBytes(source, ConningText(3));
    }
    void Choose()
    {
        // The answer must be queued before the click, since the click opens the scripted file
        // dialog at once.
        dialogs.QueueOpenFile(QString::fromStdString(source));
        form->SelectFileButton->click();
    }
    void Import(const std::string& name)
    {
        // The name is read when ImportButton is clicked, so it is set first.
        form->ScenarioSetNameEdit->setText(QString::fromStdString(name));
        form->ImportButton->click();
    }
};

} // namespace

TEST(ImportConning, WindowAsTheUserSeesIt)
{
    ImportWindow w;
    EXPECT_EQ(w.form->windowTitle(), "Import Conning scenarios");
    EXPECT_EQ(w.form->size(), QSize(776, 585));
    EXPECT_EQ(w.form->FileNameLabel->text(), "No file selected");
    EXPECT_FALSE(w.form->NumScenariosSpinEdit->isEnabled());
    EXPECT_EQ(w.form->NumScenariosSpinEdit->value(), 10000);
    EXPECT_FALSE(w.form->SpinEdit22->isEnabled());
    EXPECT_EQ(w.form->SpinEdit22->value(), 100);
    EXPECT_EQ(w.form->Memo1->toPlainText(), "(*) Two successive columns are imported:  Price return and\n"
                                            "Income return.  Only the Price return column heading is shown.");
    EXPECT_TRUE(w.form->ImportButton->font().bold());
    // SpinEdit1..10 hold the rate columns and SpinEdit11..20 the fund columns, in the order of the
    // rows below.
    const int rates[10] = {36, 37, 38, 39, 40, 42, 44, 47, 57, 67};
    const int funds[10] = {72, 68, 78, 82, 70, 80, 84, 94, 90, 88};
    const char* fundRows[10] = {"Money market",         "Intermediate govt",  "Corp bond 1-5",   "Corp bond 5-10",
                                "Long corp bond",       "High yeild bond",    "Diversified equity",
                                "International equity", "Medium risk equity", "Aggressive equity"};
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        auto* rate = w.form->findChild<QSpinBox*>("SpinEdit" + QString::number(k + 1));
        auto* fund = w.form->findChild<QSpinBox*>("SpinEdit" + QString::number(k + 11));
        ASSERT_TRUE(rate && fund);
        EXPECT_EQ(rate->value(), rates[k]);
        EXPECT_EQ(fund->value(), funds[k]);
        EXPECT_EQ(w.form->FundRowLabels[k]->text(), fundRows[k]);
        // Label26..35 and Label36..45 are the per-row headings. Before a file is chosen they read
        // in lower case, unlike FileNameLabel.
        EXPECT_EQ(w.form->findChild<QLabel*>("Label" + QString::number(26 + k))->text(), "no file selected");
        EXPECT_EQ(w.form->findChild<QLabel*>("Label" + QString::number(36 + k))->text(), "no file selected");
    }
    EXPECT_EQ(w.form->RateRowLabels[7]->text(), "10 yr");
}

TEST(ImportConning, HeadingsFollowTheFileAndTheColumns)
{
    ImportWindow w;
    // A column changed before a file is chosen has no heading to show.
    w.form->RateSpinEdits[0]->setValue(5);
    EXPECT_EQ(w.form->RateHeadingLabels[0]->text(), "");
    // A nullopt answer is a cancelled dialog, and the file label stays as it was.
    w.dialogs.QueueOpenFile(std::nullopt);
    w.form->SelectFileButton->click();
    EXPECT_EQ(w.form->FileNameLabel->text(), "No file selected");
    w.Choose();
    // Two requests were made: the cancelled one and the one from Choose. The second carries the
    // filter.
    ASSERT_EQ(w.dialogs.openRequests.size(), 2u);
    EXPECT_EQ(w.dialogs.openRequests[1].filter, "csv files (*.csv)");
    EXPECT_EQ(w.dialogs.openRequests[1].defaultSuffix, "csv");
    EXPECT_EQ(w.form->FileNameLabel->text().toStdString(), w.source);
    // Column 5 was set before any file was chosen, and its heading appears only once the file's
    // heading row is read.
    EXPECT_EQ(w.form->RateHeadingLabels[0]->text(), "H5");
    EXPECT_EQ(w.form->FundHeadingLabels[0]->text(), "H72");
    const struct {
        int column;
        const char* heading;
    } cases[] = {{36, "H36"}, {95, "H95"}, {96, ""}, {-1, ""}, {0, "H0"}};
    for (const auto& c : cases) {
        w.form->FundSpinEdits[9]->setValue(c.column);
        EXPECT_EQ(w.form->FundHeadingLabels[9]->text(), c.heading) << c.column;
    }
    // Neither the cancel nor any column outside the headings raises a message box.
    EXPECT_TRUE(w.boxes.shown.empty());
}

TEST(ImportConning, AnImportWritesTheSetAndTellsEachStageInTheWaitWindow)
{
    ImportWindow w;
    w.Choose();
    w.Import("Import 2023");
    EXPECT_TRUE(w.boxes.shown.empty());
    // There is one "Reading scenario" text per scenario of Shape, between the read and save
    // stages, and the wait window is closed last.
    EXPECT_EQ(w.waits.calls,
              (std::vector<std::string>{"show", "text:Please wait: reading file...", "text:Reading scenario 1",
                                        "text:Reading scenario 2", "text:Reading scenario 3",
                                        "text:Please wait: saving imported files...", "close"}));
    const std::string folder = w.panel.File("Import 2023");
    EXPECT_EQ(FileNamesIn(folder).size(), 20u);
    // Field 36 at month 0 is the 3-month rate; fields 72 + 73 the money market's monthly return.
    EXPECT_EQ(ReadFileBytes(folder + "/Import 2023_3mo.csv").substr(0, 7), "0.0360,");
    // Month 0 starts at 1.0000. Month 1 multiplies by 1 + 0.07201 + 0.07301 = 1.14502, written
    // with four decimals as 1.1450.
    EXPECT_EQ(ReadFileBytes(folder + "/Import 2023_Money market.csv").substr(0, 14), "1.0000,1.1450,");

    // A second import reuses the folder and replaces the files of the name.
    WriteFileBytes(folder + "/notes.txt", "mine");
    // Column 0 at month 0 holds 0.00000, so the replaced 3mo file starts with 0.0000.
    w.form->RateSpinEdits[0]->setValue(0);
    w.Import("Import 2023");
    EXPECT_TRUE(w.boxes.shown.empty());
    EXPECT_EQ(ReadFileBytes(folder + "/Import 2023_3mo.csv").substr(0, 7), "0.0000,");
    // Only the files of the set's name are replaced, and a foreign file in the folder survives.
    EXPECT_EQ(ReadFileBytes(folder + "/notes.txt"), "mine");
}

TEST(ImportConning, RequestsThatCannotStartReadNothing)
{
    const struct {
        const char* what;
        bool chooseFile;
        std::string name;
        std::string message;
    } cases[] = {
        {"no file", false, "S", "Please select the file to import."},
        {"empty name", true, "", "Please specify a name for this scenario set."},
        {"a name leading elsewhere", true, "../x", UnusableScenarioSetNameMessage()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh window per case keeps each case's boxes, waits and folder from mixing with the
        // others.
        ImportWindow w;
        // The folder listing taken here, compared after the click, shows that a refused request
        // writes nothing.
        const std::vector<std::string> before = FileNamesIn(w.panel.Folder());
        if (c.chooseFile) w.Choose();
        w.Import(c.name);
        ASSERT_EQ(w.boxes.shown.size(), 1u);
        EXPECT_EQ(w.boxes.shown[0].text, c.message);
        // No wait-window call means the check ran before any reading began.
        EXPECT_TRUE(w.waits.calls.empty());
        EXPECT_EQ(FileNamesIn(w.panel.Folder()), before);
    }
}

TEST(ImportConning, AShortFileNamesTheRowClosesTheWaitWindowAndWritesNothing)
{
    ImportWindow w;
    WriteFileBytes(w.source, ConningText(3, 1));
    w.Choose();
    const std::vector<std::string> before = FileNamesIn(w.panel.Folder());
    w.Import("S");
    ASSERT_EQ(w.boxes.shown.size(), 1u);
    EXPECT_EQ(w.boxes.shown[0].caption, "Error");
    // The shape the file was read as is said beside where it stopped.
    EXPECT_EQ(w.boxes.shown[0].text, "The file " + w.source + " ends before line 40 (scenario 3, month 12).\n"
                                     "The file is read as one heading row, then 3 scenarios of 13 rows each "
                                     "(months 0 to 12): 40 lines in all.");
    ASSERT_FALSE(w.waits.calls.empty());
    // The window is closed even though the read failed part way through.
    EXPECT_EQ(w.waits.calls.back(), "close");
    EXPECT_EQ(FileNamesIn(w.panel.Folder()), before);
    // The button is enabled again after the failure, so the user can retry.
    EXPECT_TRUE(w.form->ImportButton->isEnabled());
}

TEST(ImportConning, WhileAnImportPumpsNeitherItsWindowNorTheControlPanelCloses)
{
    ImportWindow w;
    w.panel.Panel().show();
    w.form->show();
    w.Choose();
    // Each field starts at the opposite of its expected value, so a pump callback that never ran
    // fails the checks below.
    struct Seen {
        bool panelClosed = true;
        bool formClosed = true;
        bool importEnabled = true;
        bool running = false;
    } seen;
    bool asked = false;
    // The replacement pump runs this lambda whenever the import pumps messages during its long
    // command.
    std::optional<ReplacedMessagePump> pump(std::in_place, [&] {
        // Only the first pump is recorded; later pumps must not retry the closes.
        if (asked) return;
        asked = true;
        seen.running = LongCommandRunning();
        seen.importEnabled = w.form->ImportButton->isEnabled();
        // QWidget::close returns false when the close is refused, which is what the import must do
        // while it runs.
        seen.panelClosed = w.panel.Panel().close();
        seen.formClosed = w.form->close();
    });
    w.Import("S");
    // The replacement pump is removed before the checks, so nothing later pumps through this
    // lambda.
    pump.reset();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(seen.running);
    EXPECT_FALSE(seen.importEnabled);
    EXPECT_FALSE(seen.panelClosed);
    EXPECT_FALSE(seen.formClosed);
    EXPECT_TRUE(w.form->isVisible());
    EXPECT_EQ(FileNamesIn(w.panel.File("S")).size(), 20u);
    // Once the import ends, the button is enabled again and no long command is left running.
    EXPECT_TRUE(w.form->ImportButton->isEnabled());
    EXPECT_FALSE(LongCommandRunning());
}

TEST(ImportConning, HelpAndTheMenuItem)
{
    ImportWindow w;
    w.form->HelpButton->click();
    ASSERT_NE(HelpForm, nullptr);
    EXPECT_EQ(HelpForm->CurrentPage(), DefaultHelpFolder() + "/Dealing with external files.htm");
    // The help source itself is read to confirm it holds the conning anchor the page is meant to
    // reach.
    const std::string page = ReadFileBytes(std::string(GEN_HELP_SOURCE_DIR) + "/Dealing with external files.htm");
    EXPECT_NE(page.find("<h2><a name=\"conning\"></a>Conning scenario files</h2>"), std::string::npos);

    // The menu item opens a new form with the default shape, not the fixture's 3 x 12 one.
    w.panel.Panel().FromConning->trigger();
    ASSERT_NE(ImportConningForm, w.form);
    EXPECT_TRUE(ImportConningForm->isVisible());
    EXPECT_EQ(ImportConningForm->Shape.scenarios, 10000);
    EXPECT_EQ(ImportConningForm->Shape.months, 1200);
}

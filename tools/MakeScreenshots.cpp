// Draws the user guide's pictures: each window of the program as it opens on the shipped default working
// folder (history, default parameter set and database) and a small generated scenario set, drawn offscreen
// from the program's own window classes. Writes one PNG per window into the given folder, scaled down to
// the width the help window shows at its default size; run by scripts/make-screenshots. The windows show
// the working folder's path and the settings file's, so the script hands in a neutral home folder that
// holds both, as a user's would (<home>/Scenarios and <home>/.config); without it a temporary one is used.
#include "data/ScenarioSet.h"
#include "data/UiSeams.h"
#include "models/ScenarioSetRequest.h"
#include "models/cir3/CIR3_ShortRate_IntGenerator.h"
#include "ui/FormCIR3.h"
#include "ui/FormAboutBox.h"
#include "ui/FormCurveFromStateVars.h"
#include "ui/FormEmailSupport.h"
#include "ui/FormFundScenarioStats.h"
#include "ui/FormGenerateScenarios.h"
#include "ui/FormHelpBrowser.h"
#include "ui/FormHistCurves.h"
#include "ui/FormImportAIRG.h"
#include "ui/FormImportConning.h"
#include "ui/FormIntScenarioStats.h"
#include "ui/FormInterestParams.h"
#include "ui/FormMain.h"
#include "ui/FormMeasureFit.h"
#include "ui/dialogs/FormSelectScenarios.h"
#include "ui/FormStartup.h"
#include "ui/FormUpdateHistory.h"
#include "ui/GeneratorApplication.h"
#include "ui/services/QtSeams.h"

#include <QDir>
#include <QListWidget>
#include <QSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QPixmap>
#include <QScrollBar>
#include <QSettings>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

const char* const kSetName = "Example";

// The widest picture the help window shows whole at its default size: its page's width inside the margins,
// with the scroll bar the long guide needs.
int pictureWidth = 0;

int HelpPictureWidth(const std::string& help)
{
    THelpForm window(nullptr, "Index.htm", help);
    window.show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QTextBrowser& page = *window.WebBrowser1;
    const int scrollBar = page.verticalScrollBar()->isVisible() ? 0 : page.verticalScrollBar()->sizeHint().width();
    return page.viewport()->width() - scrollBar - 2 * static_cast<int>(page.document()->documentMargin() + 0.5);
}

void Save(QWidget& window, const QString& folder, const char* name)
{
    window.show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    const QString path = folder + "/" + name + ".png";
    QPixmap picture = window.grab();
    if (picture.width() > pictureWidth) picture = picture.scaledToWidth(pictureWidth, Qt::SmoothTransformation);
    if (!picture.save(path)) std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    else std::printf("%s\n", qPrintable(path));
}

void SavePage(QWidget& window, QTabWidget& pages, int page, const QString& folder, const char* name)
{
    pages.setCurrentIndex(page);
    Save(window, folder, name);
}

std::unique_ptr<ScenarioSetClass> ReadSet(const std::string& folder, bool funds)
{
    auto set = std::make_unique<ScenarioSetClass>();
    const bool read = funds ? set->ReadFundScenarios(folder) : set->ReadInterestScenarios(folder);
    if (!read) return nullptr;
    set->name = kSetName;
    return set;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s <resources folder> <help folder> <out folder> [new home folder]\n", argv[0]);
        return 2;
    }
    GeneratorApplication app(argc, argv);
    PinNumberLocale();
    // Messages go to standard error (no box waits for a person); the program's own pump and working folder.
    InstallQtMessagePump();
    InstallControlPanelWorkingFolder();
    const std::string resources = argv[1];
    const std::string help = QDir(argv[2]).absolutePath().toStdString();
    const QString out = QDir(argv[3]).absolutePath();
    QDir().mkpath(out);
    pictureWidth = HelpPictureWidth(help);

    // A private home with the configuration and the working folder: the user's own are never read or
    // written. A given home must be new or empty, so that nothing of the user's is drawn or overwritten.
    QTemporaryDir temporary;
    const QString home = argc == 5 ? QDir(argv[4]).absolutePath() : temporary.path();
    const QDir::Filters anything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    if (!QDir().mkpath(home) || !QDir(home).isEmpty(anything)) {
        std::fprintf(stderr, "the home folder %s cannot be made or is not empty\n", qPrintable(home));
        return 1;
    }
    const QString working = home + "/Scenarios";
    const QString configuration = home + "/.config";
    if (!QDir().mkpath(working) || !QDir().mkpath(configuration)) {
        std::fprintf(stderr, "the folders in %s cannot be made\n", qPrintable(home));
        return 1;
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configuration);
    {
        QSettings store("Kestrane", "Generator");
        store.setValue("Working Folder", working);
        store.setValue("Show startup screen", "No");
    }
    const std::string folder = working.toStdString();
    for (const char* name : {"historical curves.csv", "Default.param", "Default.curves"})
        fs::copy_file(resources + "/" + name, folder + "/" + name);

    TForm1 panel;
    SelectScenariosForm = new TSelectScenariosForm(&panel);
    Save(panel, out, "control-panel");

    ScenarioSetRequest request;
    request.databasePath = folder + "/Default.curves";
    request.startingRates = {0.0450, 0.0440, 0.0420, 0.0400, 0.0395, 0.0400, 0.0410, 0.0425, 0.0460, 0.0465};
    request.numScenarios = 1000;
    request.numYears = 50;
    request.workingFolder = folder;
    request.setName = kSetName;
    const ScenarioSetOutcome outcome = GenerateScenarioSet(request, nullptr, nullptr);
    if (!outcome.written) {
        std::fprintf(stderr, "%s\n", outcome.message.c_str());
        return 1;
    }

    {
        TFormGenerateScen window(&panel);
        window.ScenarioNameEdit->setText(kSetName);
        Save(window, out, "generate-scenarios");
    }
    {
        TParametersForm window(&panel, QString::fromStdString(folder + "/Default.param"));
        window.ShortRateDistButton->click();
        SavePage(window, *window.PageControl1, 0, out, "parameters-interest-rates");
        SavePage(window, *window.PageControl1, 1, out, "parameters-bond-funds");
        SavePage(window, *window.PageControl1, 2, out, "parameters-equity-funds");
    }
    {
        TCurveFromStateVarsForm window(&panel, folder + "/Default.param");
        Save(window, out, "curve-from-state-variables");
    }
    {
        THistoricalCurvesForm window(&panel, folder + "/Default.curves");
        Save(window, out, "fit-historical-curve");
    }
    {
        TMeasureFitForm window(&panel, QString::fromStdString(folder + "/Default.curves"));
        window.show();
        window.Calculate();
        Save(window, out, "goodness-of-fit");
    }
    if (auto set = ReadSet(folder + "/" + kSetName, false)) {
        TIntScenarioStatsForm window(&panel, std::move(set));
        const char* const pages[10] = {"distribution-table", "distribution-chart", "dispersion-table",
                                       "dispersion-chart", "slope-chart", "curve-shapes", "low-for-long",
                                       "volatility", "consistency", "scenario-paths"};
        for (int page = 0; page < 10; ++page)
            SavePage(window, *window.PageControl1, page, out,
                     ("interest-rate-statistics-" + std::string(pages[page])).c_str());
    }
    if (auto set = ReadSet(folder + "/" + kSetName, true)) {
        TFundScenarioStatsForm window(&panel, std::move(set));
        window.show();
        for (int item : {0, 6}) window.CheckListBox1->item(item)->setCheckState(Qt::Checked);
        window.YearSpinEdit->setValue(10);
        SavePage(window, *window.PageControl1, 0, out, "fund-statistics-distribution-chart");
        SavePage(window, *window.PageControl1, 1, out, "fund-statistics-dispersion-table");
        SavePage(window, *window.PageControl1, 2, out, "fund-statistics-dispersion-chart");
    }
    {
        CIR3_ShortRate_IntGenerator defaults;
        defaults.parameters->WriteFile(folder + "/CIR3.param");
        TCIR3Form window(&panel, QString::fromStdString(folder + "/CIR3.param"));
        Save(window, out, "cir3");
    }
    {
        TUpdateHistoryForm window(&panel);
        Save(window, out, "update-historical-data");
    }
    {
        TImportAIRGForm window(&panel);
        Save(window, out, "import-airg");
    }
    {
        TImportConningForm window(&panel);
        Save(window, out, "import-conning");
    }
    {
        TStartupForm window(&panel);
        Save(window, out, "startup");
    }
    {
        TAboutBox window(&panel);
        Save(window, out, "about");
    }
    {
        TEmailSupportForm window(&panel);
        Save(window, out, "email-support");
    }
    {
        THelpForm window(&panel, "Index.htm", help);
        Save(window, out, "help");
    }
    return 0;
}

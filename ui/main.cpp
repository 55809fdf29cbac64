// The program entry: the control panel and the shared picker, then the message loop.
#include "data/AtomicSave.h"
#include "data/UiSeams.h"
#include "ui/FormMain.h"
#include "ui/dialogs/FormSelectScenarios.h"
#include "ui/GeneratorApplication.h"
#include "ui/dialogs/QtWaitWindow.h"
#include "ui/services/QtSeams.h"

#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    // A file-size limit makes a save fail with "File too large" instead of ending the program.
    IgnoreFileSizeSignal();
    GeneratorApplication app(argc, argv);
    PinNumberLocale();
    InstallQtSeams();
    InstallQtWaitWindows();
    InstallControlPanelWorkingFolder();
    try {
        // The windows the panel owns go with it.
        auto form = std::make_unique<TForm1>();
        SelectScenariosForm = new TSelectScenariosForm(form.get());
        form->show();
        form->TellHistoryProblem();
        return app.exec();
    } catch (...) {
        // What reaches here ended the program early: the box says what, the status that it failed.
        ShowCurrentException();
        return EXIT_FAILURE;
    }
}

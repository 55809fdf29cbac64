// The three calibration windows on the shipped working folder (Default.param, Default.curves and the real
// history): one "Update curve" (two Monte Carlo curves of 50,000 paths), the fitting window's opening fit
// and a step of its month, and the goodness-of-fit calculation over every month of the history.
#include "BenchTiming.h"
#include "data/HistoricalCurves.h"
#include "data/UiSeams.h"
#include "ui/FormCurveFromStateVars.h"
#include "ui/FormHistCurves.h"
#include "ui/FormMeasureFit.h"

#include <QApplication>
#include <QLabel>
#include <QSpinBox>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string folder = GEN_HISTORY_FOLDER;
    SetWorkingFolderProvider([folder] { return folder; });
    std::printf("working folder %s, %u hardware threads (the curve-from-state window computes on all of them, the other two on one)\n", folder.c_str(),
                std::thread::hardware_concurrency());
    std::printf("%-40s %10s %10s\n", "", "wall s", "cpu s");

    TCurveFromStateVarsForm curve(nullptr, folder + "/Default.param");
    const Timing update = Time([&] { curve.OnClickUpdateButton(); });
    std::printf("%-40s %10.3f %10.3f\n", "curve from state: Update curve", update.wall, update.processor);

    std::unique_ptr<THistoricalCurvesForm> fitting;
    const Timing open = Time([&] { fitting = std::make_unique<THistoricalCurvesForm>(nullptr, folder + "/Default.curves"); });
    std::printf("%-40s %10.3f %10.3f\n", "historical fit: open (reads, fits)", open.wall, open.processor);
    const Timing step = Time([&] { fitting->SpinEdit1->stepDown(); });
    std::printf("%-40s %10.3f %10.3f\n", "historical fit: one month step", step.wall, step.processor);

    TMeasureFitForm measure(nullptr, QString::fromStdString(folder + "/Default.curves"));
    const Timing calculate = Time([&] { measure.Calculate(); });
    std::printf("%-40s %10.3f %10.3f   (%d months, avg error %s, avg noise %s)\n", "goodness of fit: Calculate",
                calculate.wall, calculate.processor, HistoricalCurvesClass().Count(),
                measure.YieldCurveFitLabel->text().toStdString().c_str(),
                measure.NoiseValueLabel->text().toStdString().c_str());
    return EXIT_SUCCESS;
}

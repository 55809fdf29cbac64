#pragma once
// How well the DMR model behind one yield-curve database fits the whole history: the average curve-shape
// fitting error and the average historical noise against the model's signal, with a chart of either,
// month by month.
#include <QString>
#include <QWidget>

#include <memory>
#include <string>

class DMRFitMeasureClass;
class FitRecordClass;
class QChartView;
class TFitMeasureChartPanel;
class QLabel;
class QLineSeries;
class QProgressBar;
class QProgressBarAdapter;
class QPushButton;

class TMeasureFitForm : public QWidget {
    Q_OBJECT
public:
    // path: the ".curves" file. A database that is missing or lacks nodes throws std::runtime_error naming
    // it and no window is made.
    TMeasureFitForm(QWidget* owner, const QString& path);
    ~TMeasureFitForm() override;

    // Measures every month of the history and shows the averages and the fit-error chart. Pumps messages
    // around the measure (not within it); the window refuses to close meanwhile.
    void Calculate();
    void ChartFitErrorButtonClick();
    void ChartNoiseButtonClick();
    bool CalculationRunning() const { return calculationRunning; }

    // The measure over the database; freed when the window closes.
    std::unique_ptr<DMRFitMeasureClass> FitMeasure;
    // The database path, whole.
    std::string DatabasePath;

    QLabel* PathNameLabel;
    QLabel* CalculationLabel;
    QProgressBar* ProgressBar1;
    QLabel* Label2;
    QLabel* YieldCurveFitLabel;
    QLabel* Label3;
    QLabel* NoiseValueLabel;
    QPushButton* ChartFitErrorButton;
    QPushButton* ChartNoiseButton;
    QChartView* Chart1;
    QLineSeries* Series1;
    QLineSeries* Series2;
    // The chart of the measurement, month by month (Chart1, Series1, Series2 are its own).
    std::unique_ptr<TFitMeasureChartPanel> FitChart;

protected:
    void closeEvent(QCloseEvent* event) override;

private:

    std::unique_ptr<QProgressBarAdapter> progress;
    bool calculationRunning = false;
};

// The newest goodness-of-fit window.
extern TMeasureFitForm* MeasureFitForm;

#pragma once
// The curve one DMR parameter set gives for a model state the user types in (short rate, current mean,
// volatility multiple): the Monte Carlo curve of the state, the curve of a one-year shock of it, and from
// the two the term premiums that the market price of risk adds, as bond rates in a grid and a chart.
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <string>

class DMR_ShortRate_IntGenerator;
class QChartView;
class QLabel;
class QLineSeries;
class QPushButton;
class TStringGrid;

class TCurveFromStateVarsForm : public QWidget {
    Q_OBJECT
public:
    // path: the ".param" file. A file that the reader rejects throws (naming the file) and no window is made.
    TCurveFromStateVarsForm(QWidget* owner, const std::string& path);
    ~TCurveFromStateVarsForm() override;

    void OnClickUpdateButton();
    // Whether an update is under way (it pumps messages once); the window then refuses to close.
    bool UpdateRunning() const { return updateRunning; }

    // The model with the file's parameters; freed when the window closes.
    std::unique_ptr<DMR_ShortRate_IntGenerator> Generator;

    QLabel* Label1;
    QLabel* ParameterFileLabel;
    TStringGrid* StateVarsGrid;
    QPushButton* UpdateButton;
    QLabel* CalculatingLabel;
    TStringGrid* CurveValuesGrid;
    QChartView* Chart1;
    QLineSeries* Series1;
    QLineSeries* Series2;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The finite number in row's value cell, or an "Information" box naming the row and what was typed,
    // and nothing.
    std::optional<double> ReadState(int row) const;
    // The bond rates of the state (r, m, v) without and with the term premiums of its one-year shock.
    void BondCurves(double r, double m, double v, std::array<double, 10>& withoutPremiums,
                    std::array<double, 10>& withPremiums);
    bool updateRunning = false;
};

// The newest curve-from-state-variables window.
extern TCurveFromStateVarsForm* CurveFromStateVarsForm;

#pragma once
// The fund scenario statistics window: the distribution of one or two funds' accumulated wealth at a
// year-end chosen by the user, and the dispersion of the first fund's wealth over the future years, as a
// table and as a chart. Only the page on show is drawn, from scratch, whenever the page, the funds ticked
// or the year changes. The window owns the set it is given and frees it when it closes; a closed window
// is only hidden and draws nothing more.
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class FundScenarioClass;
class QBarSet;
class QChartView;
class QLabel;
class QLineSeries;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class ScenarioSetClass;
class TStringGrid;

class TFundScenarioStatsForm : public QWidget {
    Q_OBJECT
public:
    using FundScenarios = std::vector<std::unique_ptr<FundScenarioClass>>;

    // Takes the set; the items of funds the set lacks cannot be ticked. Nothing is drawn yet.
    TFundScenarioStatsForm(QWidget* owner, std::unique_ptr<ScenarioSetClass> set);
    ~TFundScenarioStatsForm() override;

    // Whether the set's funds include exactly name.
    bool SetHasFund(const std::string& name) const;
    // A tick changed: in list order, every ticked item after the first two is unticked; then the page on
    // show is drawn again.
    void OnClickCheck();
    // Draws the page on show. An error while drawing (a fund holding fewer scenarios than the set) ends
    // the drawing, is shown in the application's error box, and what was drawn stays.
    void UpdateCurrentTabSheet();
    void OnChangeYear();
    // The first two ticked items, in list order, become the first and second fund (item k is the set's
    // k-th fund name). The names keep their earlier text when fewer funds are ticked.
    void SelectFunds();
    // Frees the set; the window then shows what it showed and draws nothing more.
    void OnCloseForm();

    // The three drawings, one per page in page order. They throw std::out_of_range when a fund holds fewer
    // scenarios, or a scenario fewer months, than the set says.
    void DrawDistribution();
    void DrawDispersionTable();
    void DrawDispersionChart();

    std::unique_ptr<ScenarioSetClass> ScenarioSet;
    int FundCount = 0;
    const FundScenarios* FirstFundScenarios = nullptr;
    const FundScenarios* SecondFundScenarios = nullptr;
    std::string FirstFundName;
    std::string SecondFundName;

    QWidget* Panel1;
    QLabel* Label4;
    QLabel* ScenarioSetNameLabel;
    QWidget* Panel2;
    QLabel* Label1;
    QListWidget* CheckListBox1;
    QLabel* Label2;
    QPlainTextEdit* Memo1;
    QTabWidget* PageControl1;

    QWidget* DistributionChartTabSheet;
    QWidget* DistributionChartPanel;
    QLabel* Label3;
    QSpinBox* YearSpinEdit;
    QChartView* DistributionChart;
    QBarSet* Series1;
    QBarSet* Series2;

    QWidget* DispersionTableTabSheet;
    QLabel* DispersionPanel;
    TStringGrid* DispersionStringGrid;

    QWidget* DispersionChartTabSheet;
    QChartView* DispersionChart;
    QLineSeries* Series3;
    QLineSeries* Series4;
    QLineSeries* Series5;
    QLineSeries* Series6;
    QLineSeries* Series7;
    QLineSeries* Series8;
    QLineSeries* Series9;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildFrame();
    void BuildDistributionPage();
    void BuildDispersionPages();
    // The wealth of scenario s of fund at month t, read with bounds checks.
    double WealthAt(const FundScenarios& fund, const std::string& name, int s, int t) const;
};

// The newest fund scenario statistics window.
extern TFundScenarioStatsForm* FundScenarioStatsForm;

/*
 * Shows statistics of the fund scenarios in one scenario set that the window owns. For up to two
 * funds it draws a histogram of log cumulative wealth at a chosen year-end. For the first fund
 * only, it also builds a table of percentiles at ten horizons and a chart of percentile lines by
 * year. Ticking funds, switching tabs or changing the year redraws through SelectFunds, which
 * stores the names and map pointers of the first two ticked funds the set holds. Closing the
 * window drops those pointers and then the set, and the redraw handlers return once the set is
 * gone.
 */
#include "ui/FormFundScenarioStats.h"

#include "data/ScenarioSet.h"
#include "ui/services/HandlerGuard.h"
#include "ui/widgets/Charts.h"
#include "ui/widgets/NewWidgets.h"
#include "ui/widgets/StatisticsPages.h"
#include "ui/widgets/StatisticsText.h"
#include "ui/widgets/StringGrid.h"
#include "ui/widgets/WaitCursor.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QBarLegendMarker>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextOption>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <stdexcept>

// Points at the newest window; the destructor clears it only while it still points there.
TFundScenarioStatsForm* FundScenarioStatsForm = nullptr;

namespace {

// The distribution chart: 120 bins of 0.05 in ln-wealth from -1.0; the scale under the bars reads the
// logarithm itself, bin b at -1.0 + b x 0.05.
constexpr int kBins = 120;
// The bins span ln-wealth from -1.0 up to -1.0 + 120 x 0.05 = 5.0.
constexpr double kBinWidth = 0.05;
constexpr double kLowestBin = -1.0;
// Two points of the scale the axis title explains by the cumulative return they stand for.
constexpr double kTitleExamples[2] = {0.0, 1.0};
// The frequency axis before the first drawing.
constexpr double kInitialFrequencyMax = 750.0;

// List item k is matched to ScenarioSetClass::fundTypeNames[k] by index alone, so this order has
// to follow that array.
const char* const kItemTexts[10] = {"Money market",   "Intermediage govt",  "Corp bond 1-5",
                                    "Corp bond 5-10", "Long corp bond",     "High yield bond",
                                    "Diversified equity", "International", "Intermediate risk equity",
                                    "Aggressive equity"};

QString WealthAxisTitle()
{
    const auto example = [](double logWealth, const char* what) {
        // With the two examples this gives 0 = 0.0% return and 1 = about 171.8% cumulative return,
        // since exp(1) - 1 = 1.718.
        return FixedText(logWealth, 0) + " = " + PercentText(std::exp(logWealth) - 1.0, 1) + " " + what;
    };
    return "Log of cumulative wealth (" + example(kTitleExamples[0], "return") + ", " +
           example(kTitleExamples[1], "cumulative return") + ")";
}

QStringList BarLabels()
{
    QStringList labels;
    // The labels run -1.00, -0.95, ... 4.95, one per bin.
    for (int b = 0; b < kBins; ++b) labels << FixedText(kLowestBin + b * kBinWidth, 2);
    return labels;
}

// The last year-end the set holds, at most 50 (the longest horizon); 0 for a set shorter than a year.
int LastYear(const ScenarioSetClass& set) { return std::min(50, set.numPeriods / 12); }

} // namespace

TFundScenarioStatsForm::TFundScenarioStatsForm(QWidget* owner, std::unique_ptr<ScenarioSetClass> set)
    : QWidget(owner, Qt::Window), ScenarioSet(std::move(set))
{
    FundScenarioStatsForm = this;
    setObjectName("FundScenarioStatsForm");
    setWindowTitle("Fund scenario statistics");
    BuildFrame();
    ScenarioSetNameLabel->setText(QString::fromStdString(ScenarioSet->name));
    // Two sets open side by side are told apart by their captions.
    setWindowTitle(windowTitle() + " - " + QString::fromStdString(ScenarioSet->name));
    // Items for funds the set lacks lose both flags, so the user can neither tick them nor select
    // them.
    for (int k = 0; k < CheckListBox1->count(); ++k)
        if (!SetHasFund(ScenarioSetClass::fundTypeNames[k])) {
            QListWidgetItem* item = CheckListBox1->item(k);
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable));
        }
    ConnectHandler(CheckListBox1, &QListWidget::itemChanged, this, &TFundScenarioStatsForm::OnClickCheck);
    ConnectHandler(PageControl1, &QTabWidget::currentChanged, this, &TFundScenarioStatsForm::UpdateCurrentTabSheet);
    ConnectHandler(YearSpinEdit, &QSpinBox::valueChanged, this, &TFundScenarioStatsForm::OnChangeYear);
}

TFundScenarioStatsForm::~TFundScenarioStatsForm()
{
    if (FundScenarioStatsForm == this) FundScenarioStatsForm = nullptr;
}

void TFundScenarioStatsForm::BuildFrame()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Label4 = NewLabel(Panel1, "Label4", "Scenario set:");
    ScenarioSetNameLabel = NewLabel(Panel1, "ScenarioSetNameLabel", QString());
    auto* top = new QHBoxLayout(Panel1);
    top->addWidget(Label4);
    top->addWidget(ScenarioSetNameLabel);
    top->addStretch();

    Panel2 = new QWidget(this);
    Panel2->setObjectName("Panel2");
    Label1 = NewLabel(Panel2, "Label1", "Select whch funds to show:");
    CheckListBox1 = new QListWidget(Panel2);
    CheckListBox1->setObjectName("CheckListBox1");
    for (const char* text : kItemTexts) {
        auto* item = new QListWidgetItem(text, CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    Label2 = NewLabel(Panel2, "Label2", "Only 1 or 2 may be selected");
    Memo1 = NewMemo(Panel2, "Memo1",
                    {"If more than 2 are selected, ", "only the first 2 will be used for ", "Distributions.",
                     "Only the first will be used for ", "Dispersion."});
    QFont italic = Memo1->font();
    italic.setItalic(true);
    Memo1->setFont(italic);
    QTextOption centred = Memo1->document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    Memo1->document()->setDefaultTextOption(centred);
    auto* left = new QVBoxLayout(Panel2);
    left->addWidget(Label1);
    left->addWidget(CheckListBox1);
    left->addWidget(Label2);
    left->addWidget(Memo1);
    Panel2->setFixedWidth(250);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setDocumentMode(true);
    DistributionChartTabSheet = NewTabSheet(PageControl1, "DistributionChartTabSheet", "Distribution chart");
    DispersionTableTabSheet = NewTabSheet(PageControl1, "DispersionTableTabSheet", "Dispersion table");
    DispersionChartTabSheet = NewTabSheet(PageControl1, "DispersionChartTabSheet", "Dispersion chart");
    PageControl1->setCurrentIndex(0);
    BuildDistributionPage();
    BuildDispersionPages();

    auto* body = new QHBoxLayout;
    body->addWidget(Panel2);
    body->addWidget(PageControl1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addLayout(body, 1);
    resize(855, 441);
}

void TFundScenarioStatsForm::BuildDistributionPage()
{
    DistributionChartPanel = new QWidget(DistributionChartTabSheet);
    DistributionChartPanel->setObjectName("DistributionChartPanel");
    Label3 = NewLabel(DistributionChartPanel, "Label3", "End of year:");
    // Only year-ends the set holds can be chosen; a set shorter than a year has none.
    const int lastYear = LastYear(*ScenarioSet);
    // The maximum is kept at least 1 so the range stays valid. With lastYear 0 the box is disabled
    // instead, and DrawDistribution titles the chart as having no year-end.
    YearSpinEdit = NewSpinEdit(DistributionChartPanel, "YearSpinEdit", 1, std::max(lastYear, 1), 1, 1);
    YearSpinEdit->setEnabled(lastYear >= 1);
    auto* yearRow = new QHBoxLayout(DistributionChartPanel);
    yearRow->addWidget(Label3);
    yearRow->addWidget(YearSpinEdit);
    yearRow->addStretch();

    DistributionChart = NewChart(DistributionChartTabSheet, "DistributionChart", "Distribution of cumulative returns");
    QChart* chart = DistributionChart->chart();
    UseBoldTitle(chart, 13);
    const std::vector<QBarSet*> sets = AddBarSets(chart, {QString(), QString()}, BarLabels(), {"Series1", "Series2"});
    Series1 = sets[0];
    Series2 = sets[1];
    // 120 bars of two funds in a few hundred pixels: whole categories and no outlines, or thin bars vanish.
    if (auto* series = qobject_cast<QBarSeries*>(chart->series().value(0))) series->setBarWidth(1.0);
    for (QBarSet* set : sets) set->setPen(QPen(Qt::NoPen));
    // 120 labels do not fit side by side: a scale of the bars' positions under them reads better.
    QValueAxis* scale = AddValueScaleToCategories(chart, kLowestBin, kBinWidth, 0.5);
    scale->setLabelFormat("%.1f");
    // The title's examples are worked out from the scale drawn, so the two always agree.
    scale->setTitleText(WealthAxisTitle());
    SetRoundTicks(SetYAxis(chart, 0.0, kInitialFrequencyMax, "Frequency"));
    ShowLegendBelow(chart);
    // No legend entry until a fund is drawn.
    for (QLegendMarker* marker : chart->legend()->markers()) marker->setVisible(false);

    auto* page = new QVBoxLayout(DistributionChartTabSheet);
    page->addWidget(DistributionChartPanel);
    page->addWidget(DistributionChart, 1);
}

void TFundScenarioStatsForm::BuildDispersionPages()
{
    DispersionPanel = NewLabel(DispersionTableTabSheet, "DispersionPanel", QString());
    DispersionPanel->setAlignment(Qt::AlignCenter);
    // Eleven columns (a heading column and ten horizons) by twelve rows (a heading row and eleven
    // percentiles), matching the cells DrawDispersionTable fills.
    DispersionStringGrid = new TStringGrid(11, 12, DispersionTableTabSheet, "DispersionStringGrid");
    DispersionStringGrid->SetEditable(false);
    auto* tablePage = new QVBoxLayout(DispersionTableTabSheet);
    tablePage->addWidget(DispersionPanel);
    tablePage->addWidget(DispersionStringGrid, 0, Qt::AlignTop | Qt::AlignLeft);
    tablePage->addStretch();

    DispersionChart = NewChart(DispersionChartTabSheet, "DispersionChart", QString());
    QChart* chart = DispersionChart->chart();
    UseBoldTitle(chart, 16);
    // Unlike the distribution year, this range is not capped at 50, and DrawDispersionChart sets
    // it again from the data it draws.
    const int lastYear = std::max(ScenarioSet->numPeriods / 12, 1);
    SetWholeNumberTicks(SetXAxis(chart, 0.0, lastYear, "Future year"), lastYear);
    SetYAxis(chart, -1.0, 15.0, "Log cumulative return", 9)->setLabelFormat("%.0f");
    const std::array<QLineSeries*, 7> lines = AddPercentileLines(chart, 3);
    // Series3 to Series9 take the seven lines in the order AddPercentileLines returns them.
    QLineSeries** series[7] = {&Series3, &Series4, &Series5, &Series6, &Series7, &Series8, &Series9};
    for (int k = 0; k < 7; ++k) *series[k] = lines[k];
    ShowLegendBelow(chart);
    auto* chartPage = new QVBoxLayout(DispersionChartTabSheet);
    chartPage->addWidget(DispersionChart);
}

bool TFundScenarioStatsForm::SetHasFund(const std::string& name) const
{
    // False once the set is gone; otherwise it is a linear search of the set's fund names.
    return ScenarioSet && std::find(ScenarioSet->fundNames.begin(), ScenarioSet->fundNames.end(), name) !=
                              ScenarioSet->fundNames.end();
}

void TFundScenarioStatsForm::OnClickCheck()
{
    {
        // Unticking here must not call this handler again for every item.
        const QSignalBlocker blocker(CheckListBox1);
        int ticked = 0;
        for (int k = 0; k < CheckListBox1->count(); ++k) {
            QListWidgetItem* item = CheckListBox1->item(k);
            // Keeps the first two ticked items in list order and unticks every later one: ticks on
            // items 1, 4 and 7 leave only 1 and 4.
            if (item->checkState() == Qt::Checked && ++ticked > 2) item->setCheckState(Qt::Unchecked);
        }
    }
    // Redraws once, after all unticking is done and the signals are back on.
    UpdateCurrentTabSheet();
}

void TFundScenarioStatsForm::UpdateCurrentTabSheet()
{
    // A closed window has given its set back; it draws nothing more.
    if (!ScenarioSet) return;
    try {
        // The tab order set in BuildFrame is 0 distribution, 1 table and 2 chart.
        switch (PageControl1->currentIndex()) {
        case 0: DrawDistribution(); break;
        case 1: DrawDispersionTable(); break;
        case 2: DrawDispersionChart(); break;
        default: break;
        }
    } catch (...) {
        // Errors from drawing, such as the out_of_range that WealthAt throws for a short fund, are
        // shown to the user instead of leaving the handler.
        ShowCurrentException(this);
    }
}

void TFundScenarioStatsForm::OnChangeYear()
{
    if (!ScenarioSet) return;
    try {
        // Only the distribution depends on the year, and it is redrawn even when another tab is
        // visible.
        DrawDistribution();
    } catch (...) {
        ShowCurrentException(this);
    }
}

void TFundScenarioStatsForm::SelectFunds()
{
    // Names of funds no longer ticked must not linger in a legend or a title.
    FirstFundName.clear();
    SecondFundName.clear();
    FundCount = 0;
    FirstFundScenarios = nullptr;
    SecondFundScenarios = nullptr;
    // Stops at two funds. The stored pointers point into the set's fundScenarios map and are
    // usable only while the set lives, which is why OnCloseForm clears them before resetting the
    // set.
    for (int k = 0; k < CheckListBox1->count() && FundCount < 2; ++k) {
        if (CheckListBox1->item(k)->checkState() != Qt::Checked) continue;
        const std::string& name = ScenarioSetClass::fundTypeNames[k];
        // Only items of funds the set holds can be ticked by the user; one ticked by code counts for nothing.
        const auto fund = ScenarioSet->fundScenarios.find(name);
        if (fund == ScenarioSet->fundScenarios.end()) continue;
        (FundCount == 0 ? FirstFundName : SecondFundName) = name;
        (FundCount == 0 ? FirstFundScenarios : SecondFundScenarios) = &fund->second;
        ++FundCount;
    }
}

void TFundScenarioStatsForm::OnCloseForm()
{
    FundCount = 0;
    FirstFundScenarios = nullptr;
    SecondFundScenarios = nullptr;
    // The set goes last; UpdateCurrentTabSheet and OnChangeYear check it before drawing anything.
    ScenarioSet.reset();
}

void TFundScenarioStatsForm::closeEvent(QCloseEvent* event)
{
    OnCloseForm();
    event->accept();
}

double TFundScenarioStatsForm::WealthAt(const FundScenarios& fund, const std::string& name, int s, int t) const
{
    // s counts from 0, but the message counts from 1. A null entry counts as a missing scenario.
    if (s < 0 || static_cast<std::size_t>(s) >= fund.size() || !fund[s])
        throw std::out_of_range("The fund \"" + name + "\" holds " + std::to_string(fund.size()) +
                                " scenarios; scenario " + std::to_string(s + 1) + " of " +
                                std::to_string(ScenarioSet->numScenarios) + " is missing.");
    const FundScenarioClass& scenario = *fund[s];
    // t is a month index into cumulative, so month 12 x year is that year's end.
    if (t < 0 || t >= scenario.numPoints)
        throw std::out_of_range("Scenario " + std::to_string(s + 1) + " of the fund \"" + name + "\" ends before month " +
                                std::to_string(t) + ".");
    return scenario.cumulative[t];
}

void TFundScenarioStatsForm::DrawDistribution()
{
    // The bars are cleared before any early return, so a fund just unticked or a year-end the set
    // lacks leaves no stale bars.
    FillBarSet(Series1, {});
    FillBarSet(Series2, {});
    SelectFunds();
    Series1->setLabel(QString::fromStdString(FirstFundName));
    Series2->setLabel(QString::fromStdString(SecondFundName));
    QChart* chart = DistributionChart->chart();
    // A legend entry only for a fund that is drawn.
    for (QLegendMarker* marker : chart->legend()->markers())
        if (auto* bars = qobject_cast<QBarLegendMarker*>(marker)) marker->setVisible(!bars->barset()->label().isEmpty());
    // The year-end month: year 3 gives month 36. The spin box caps the year at LastYear, so m
    // exceeds numPeriods only for a set under a year long, where the box stays at 1.
    const int m = 12 * YearSpinEdit->value();
    // A set shorter than a year has no year-end to show: the title says so.
    chart->setTitle(m > ScenarioSet->numPeriods
                        ? QString("Distribution of cumulative returns: the set is shorter than a year, no year-end")
                        : QString("Distribution of cumulative returns"));
    if (FundCount == 0 || m > ScenarioSet->numPeriods) return;
    std::vector<double> first(kBins, 0.0), second(kBins, 0.0);
    for (int s = 0; s < ScenarioSet->numScenarios; ++s) {
        // Each scenario adds one count to the bin that ClampedBin picks for its ln-wealth at month
        // m.
        first[ClampedBin(std::log(WealthAt(*FirstFundScenarios, FirstFundName, s, m)), kLowestBin, kBinWidth, kBins)] += 1.0;
        if (FundCount == 2)
            second[ClampedBin(std::log(WealthAt(*SecondFundScenarios, SecondFundName, s, m)), kLowestBin, kBinWidth,
                              kBins)] += 1.0;
    }
    FillBarSet(Series1, first);
    if (FundCount == 2) FillBarSet(Series2, second);
    // The axis is sized by the tallest bar of either fund; second stays all zero when only one
    // fund is ticked.
    double highest = 0.0;
    for (const std::vector<double>* bars : {&first, &second})
        for (double c : *bars) highest = std::max(highest, c);
    SetCountAxis(chart, highest, "Frequency");
}

void TFundScenarioStatsForm::DrawDispersionTable()
{
    DispersionPanel->setText(QString());
    SelectFunds();
    // With no fund ticked, the table keeps the cells of the last draw and only the heading text is
    // cleared.
    if (FundCount == 0) return;
    WaitCursor wait;
    DispersionPanel->setText(
        QString("Dispersion accumulated wealth factors for %1").arg(QString::fromStdString(FirstFundName)));
    TStringGrid* grid = DispersionStringGrid;
    SetDispersionHeadings(grid);
    std::vector<double> values(static_cast<std::size_t>(ScenarioSet->numScenarios));
    for (int h = 0; h < 10; ++h) {
        // The horizon in months, e.g. a 5-year horizon gives month 60.
        const int t = 12 * ScenarioSetClass::horizonYears[h];
        // A horizon past the set's end has no values.
        if (t > ScenarioSet->numPeriods) {
            for (int j = 0; j <= 10; ++j) grid->SetCells(h + 1, j + 1, kNotAvailable);
            continue;
        }
        // The table uses the wealth factors as they are, whereas the chart uses their logarithms.
        for (int s = 0; s < ScenarioSet->numScenarios; ++s) values[s] = WealthAt(*FirstFundScenarios, FirstFundName, s, t);
        // The table is read at indices 0 to 10, one grid row each, printed to 2 decimals.
        const std::vector<double> P = ScenarioSet->PercentileTable(values.data());
        for (int j = 0; j <= 10; ++j) grid->SetCells(h + 1, j + 1, FixedText(P[j], 2, 6));
    }
}

void TFundScenarioStatsForm::DrawDispersionChart()
{
    for (QLineSeries* line : {Series3, Series4, Series5, Series6, Series7, Series8, Series9}) ReplacePoints(line, {});
    SelectFunds();
    QChart* chart = DispersionChart->chart();
    chart->setTitle(QString::fromStdString(FirstFundName));
    if (FundCount == 0) return;
    WaitCursor wait;
    std::vector<std::vector<double>> tables;
    std::vector<double> values(static_cast<std::size_t>(ScenarioSet->numScenarios));
    // One percentile table per year-end, from year 0 to the last whole year: 360 months give years
    // 0 to 30, which is 31 tables.
    for (int y = 0; y <= ScenarioSet->numPeriods / 12; ++y) {
        for (int s = 0; s < ScenarioSet->numScenarios; ++s)
            values[s] = std::log(WealthAt(*FirstFundScenarios, FirstFundName, s, 12 * y));
        tables.push_back(ScenarioSet->PercentileTable(values.data()));
    }
    // The x axis is fitted to the years drawn, with at least 1 so a set under a year long still
    // has a range.
    const int lastYear = std::max(static_cast<int>(tables.size()) - 1, 1);
    SetWholeNumberTicks(SetXAxis(chart, 0.0, lastYear, "Future year"), lastYear);
    FillPercentileLines({Series3, Series4, Series5, Series6, Series7, Series8, Series9}, tables);
}

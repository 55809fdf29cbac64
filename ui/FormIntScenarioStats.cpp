#include "ui/FormIntScenarioStats.h"

#include "data/HistoricalCurves.h"
#include "data/ScenarioSet.h"
#include "ui/widgets/NewWidgets.h"
#include "ui/widgets/RadioGroup.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

TIntScenarioStatsForm* IntScenarioStatsForm = nullptr;

namespace {

struct PageRule {
    bool historicalVisible;
    bool maturityEnabled;
    void (TIntScenarioStatsForm::*builder)();
};

// By page: whether "Show historical" is offered, whether the maturity can be chosen, and the builder.
const PageRule kPageRules[10] = {
    {false, true, &TIntScenarioStatsForm::ShowDistributionTable},
    {true, true, &TIntScenarioStatsForm::ShowDistributionChart},
    {false, true, &TIntScenarioStatsForm::ShowDispersionTable},
    {false, true, &TIntScenarioStatsForm::ShowDispersionChart},
    {true, false, &TIntScenarioStatsForm::ShowSlopeChart},
    {false, false, &TIntScenarioStatsForm::ShowCurveShapes},
    {false, false, &TIntScenarioStatsForm::ShowLowForLong},
    {false, true, &TIntScenarioStatsForm::ShowVolatility},
    {false, true, &TIntScenarioStatsForm::ShowConsistency},
    {false, false, &TIntScenarioStatsForm::ShowScenarioPath},
};

} // namespace

TIntScenarioStatsForm::TIntScenarioStatsForm(QWidget* owner, std::unique_ptr<ScenarioSetClass> set)
    : QWidget(owner, Qt::Window), ScenarioSet(std::move(set)), HistoricalCurves(std::make_unique<HistoricalCurvesClass>())
{
    IntScenarioStatsForm = this;
    setObjectName("IntScenarioStatsForm");
    setWindowTitle("Interest rate scenario statistics");
    setAttribute(Qt::WA_DeleteOnClose);
    BuildFrame();
    ScenarioSetNameLabel->setText(QString::fromStdString(ScenarioSet->name));
    // Two sets open side by side are told apart by their captions.
    setWindowTitle(windowTitle() + " - " + QString::fromStdString(ScenarioSet->name));
    UpdateActivePage();
    connect(PageControl1, &QTabWidget::currentChanged, this, &TIntScenarioStatsForm::OnChangePage);
    connect(HistoricalCheckBox, &QCheckBox::toggled, this, &TIntScenarioStatsForm::OnClickHistoricalCheckBox);
    connect(MaturityRadioGroup, &TRadioGroup::Click, this, &TIntScenarioStatsForm::OnChangeMaturity);
}

TIntScenarioStatsForm::~TIntScenarioStatsForm()
{
    if (IntScenarioStatsForm == this) IntScenarioStatsForm = nullptr;
}

void TIntScenarioStatsForm::BuildFrame()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Label1 = new QLabel("Scenario set:", Panel1);
    Label1->setObjectName("Label1");
    ScenarioSetNameLabel = new QLabel(Panel1);
    ScenarioSetNameLabel->setObjectName("ScenarioSetNameLabel");
    HistoricalCheckBox = new QCheckBox("Show historical", Panel1);
    HistoricalCheckBox->setObjectName("HistoricalCheckBox");
    auto* top = new QHBoxLayout(Panel1);
    top->addWidget(Label1);
    top->addWidget(ScenarioSetNameLabel);
    top->addStretch();
    top->addWidget(HistoricalCheckBox);

    Panel3 = new QWidget(this);
    Panel3->setObjectName("Panel3");
    QStringList maturities;
    for (const std::string& label : ScenarioSetClass::maturityLabels) maturities << QString::fromStdString(label);
    MaturityRadioGroup = new TRadioGroup("Maturity", maturities, Panel3, "MaturityRadioGroup");
    auto* left = new QVBoxLayout(Panel3);
    left->addWidget(MaturityRadioGroup);
    left->addStretch();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    // Ten tabs in one row are wider than a small screen: the row scrolls.
    PageControl1->setUsesScrollButtons(true);
    DistTableTabSheet = NewTabSheet(PageControl1, "DistTableTabSheet", "Distribution table");
    DistChartTabSheet = NewTabSheet(PageControl1, "DistChartTabSheet", "Distribution chart");
    DispersionTableTabSheet = NewTabSheet(PageControl1, "DispersionTableTabSheet", "Dispersion table");
    DispersionChartTabSheet = NewTabSheet(PageControl1, "DispersionChartTabSheet", "Dispersion chart");
    SlopeChartTabSheet = NewTabSheet(PageControl1, "SlopeChartTabSheet", "Slope chart");
    CurveShapesTabSheet = NewTabSheet(PageControl1, "CurveShapesTabSheet", "Curve shapes");
    LowForLongTabSheet = NewTabSheet(PageControl1, "LowForLongTabSheet", "Low for long");
    VolatilityTabSheet = NewTabSheet(PageControl1, "VolatilityTabSheet", "Voltility");
    ConsistencyTabSheet = NewTabSheet(PageControl1, "ConsistencyTabSheet", "Consistency");
    PathTabSheet = NewTabSheet(PageControl1, "PathTabSheet", "Scenario Paths");
    PageControl1->setCurrentIndex(0);
    BuildDistributionPages();
    BuildDispersionPages();
    BuildSlopePage();
    BuildShapeAndLowRatePages();
    BuildVolatilityPage();
    BuildConsistencyPage();
    BuildPathPage();

    auto* body = new QHBoxLayout;
    body->addWidget(Panel3);
    body->addWidget(PageControl1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addLayout(body, 1);
    // Tall enough for every axis label of the charts.
    resize(900, 720);
}

void TIntScenarioStatsForm::UpdateActivePage()
{
    const int page = PageControl1->currentIndex();
    if (page < 0 || page >= 10) return;
    HistoricalCheckBox->setVisible(kPageRules[page].historicalVisible);
    MaturityRadioGroup->setEnabled(kPageRules[page].maturityEnabled);
    // A closed window has given its set back; it builds nothing more.
    if (!ScenarioSet || !HistoricalCurves) return;
    (this->*kPageRules[page].builder)();
}

void TIntScenarioStatsForm::OnChangePage() { UpdateActivePage(); }
void TIntScenarioStatsForm::OnClickHistoricalCheckBox() { UpdateActivePage(); }
void TIntScenarioStatsForm::OnChangeMaturity() { UpdateActivePage(); }

void TIntScenarioStatsForm::OnCloseForm()
{
    ScenarioSet.reset();
    HistoricalCurves.reset();
}

void TIntScenarioStatsForm::closeEvent(QCloseEvent* event)
{
    OnCloseForm();
    event->accept();
}

int TIntScenarioStatsForm::HorizonMonth() const { return std::min(ScenarioSet->numPeriods, 600); }

QString TIntScenarioStatsForm::HorizonNote() const
{
    const int m = HorizonMonth();
    if (m == 600) return QString();
    return QString(" at month %1, the set's last (it is shorter than 50 years)").arg(m);
}

int TIntScenarioStatsForm::Maturity() const { return std::max(0, MaturityRadioGroup->ItemIndex()); }

std::string TIntScenarioStatsForm::MaturitySeries() const { return ScenarioSetClass::maturityLabels[Maturity()] + " rate"; }

QString TIntScenarioStatsForm::MaturityLabel() const
{
    return QString::fromStdString(ScenarioSetClass::maturityLabels[Maturity()]);
}

std::vector<const YieldCurveClass*> TIntScenarioStatsForm::HistoricalMonthCurves() const
{
    std::vector<const YieldCurveClass*> curves;
    const int last = HistoricalCurves->LastDate();
    for (int key = HistoricalCurves->FirstDate(); key < last; ++key) {
        if (key % 100 == 13) key += 88;
        if (const YieldCurveClass* curve = HistoricalCurves->GetCurve(key)) curves.push_back(curve);
    }
    return curves;
}

std::vector<double> TIntScenarioStatsForm::ParYieldsAt(int t) const
{
    const double years = ScenarioSetClass::maturityMonths[Maturity()] / 12.0;
    std::vector<double> values(static_cast<std::size_t>(ScenarioSet->numScenarios));
    for (int s = 0; s < ScenarioSet->numScenarios; ++s) values[s] = ScenarioSet->scenarios[s]->CurveAt(t).ParYieldAt(years);
    return values;
}

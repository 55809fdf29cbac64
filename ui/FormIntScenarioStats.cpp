/*
 * Builds the interest-rate statistics window and sends each change of page, maturity, "Show
 * historical" or scenario number to the builder of the page on show. The constructor lays out the
 * frame, creates the ten page widgets and copies pointers to their components into the window's
 * members, then builds page 0. kPageRules is indexed by tab position and decides the check box's
 * visibility, the maturity group's enabling and which builder runs. Every builder hands its page
 * an IntStatsInput made from the owned set, the history and the current choices. Once the window
 * closes it drops the set and the history, and after that UpdateActivePage only adjusts the two
 * controls.
 */
#include "ui/FormIntScenarioStats.h"

#include "data/HistoricalCurves.h"
#include "data/ScenarioSet.h"
#include "ui/intstats/ConsistencyPage.h"
#include "ui/intstats/CurveShapesPage.h"
#include "ui/intstats/DispersionChartPage.h"
#include "ui/intstats/DispersionTablePage.h"
#include "ui/intstats/DistributionChartPage.h"
#include "ui/intstats/DistributionTablePage.h"
#include "ui/intstats/IntStatsInput.h"
#include "ui/intstats/LowForLongPage.h"
#include "ui/intstats/ScenarioPathPage.h"
#include "ui/intstats/SlopeChartPage.h"
#include "ui/intstats/VolatilityPage.h"
#include "ui/services/HandlerGuard.h"
#include "ui/widgets/ShortSetNote.h"
#include "ui/widgets/RadioGroup.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

// The constructor sets this to the newest window. The destructor clears it only while it still
// points at that window, so an older window closing leaves a newer window's pointer in place.
TIntScenarioStatsForm* IntScenarioStatsForm = nullptr;

namespace {

// One row per tab. UpdateActivePage indexes kPageRules by the current tab index, so the rows must
// stay in the order in which AddPages adds the tabs.
struct PageRule {
    bool historicalVisible;
    bool maturityEnabled;
    // A member-function pointer that UpdateActivePage calls on this window for the page on show.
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
    // Set first, so the global names this window while the rest of the constructor runs.
    IntScenarioStatsForm = this;
    setObjectName("IntScenarioStatsForm");
    setWindowTitle("Interest rate scenario statistics");
    // Closing then destroys the window and runs the destructor. closeEvent runs before that and
    // frees the set and the history.
    setAttribute(Qt::WA_DeleteOnClose);
    BuildFrame();
    ScenarioSetNameLabel->setText(QString::fromStdString(ScenarioSet->name));
    // Two sets open side by side are told apart by their captions.
    setWindowTitle(windowTitle() + " - " + QString::fromStdString(ScenarioSet->name));
    // Builds page 0 once, before any handler is connected. The setCurrentIndex(0) in BuildFrame
    // ran while no page handler was listening, so it built nothing.
    UpdateActivePage();
    ConnectHandler(PageControl1, &QTabWidget::currentChanged, this, &TIntScenarioStatsForm::OnChangePage);
    ConnectHandler(HistoricalCheckBox, &QCheckBox::toggled, this, &TIntScenarioStatsForm::OnClickHistoricalCheckBox);
    ConnectHandler(MaturityRadioGroup, &TRadioGroup::Click, this, &TIntScenarioStatsForm::OnChangeMaturity);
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
    // One radio button per entry of ScenarioSetClass::maturityLabels, in that order. The index of
    // the chosen button is the maturity that Input passes to the pages.
    for (const std::string& label : ScenarioSetClass::maturityLabels) maturities << QString::fromStdString(label);
    MaturityRadioGroup = new TRadioGroup("Maturity", maturities, Panel3, "MaturityRadioGroup");
    auto* left = new QVBoxLayout(Panel3);
    left->addWidget(MaturityRadioGroup);
    left->addStretch();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    // Ten tabs in one row are wider than a small screen: the row scrolls.
    PageControl1->setUsesScrollButtons(true);
    // The tabs must exist before setCurrentIndex can pick one.
    AddPages();
    PageControl1->setCurrentIndex(0);

    auto* body = new QHBoxLayout;
    body->addWidget(Panel3);
    // Stretch factor 1 gives the tabs all the width the maturity panel does not need.
    body->addWidget(PageControl1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addLayout(body, 1);
    // Tall enough for every axis label of the charts.
    resize(900, 720);
}

void TIntScenarioStatsForm::AddPages()
{
    // The pages are created without a parent. addTab reparents each one into the tab widget, which
    // then owns it and deletes it with itself.
    DistributionTablePage = new TDistributionTablePage;
    DistributionChartPage = new TDistributionChartPage;
    DispersionTablePage = new TDispersionTablePage;
    DispersionChartPage = new TDispersionChartPage;
    SlopeChartPage = new TSlopeChartPage;
    CurveShapesPage = new TCurveShapesPage;
    LowForLongPage = new TLowForLongPage;
    VolatilityPage = new TVolatilityPage;
    ConsistencyPage = new TConsistencyPage;
    PathPage = new TScenarioPathPage;
    // The addTab order fixes the tab indices, and these must match the rows of kPageRules.
    PageControl1->addTab(DistributionTablePage, "Distribution table");
    PageControl1->addTab(DistributionChartPage, "Distribution chart");
    PageControl1->addTab(DispersionTablePage, "Dispersion table");
    PageControl1->addTab(DispersionChartPage, "Dispersion chart");
    PageControl1->addTab(SlopeChartPage, "Slope chart");
    PageControl1->addTab(CurveShapesPage, "Curve shapes");
    PageControl1->addTab(LowForLongPage, "Low for long");
    PageControl1->addTab(VolatilityPage, "Voltility");
    PageControl1->addTab(ConsistencyPage, "Consistency");
    PageControl1->addTab(PathPage, "Scenario Paths");

    // The members from here on are only aliases of components owned by the pages. They stay valid
    // as long as the pages live.
    DistTableTabSheet = DistributionTablePage;
    DistributionStringGrid = DistributionTablePage->DistributionStringGrid;
    SCurveChart = DistributionTablePage->SCurveChart;
    Series6 = DistributionTablePage->Series6;
    Series7 = DistributionTablePage->Series7;

    DistChartTabSheet = DistributionChartPage;
    DistributionChart = DistributionChartPage->DistributionChart;
    Series3 = DistributionChartPage->Series3;
    Series4 = DistributionChartPage->Series4;

    DispersionTableTabSheet = DispersionTablePage;
    DispersionTablePanel = DispersionTablePage->DispersionTablePanel;
    DispersionStringGrid = DispersionTablePage->DispersionStringGrid;

    DispersionChartTabSheet = DispersionChartPage;
    DispersionChart = DispersionChartPage->DispersionChart;
    // Series12 to Series18 take the page's Lines[0] to Lines[6], in that order.
    QLineSeries** lines[7] = {&Series12, &Series13, &Series14, &Series15, &Series16, &Series17, &Series18};
    for (int k = 0; k < 7; ++k) *lines[k] = DispersionChartPage->Lines[k];

    SlopeChartTabSheet = SlopeChartPage;
    SlopeChart = SlopeChartPage->SlopeChart;
    Series1 = SlopeChartPage->Series1;
    Series2 = SlopeChartPage->Series2;
    Series5 = SlopeChartPage->Series5;
    Panel4 = SlopeChartPage->Panel4;
    SlopeErrorLabel = SlopeChartPage->SlopeErrorLabel;

    CurveShapesTabSheet = CurveShapesPage;
    ShapesStringGrid = CurveShapesPage->ShapesStringGrid;
    ShapesNoteLabel = CurveShapesPage->ShapesNoteLabel;

    LowForLongTabSheet = LowForLongPage;
    LLStringGrid = LowForLongPage->LLStringGrid;
    LLNoteLabel = LowForLongPage->LLNoteLabel;
    LLMemo = LowForLongPage->LLMemo;

    VolatilityTabSheet = VolatilityPage;
    VolatilityPanel = VolatilityPage->VolatilityPanel;
    VolatilityStringGrid = VolatilityPage->VolatilityStringGrid;
    VolatilityNoteLabel = VolatilityPage->VolatilityNoteLabel;
    VolatilityMemo = VolatilityPage->VolatilityMemo;

    ConsistencyTabSheet = ConsistencyPage;
    ConsistencyChart = ConsistencyPage->ConsistencyChart;
    Series8 = ConsistencyPage->Series8;
    Series9 = ConsistencyPage->Series9;
    Panel5 = ConsistencyPage->Panel5;
    ConsistencyLabel = ConsistencyPage->ConsistencyLabel;

    PathTabSheet = PathPage;
    Panel7 = PathPage->Panel7;
    Label2 = PathPage->Label2;
    ScenarioNumSpinEdit = PathPage->ScenarioNumSpinEdit;
    PathChart = PathPage->PathChart;
    Series10 = PathPage->Series10;
    Series11 = PathPage->Series11;
    // Connected here, because the spin edit exists only after the path page is created.
    ConnectHandler(ScenarioNumSpinEdit, &QSpinBox::valueChanged, this, &TIntScenarioStatsForm::OnChangeScenarioNum);
}

void TIntScenarioStatsForm::UpdateActivePage()
{
    const int page = PageControl1->currentIndex();
    // A tab widget with no tab selected reports -1. The guard keeps the kPageRules index within 0
    // to 9.
    if (page < 0 || page >= 10) return;
    // The controls are still adjusted after the window has closed. Only the building further down
    // stops.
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
    // Either reset on its own is enough to make UpdateActivePage and OnChangeScenarioNum build
    // nothing more.
    ScenarioSet.reset();
    HistoricalCurves.reset();
}

void TIntScenarioStatsForm::closeEvent(QCloseEvent* event)
{
    OnCloseForm();
    // Accepting the event lets the close go ahead, and WA_DeleteOnClose then deletes the window.
    event->accept();
}

IntStatsInput TIntScenarioStatsForm::Input() const
{
    // Dereferences both owned objects, so it may run only while the window still holds them. A
    // negative ItemIndex, such as -1 when no button is chosen, is read as maturity 0.
    return {*ScenarioSet, *HistoricalCurves, std::max(0, MaturityRadioGroup->ItemIndex()), HistoricalCheckBox->isChecked(),
            BuildThreads};
}

void TIntScenarioStatsForm::ShowDistributionTable() { DistributionTablePage->Show(Input()); }
void TIntScenarioStatsForm::ShowDistributionChart() { DistributionChartPage->Show(Input()); }
void TIntScenarioStatsForm::ShowDispersionTable() { DispersionTablePage->Show(Input()); }
void TIntScenarioStatsForm::ShowDispersionChart() { DispersionChartPage->Show(Input()); }
void TIntScenarioStatsForm::ShowSlopeChart() { SlopeChartPage->Show(Input()); }
void TIntScenarioStatsForm::ShowCurveShapes() { CurveShapesPage->Show(Input()); }
void TIntScenarioStatsForm::ShowLowForLong() { LowForLongPage->Show(Input()); }
void TIntScenarioStatsForm::ShowVolatility() { VolatilityPage->Show(Input()); }
void TIntScenarioStatsForm::ShowConsistency() { ConsistencyPage->Show(Input()); }
void TIntScenarioStatsForm::ShowScenarioPath() { PathPage->Show(Input()); }

double TIntScenarioStatsForm::SlopeDistributionDistance(bool historicalToModel) const
{
    // Computed by the slope page's static function from the same Input that the page builders
    // receive.
    return TSlopeChartPage::SlopeDistributionDistance(Input(), historicalToModel);
}

void TIntScenarioStatsForm::OnChangeScenarioNum()
{
    // Runs before the close check, so the number is held in range even when no path will be drawn.
    PathPage->HoldScenarioNumberInRange();
    if (!ScenarioSet) return;
    ShowScenarioPath();
}

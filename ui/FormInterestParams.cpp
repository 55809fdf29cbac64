/*
 * Builds and runs the parameter window of the interest-rate generator. Three tab pages of grids
 * hold the rate, bond-fund and equity-fund parameters, and buttons draw sample paths,
 * distributions and fund charts through TParameterChartsPanel, save the parameters and build a
 * yield-curve database. The constructor reads the parameter file into a
 * DMR_ShortRate_IntGenerator, fills the grids from its parameter lists and records the shown texts
 * as the saved state. Every command first reads the grids back through ReadCells, which parses
 * every cell before it changes any value. commandRunning, held through BusyScope during a build,
 * makes Save As and Generate return at once and closeEvent refuse to close.
 */
#include "ui/FormInterestParams.h"

#include "data/UiSeams.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "ui/services/HandlerGuard.h"
#include "ui/widgets/CellNumber.h"
#include "ui/widgets/Charts.h"
#include "ui/services/BoundsQuestion.h"
#include "ui/services/BusyScope.h"
#include "ui/services/FileExistsQuestion.h"
#include "ui/services/ModalDialogs.h"
#include "ui/widgets/NewWidgets.h"
#include "ui/ProgramEnd.h"
#include "ui/widgets/StringGrid.h"
#include "ui/widgets/WidgetAdapters.h"
#include "ui/widgets/WindowFrame.h"

#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>


// Set at the end of the constructor; the destructor clears it only if it still points at that
// window.
TParametersForm* ParametersForm = nullptr;

namespace {

// The grid is a pointer to a member, so the table can be fixed data and resolved against a window
// with this->*grid.
struct RateCell {
    TStringGrid* TParametersForm::*grid;
    int col;
    int row;
    const char* parameter;
};

// The 22 rate cells in the order the grids are read back.
const RateCell kRateCells[22] = {
    {&TParametersForm::ShortRateParmsGrid, 1, 1, "Rev. to current mean"},
    {&TParametersForm::ShortRateParmsGrid, 1, 2, "Rev. low stretch"},
    {&TParametersForm::ShortRateParmsGrid, 1, 3, "Rev. high stretch"},
    {&TParametersForm::ShortRateParmsGrid, 1, 4, "Correlation of shocks"},
    {&TParametersForm::ShortRateParmsGrid, 1, 5, "Market price of risk"},
    {&TParametersForm::ShortRateParmsGrid, 1, 6, "Short rate floor"},
    {&TParametersForm::CurrentMeanParmsGrid, 1, 1, "Ult. mean rev. point"},
    {&TParametersForm::CurrentMeanParmsGrid, 1, 2, "Rev. to ult. mean"},
    {&TParametersForm::CurrentMeanParmsGrid, 1, 3, "MRP low stretch"},
    {&TParametersForm::CurrentMeanParmsGrid, 1, 4, "MRP high stretch"},
    {&TParametersForm::CurrentMeanParmsGrid, 1, 5, "Zero rev. point"},
    {&TParametersForm::VolatilityMultParmsGrid, 1, 1, "Mean of vol multiple"},
    {&TParametersForm::VolatilityMultParmsGrid, 1, 2, "Vol of vol multiple"},
    {&TParametersForm::VolatilityMultParmsGrid, 1, 3, "Rev. to vol multiple mean"},
    {&TParametersForm::TabulatedVolatilityGrid, 1, 1, "Zero vol point"},
    {&TParametersForm::TabulatedVolatilityGrid, 1, 2, "Vol at 2%"},
    {&TParametersForm::TabulatedVolatilityGrid, 1, 3, "Vol at 6%"},
    {&TParametersForm::TabulatedVolatilityGrid, 1, 4, "Vol at 14%"},
    {&TParametersForm::TabulatedVolatilityGrid, 2, 1, "MRP floor"},
    {&TParametersForm::TabulatedVolatilityGrid, 2, 2, "MRP vol at 2%"},
    {&TParametersForm::TabulatedVolatilityGrid, 2, 3, "MRP vol at 6%"},
    {&TParametersForm::TabulatedVolatilityGrid, 2, 4, "MRP vol at 14%"},
};

// heading is the text in row 0 of the fund's column; fund is the key into Generator->funds. The
// entry's position plus 1 is its grid column.
struct FundColumn {
    const char* heading;
    const char* fund;
};
const FundColumn kBondFunds[6] = {{"Money mkt", "Money market"},        {"Med govt", "Intermediate govt"},
                                  {"Short corp", "Corp bond 1-5"},      {"Med corp", "Corp bond 5-10"},
                                  {"Long corp", "Long corp bond"},      {"High yield", "High yield bond"}};
const FundColumn kEquityFunds[4] = {{"Diversified", "Diversified equity"},
                                    {"International", "International"},
                                    {"Medium risk", "Intermediate risk equity"},
                                    {"Aggressive", "Aggressive equity"}};

// label goes in column 0; parameter is the name looked up in the fund's parameter list. The
// entry's position plus 1 is its grid row.
struct FundRow {
    const char* label;
    const char* parameter;
};
const FundRow kBondRows[8] = {{"Maturity", "maturity"},
                              {"Spread mean", "spread mean"},
                              {"Spread reversion", "spread reversion"},
                              {"Spread vol", "spread vol"},
                              {"Cost min", "cost min"},
                              {"Kappa", "kappa"},
                              {"Mult < kappa", "spread mult < kappa"},
                              {"Mult > kappa", "spread mult > kappa"}};
const FundRow kEquityRows[12] = {{"Target vol", "targetVol"},
                                 {"Vol mean rev", "meanRevStrength"},
                                 {"Vol std dev", "volStdDev"},
                                 {"a", "a"},
                                 {"b", "b"},
                                 {"C", "C"},
                                 {"Min vol", "minVol"},
                                 {"Max vol before", "maxVolBefore"},
                                 {"Max vol after", "maxVolAfter"},
                                 {"correlation", "correlation"},
                                 {"SET median return", "SETmedianReturn"},
                                 {"SET volatility", "SETvolatility"}};

// Headings for PercentilesGrid columns 1 to 9.
const char* const kPercentileLabels[9] = {"99%", "95%", "85%", "70%", "50%", "30%", "15%", "05%", "01%"};

// The 1-based grid column of a fund name, or -1 if the table does not list it. Example: "Corp bond
// 5-10" in kBondFunds gives 4.
template <std::size_t N>
int ColumnOf(const FundColumn (&columns)[N], const std::string& fund)
{
    for (std::size_t i = 0; i < N; ++i)
        if (fund == columns[i].fund) return static_cast<int>(i) + 1;
    return -1;
}

// True only for Yes; closing the box counts as No.
bool Confirmed(const std::string& text, const std::string& caption)
{
    return ShowMessageBox(text, caption, MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes;
}

} // namespace

// RandomEngine gets a fixed seed of 5489, so each new window starts its draws from the same engine
// state.
TParametersForm::TParametersForm(QWidget* owner, const QString& path)
    : QWidget(owner, Qt::Window | kTitleAndCloseBox),
      RandomEngine(5489), Charts(std::make_unique<TParameterChartsPanel>(RandomEngine, commandRunning))
{
    setObjectName("ParametersForm");
    setWindowTitle("Parameter values");
    RandomEngine.ResetNormal();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    InterestRateTabSheet = NewTabSheet(PageControl1, "InterestRateTabSheet", "Interest rates");
    BondFundTabSheet = NewTabSheet(PageControl1, "BondFundTabSheet", "Bond funds");
    EquityFundTabSheet = NewTabSheet(PageControl1, "EquityFundTabSheet", "Equity funds");
    PageControl1->setCurrentIndex(0);
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    SaveAsButton = NewButton(Panel1, "SaveAsButton", "Save all parameter values to a file");
    QFont bold = SaveAsButton->font();
    bold.setBold(true);
    SaveAsButton->setFont(bold);
    auto* panelLayout = new QHBoxLayout(Panel1);
    panelLayout->addWidget(SaveAsButton);
    panelLayout->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(Panel1);

    BuildInterestRatePage();
    BuildBondFundPage();
    BuildEquityFundPage();
    // The designed size; it is raised further down if the filled pages need more.
    setFixedSize(893, 660);
    // The adapters wrap ProgressBar1 and ProgressLabel1, which BuildInterestRatePage creates, so
    // they must come after it.
    progress = std::make_unique<QProgressBarAdapter>(ProgressBar1);
    status = std::make_unique<QLabelStatusAdapter>(ProgressLabel1);

    // The Abort controls appear only during a database build, and the percentiles only when a
    // distribution is shown.
    AbortButton->hide();
    AbortMemo->hide();
    PercentilesGrid->hide();

    Generator = std::make_unique<DMR_ShortRate_IntGenerator>();
    // With an empty path the generator keeps its own values and ParameterPath stays empty, which
    // stops Generate until the parameters are saved.
    if (!path.isEmpty()) {
        ParameterPath = path.toStdString();
        Generator->ReadParameters(ParameterPath);
    }
    // Borrowed from the generator; closeEvent clears it when it resets the generator.
    RateParameters = Generator->parameters.get();
    Generator->LoadParameters();
    setWindowTitle(path);

    FillRateGrids();
    PercentilesGrid->SetCells(0, 0, "Percentile");
    PercentilesGrid->SetCells(1, 0, "Value");
    for (int i = 0; i < 9; ++i) PercentilesGrid->SetCells(0, i + 1, kPercentileLabels[i]);

    BondParmsGrid->SetCells(0, 0, "Parameter");
    for (int c = 0; c < 6; ++c) BondParmsGrid->SetCells(c + 1, 0, kBondFunds[c].heading);
    for (int r = 0; r < 8; ++r) BondParmsGrid->SetCells(0, r + 1, kBondRows[r].label);
    // A fund the generator does not hold leaves its column blank.
    for (const FundColumn& fund : kBondFunds) ShowBondFund(fund.fund);
    EquityParmsGrid->SetCells(0, 0, "Parameter");
    for (int c = 0; c < 4; ++c) EquityParmsGrid->SetCells(c + 1, 0, kEquityFunds[c].heading);
    for (int r = 0; r < 12; ++r) EquityParmsGrid->SetCells(0, r + 1, kEquityRows[r].label);
    for (const FundColumn& fund : kEquityFunds) ShowEquityFund(fund.fund);

    // The panel takes its button list and the equity button only once all three pages exist.
    Charts->SetUp(RateChartButtons(), UpdateEquityChartsButton);
    Series1 = Charts->Series1;
    Series2 = Charts->Series2;
    Series3 = Charts->Series3;
    Series4 = Charts->Series4;
    Series5 = Charts->Series5;
    Series6 = Charts->Series6;
    EnableControls();
    // Until a command draws there, the lower half of the page says what it is for.
    Chart1->chart()->setTitle("Sample Scenario and Probability Distribution draw their charts here");
    // The baseline for HasUnsavedEdits: the cell texts exactly as just filled.
    savedCells.Remember(ValueCellTexts());
    // The designed size, or what the filled pages need when the fonts ask for more.
    const QSize least = layout->minimumSize();
    if (least.width() > width() || least.height() > height())
        setFixedSize(std::max(width(), least.width()), std::max(height(), least.height()));
    ConnectHandler(SaveAsButton, &QPushButton::clicked, this, &TParametersForm::SaveAsButtonClick);
    ConnectHandler(GenerateDBButton, &QPushButton::clicked, this, &TParametersForm::GenerateDBButtonClick);
    ConnectHandler(AbortButton, &QPushButton::clicked, this, &TParametersForm::AbortButtonClick);
    // The filter sees key presses on Abort; see eventFilter.
    AbortButton->installEventFilter(this);
    ConnectHandler(ShortRateScenButton, &QPushButton::clicked, this, &TParametersForm::ShortRateScenButtonClick);
    ConnectHandler(CurrentMeanScenButton, &QPushButton::clicked, this, &TParametersForm::CurrentMeanScenButtonClick);
    ConnectHandler(VolMultScenButton, &QPushButton::clicked, this, &TParametersForm::VolMultScenButtonClick);
    ConnectHandler(ShortRateDistButton, &QPushButton::clicked, this, &TParametersForm::ShortRateDistButtonClick);
    ConnectHandler(CurrentMeanDistButton, &QPushButton::clicked, this, &TParametersForm::CurrentMeanDistButtonClick);
    ConnectHandler(VolMultDistButton, &QPushButton::clicked, this, &TParametersForm::VolMultDistButtonClick);
    ConnectHandler(BondScenarioButton, &QPushButton::clicked, this, &TParametersForm::BondScenarioButtonClick);
    ConnectHandler(UpdateEquityChartsButton, &QPushButton::clicked, this, &TParametersForm::UpdateEquityChartsButtonClick);
    ParametersForm = this;
}

TParametersForm::~TParametersForm()
{
    if (ParametersForm == this) ParametersForm = nullptr;
}

// Lays out the rate page. Row 0 holds four headings over four grids in row 1, and below them three
// Probability Distribution and three Sample Scenario buttons. A fourth column holds the build
// button, progress bar and status. Under all of these, the panel's percentile grid and chart sit
// between nothing and the Abort controls.
void TParametersForm::BuildInterestRatePage()
{
    QWidget* page = InterestRateTabSheet;
    Label1 = NewLabel(page, "Label1", "Short rate");
    Label2 = NewLabel(page, "Label2", "Current mean");
    Label3 = NewLabel(page, "Label3", "Volatility multiple");
    Label4 = NewLabel(page, "Label4", "Tabulated volatility:");
    // Two columns by seven rows. Short rate uses rows 1 to 6, current mean rows 1 to 5 and
    // volatility multiple rows 1 to 3; the tabulated grid has three columns and uses rows 1 to 4.
    ShortRateParmsGrid = new TStringGrid(2, 7, page, "ShortRateParmsGrid");
    CurrentMeanParmsGrid = new TStringGrid(2, 7, page, "CurrentMeanParmsGrid");
    VolatilityMultParmsGrid = new TStringGrid(2, 7, page, "VolatilityMultParmsGrid");
    TabulatedVolatilityGrid = new TStringGrid(3, 7, page, "TabulatedVolatilityGrid");
    for (TStringGrid* grid : {ShortRateParmsGrid, CurrentMeanParmsGrid, VolatilityMultParmsGrid}) {
        grid->SetColWidth(0, 150);
        grid->SetColWidth(1, 60);
    }
    // Four grids side by side fill the page: the table's columns are kept narrow.
    TabulatedVolatilityGrid->SetColWidth(0, 52);
    TabulatedVolatilityGrid->SetColWidth(1, 60);
    TabulatedVolatilityGrid->SetColWidth(2, 60);
    ShortRateDistButton = NewButton(page, "ShortRateDistButton", "Probability Distribution");
    CurrentMeanDistButton = NewButton(page, "CurrentMeanDistButton", "Probability Distribution");
    VolMultDistButton = NewButton(page, "VolMultDistButton", "Probability Distribution");
    ShortRateScenButton = NewButton(page, "ShortRateScenButton", "Sample Scenario");
    CurrentMeanScenButton = NewButton(page, "CurrentMeanScenButton", "Sample Scenario");
    VolMultScenButton = NewButton(page, "VolMultScenButton", "Sample Scenario");
    // The panel creates the calculating label, percentile grid and chart; the window keeps copies
    // of the pointers.
    Charts->MakeRatePieces(page);
    CalculatingLabel = Charts->CalculatingLabel;
    PercentilesGrid = Charts->PercentilesGrid;
    Chart1 = Charts->Chart1;
    GenerateDBButton = NewButton(page, "GenerateDBButton", "Generate a yield curve database");
    ProgressBar1 = new QProgressBar(page);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setValue(0);
    ProgressLabel1 = NewLabel(page, "ProgressLabel1", "");
    // Dark red status text that wraps inside the fourth column.
    ProgressLabel1->setStyleSheet("color: #800000;");
    ProgressLabel1->setWordWrap(true);
    AbortButton = NewButton(page, "AbortButton", "Abort");
    AbortButton->setFixedWidth(150);
    AbortMemo = NewMemo(page, "AbortMemo", {"Clicking Abort will", "exit the program,", "closing all open", "windows."});
    AbortMemo->setFixedSize(150, 80);

    // The percentile grid and the chart keep their places while hidden, so the page does not rearrange
    // itself when a command shows them.
    for (QWidget* w : std::initializer_list<QWidget*>{CalculatingLabel, PercentilesGrid, Chart1}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }

    auto* grids = new QGridLayout;
    grids->setHorizontalSpacing(4);
    const QLabel* headings[4] = {Label1, Label2, Label3, Label4};
    TStringGrid* rateGrids[4] = {ShortRateParmsGrid, CurrentMeanParmsGrid, VolatilityMultParmsGrid,
                                 TabulatedVolatilityGrid};
    QPushButton* distButtons[3] = {ShortRateDistButton, CurrentMeanDistButton, VolMultDistButton};
    QPushButton* scenButtons[3] = {ShortRateScenButton, CurrentMeanScenButton, VolMultScenButton};
    for (int i = 0; i < 4; ++i) {
        // The headings array holds const pointers, so each is cast back for addWidget.
        grids->addWidget(const_cast<QLabel*>(headings[i]), 0, i);
        grids->addWidget(rateGrids[i], 1, i, Qt::AlignTop | Qt::AlignLeft);
    }
    for (int i = 0; i < 3; ++i) {
        grids->addWidget(distButtons[i], 2, i);
        grids->addWidget(scenButtons[i], 3, i);
    }
    grids->addWidget(GenerateDBButton, 2, 3);
    grids->addWidget(ProgressBar1, 3, 3);
    grids->addWidget(ProgressLabel1, 4, 3);

    // The chart takes the width the Abort controls leave it: all of it but during a build.
    auto* percentiles = new QVBoxLayout;
    percentiles->addWidget(CalculatingLabel);
    percentiles->addWidget(PercentilesGrid);
    percentiles->addStretch(1);
    auto* abort = new QVBoxLayout;
    abort->addWidget(AbortButton);
    abort->addWidget(AbortMemo);
    abort->addStretch(1);
    auto* lower = new QHBoxLayout;
    lower->addLayout(percentiles);
    lower->addWidget(Chart1, 1);
    lower->addLayout(abort);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(grids);
    layout->addLayout(lower, 1);
}

// Column 0 holds the labels and columns 1 to 6 the six funds in kBondFunds order; rows 1 to 8 hold
// the kBondRows parameters.
void TParametersForm::BuildBondFundPage()
{
    QWidget* page = BondFundTabSheet;
    BondParmsGrid = new TStringGrid(7, 9, page, "BondParmsGrid");
    BondParmsGrid->SetColWidth(0, 150);
    for (int c = 1; c <= 6; ++c) BondParmsGrid->SetColWidth(c, 90);
    BondScenarioButton = NewButton(page, "BondScenarioButton", "Show sample scenario");
    // The text's width plus 32 pixels, so the label is never cut off.
    BondScenarioButton->setMinimumWidth(BondScenarioButton->fontMetrics().horizontalAdvance(BondScenarioButton->text()) + 32);
    Charts->MakeBondPieces(page);
    BondSpreadChart = Charts->BondSpreadChart;
    BondPageMemo = NewMemo(page, "BondPageMemo",
                           {"Scenario will show credit spreads", "and frictional costs for the fund in",
                            "the column selected above.", "", "Credit spreads and frictional costs",
                            "are normally zero for government", "and money market funds.  For",
                            "other funds, frictional costs of", "default and downgrage should",
                            "normally be lower than spreads", "but should occasionally exceed",
                            "average spreads to simulate net", "losses from credit risk."});
    BondPageMemo->setFixedWidth(240);

    auto* lower = new QHBoxLayout;
    lower->addWidget(BondSpreadChart, 1);
    lower->addWidget(BondPageMemo);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(BondParmsGrid, 0, Qt::AlignLeft);
    layout->addWidget(BondScenarioButton, 0, Qt::AlignLeft);
    layout->addLayout(lower, 1);
}

// Five columns of 120 pixels: labels plus four funds; rows 1 to 12 hold the kEquityRows
// parameters.
void TParametersForm::BuildEquityFundPage()
{
    QWidget* page = EquityFundTabSheet;
    EquityParmsGrid = new TStringGrid(5, 13, page, "EquityParmsGrid");
    for (int c = 0; c <= 4; ++c) EquityParmsGrid->SetColWidth(c, 120);
    UpdateEquityChartsButton = NewButton(page, "UpdateEquityChartsButton", "Update charts below");
    Memo1 = NewMemo(page, "Memo1",
                    {"Charts will show statistics for the", "fund selected in the table on the left.", "",
                     "In this return generator, the mean", "equity return is a function of volatility:", "",
                     "mean return = a + (b*v) + (C*v*v)", "", "Distributions of realized volatility and",
                     "total monthly return are shown", "based on simulating 10,080 months.", "",
                     "Median return shown below is median", "over 10,000 scenarios of the 30-yr",
                     "geometric average return."});
    Label5 = NewLabel(page, "Label5", "Selected fund:");
    Charts->MakeEquityPieces(page);
    EquityFundNameLabel = Charts->EquityFundNameLabel;
    TotalReturnLabel = Charts->TotalReturnLabel;
    EquityMeanChart = Charts->EquityMeanChart;
    EquityVolChart = Charts->EquityVolChart;
    EquityReturnChart = Charts->EquityReturnChart;

    auto* upper = new QHBoxLayout;
    upper->addWidget(EquityParmsGrid, 0, Qt::AlignTop);
    upper->addWidget(Memo1, 1);
    auto* fund = new QHBoxLayout;
    fund->addWidget(UpdateEquityChartsButton);
    fund->addWidget(Label5);
    fund->addWidget(EquityFundNameLabel);
    fund->addStretch(1);
    fund->addWidget(TotalReturnLabel);
    auto* charts = new QHBoxLayout;
    charts->addWidget(EquityMeanChart);
    charts->addWidget(EquityVolChart);
    charts->addWidget(EquityReturnChart);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(upper);
    layout->addLayout(fund);
    layout->addLayout(charts, 1);
}

// Writes the headings, then each parameter's name (except in the tabulated grid) and its value in
// CellText4 form from RateParameters.
void TParametersForm::FillRateGrids()
{
    for (TStringGrid* grid : {ShortRateParmsGrid, CurrentMeanParmsGrid, VolatilityMultParmsGrid}) {
        grid->SetCells(0, 0, "Parm name");
        grid->SetCells(1, 0, "Value");
    }
    TabulatedVolatilityGrid->SetCells(1, 0, "Rate vol");
    TabulatedVolatilityGrid->SetCells(2, 0, "MRP vol");
    const char* const levels[4] = {"Floor", "at 2%", "at 6%", "at 14%"};
    for (int r = 0; r < 4; ++r) TabulatedVolatilityGrid->SetCells(0, r + 1, levels[r]);
    for (const RateCell& cell : kRateCells) {
        TStringGrid* grid = this->*cell.grid;
        // The tabulated grid's rows are named by level: "Vol at 2%" and "MRP vol at 2%" share row
        // 2, labelled "at 2%".
        if (grid != TabulatedVolatilityGrid) grid->SetCells(0, cell.row, cell.parameter);
        grid->SetCells(cell.col, cell.row, CellText4(RateParameters->GetValue(cell.parameter)));
    }
}

// Any column outside 1 to 6, such as the label column 0 or -1 when no cell is current, falls back
// to the first fund, "Money market".
std::string TParametersForm::BondFundOfColumn(int col)
{
    return kBondFunds[col >= 1 && col <= 6 ? col - 1 : 0].fund;
}

// Any column outside 1 to 4 falls back to "Diversified equity".
std::string TParametersForm::EquityFundOfColumn(int col)
{
    return kEquityFunds[col >= 1 && col <= 4 ? col - 1 : 0].fund;
}

// Refreshes one fund's column from the generator's stored values. It does nothing for a name not
// in kBondFunds or a fund the generator does not hold.
void TParametersForm::ShowBondFund(const std::string& fund)
{
    const int col = ColumnOf(kBondFunds, fund);
    auto found = Generator->funds.find(fund);
    if (col < 0 || found == Generator->funds.end()) return;
    for (int r = 0; r < 8; ++r)
        BondParmsGrid->SetCells(col, r + 1, CellText4(found->second->parameters->GetValue(kBondRows[r].parameter)));
}

void TParametersForm::ShowEquityFund(const std::string& fund)
{
    const int col = ColumnOf(kEquityFunds, fund);
    auto found = Generator->funds.find(fund);
    if (col < 0 || found == Generator->funds.end()) return;
    for (int r = 0; r < 12; ++r)
        EquityParmsGrid->SetCells(col, r + 1,
                                  CellText4(found->second->parameters->GetValue(kEquityRows[r].parameter)));
}

// One value cell to read back: where it is, what it is called in a message, and the parameter it sets.
struct TParametersForm::TypedCell {
    TStringGrid* grid;
    int col;
    int row;
    std::string name;
    ParameterListClass* list;
    std::string parameter;
};

// Lists the 8 or 12 value cells of one fund, named like "Med corp, Spread vol". No fund name is in
// both tables, so one of the two loops runs, and a fund the generator lacks gives no cells.
std::vector<TParametersForm::TypedCell> TParametersForm::FundCells(const std::string& fund) const
{
    std::vector<TypedCell> cells;
    auto found = Generator->funds.find(fund);
    if (found == Generator->funds.end()) return cells;
    ParameterListClass* list = found->second->parameters.get();
    const int bond = ColumnOf(kBondFunds, fund);
    const int equity = ColumnOf(kEquityFunds, fund);
    if (bond >= 0)
        for (int r = 0; r < 8; ++r)
            cells.push_back({BondParmsGrid, bond, r + 1, std::string(kBondFunds[bond - 1].heading) + ", " + kBondRows[r].label,
                             list, kBondRows[r].parameter});
    if (equity >= 0)
        for (int r = 0; r < 12; ++r)
            cells.push_back({EquityParmsGrid, equity, r + 1,
                             std::string(kEquityFunds[equity - 1].heading) + ", " + kEquityRows[r].label, list,
                             kEquityRows[r].parameter});
    return cells;
}

// Works in three passes. It parses every cell, stopping with a message at the first non-number.
// When work is given, it collects the values beyond their parameter's bounds and lets
// GoOnWithValuesAtBounds stop the command. Only then does it set the values. A cell whose
// parameter is not found is skipped in both later passes.
bool TParametersForm::ReadCells(const std::vector<TypedCell>& cells, const char* work)
{
    // Every cell first: one that is not a number stops the command before any value changes.
    std::vector<double> values;
    values.reserve(cells.size());
    for (const TypedCell& cell : cells) {
        const QString text = cell.grid->Cells(cell.col, cell.row);
        const std::optional<double> value = CellNumber(text);
        if (!value) {
            ShowMessageBox("The value typed for " + cell.name + " (\"" + text.toStdString() +
                               "\") is not a number.\nNothing was changed.",
                           "Information", MessageIcon::Information);
            return false;
        }
        values.push_back(*value);
    }
    if (work) {
        std::vector<ValueAtBound> beyond;
        for (std::size_t k = 0; k < cells.size(); ++k)
            if (const ParameterClass* p = cells[k].list->Find(cells[k].parameter); p && IsBeyondBounds(*p, values[k]))
                beyond.push_back(AtBound(cells[k].name, cells[k].grid->Cells(cells[k].col, cells[k].row), *p, values[k]));
        if (!GoOnWithValuesAtBounds(beyond, work)) return false;
    }
    for (std::size_t k = 0; k < cells.size(); ++k) {
        ParameterClass* p = cells[k].list->Find(cells[k].parameter);
        if (!p) continue;
        p->SetValue(values[k]);
        // A value beyond the bounds is used at the bound: the cell shows what is used.
        if (p->value != values[k]) cells[k].grid->SetCells(cells[k].col, cells[k].row, CellText4(p->value));
    }
    return true;
}

bool TParametersForm::ReadBondFund(const std::string& fund) { return ReadCells(FundCells(fund)); }

bool TParametersForm::ReadEquityFund(const std::string& fund) { return ReadCells(FundCells(fund)); }

bool TParametersForm::ReadAllGrids() { return ReadAllGridsBefore(nullptr); }

// Reads the rate cells, then the equity funds, then the bond funds, so a bad entry is reported in
// that order. A null work skips the bounds question. Rate cells use the parameter name itself in
// messages.
bool TParametersForm::ReadAllGridsBefore(const char* work)
{
    std::vector<TypedCell> cells;
    for (const RateCell& cell : kRateCells)
        cells.push_back({this->*cell.grid, cell.col, cell.row, cell.parameter, RateParameters, cell.parameter});
    for (const FundColumn& fund : kEquityFunds)
        for (TypedCell& c : FundCells(fund.fund)) cells.push_back(std::move(c));
    for (const FundColumn& fund : kBondFunds)
        for (TypedCell& c : FundCells(fund.fund)) cells.push_back(std::move(c));
    return ReadCells(cells, work);
}

// Only the rate page's controls and the two save and build buttons are covered.
// ProcessPendingMessages lets the disabled state paint before the long build starts.
void TParametersForm::DisableControls()
{
    for (QWidget* control : std::initializer_list<QWidget*>{
             ShortRateParmsGrid, CurrentMeanParmsGrid, VolatilityMultParmsGrid, TabulatedVolatilityGrid,
             ShortRateDistButton, CurrentMeanDistButton, VolMultDistButton, ShortRateScenButton,
             CurrentMeanScenButton, VolMultScenButton, PercentilesGrid, GenerateDBButton, SaveAsButton})
        control->setEnabled(false);
    ProcessPendingMessages();
}

void TParametersForm::EnableControls()
{
    for (QWidget* control :
         std::initializer_list<QWidget*>{ShortRateParmsGrid, CurrentMeanParmsGrid, VolatilityMultParmsGrid,
                                         TabulatedVolatilityGrid, PercentilesGrid, GenerateDBButton, SaveAsButton})
        control->setEnabled(true);
    // A build let through while the short-rate distribution runs ends before it: the rate charts wait.
    SetRateChartButtonsEnabled(!Charts->ShortRateDistributionRunning());
    ProcessPendingMessages();
}

std::vector<QPushButton*> TParametersForm::RateChartButtons() const
{
    return {ShortRateDistButton, CurrentMeanDistButton, VolMultDistButton,
            ShortRateScenButton, CurrentMeanScenButton, VolMultScenButton};
}

void TParametersForm::SetRateChartButtonsEnabled(bool enabled)
{
    for (QPushButton* button : RateChartButtons()) button->setEnabled(enabled);
}

void TParametersForm::ShowBondFunds()
{
    for (int col = 1; col <= 6; ++col) ShowBondFund(BondFundOfColumn(col));
}

void TParametersForm::ShowEquityFunds()
{
    for (int col = 1; col <= 4; ++col) ShowEquityFund(EquityFundOfColumn(col));
}

// After a successful read, reloads the generator and starts the short rate and the mean reversion
// point at the ultimate mean, and the volatility multiple at its mean. It returns false and
// changes nothing if a cell is not a number.
bool TParametersForm::ResetSimulation()
{
    if (!ReadAllGrids()) return false;
    Generator->LoadParameters();
    const double mean = RateParameters->GetValue("Ult. mean rev. point");
    const double volMultiple = RateParameters->GetValue("Mean of vol multiple");
    Generator->startState[0] = mean;
    Generator->startState[1] = mean;
    Generator->startState[2] = volMultiple;
    Generator->r = mean;
    Generator->m = mean;
    Generator->v = volMultiple;
    return true;
}

void TParametersForm::ShowPercentiles(double* values) { Charts->ShowPercentiles(values); }

int TParametersForm::EquityReturnBin(double monthReturn) { return TParameterChartsPanel::EquityReturnBin(monthReturn); }

int TParametersForm::EquityVolBin(double volatility) { return TParameterChartsPanel::EquityVolBin(volatility); }

using RateVariable = TParameterChartsPanel::RateVariable;

// Does nothing while the short-rate distribution is running. The reset lambda lets the panel
// re-read the grids and restart the state itself; it returns false on a bad cell.
void TParametersForm::ShowRateChart(RateVariable variable, bool distribution)
{
    if (!Generator || Charts->ShortRateDistributionRunning()) return;
    BusyScope scope(chartCommandsRunning);
    // The cells are checked before the chart is touched: a refused command leaves it exactly as it was.
    if (!ReadAllGrids()) return;
    const auto reset = [this] { return ResetSimulation(); };
    if (distribution)
        Charts->ShowDistribution(variable, *Generator, reset);
    else
        Charts->ShowSamplePath(variable, *Generator, reset);
}

void TParametersForm::ShortRateScenButtonClick() { ShowRateChart(RateVariable::ShortRate, false); }
void TParametersForm::CurrentMeanScenButtonClick() { ShowRateChart(RateVariable::MeanReversionPoint, false); }
void TParametersForm::VolMultScenButtonClick() { ShowRateChart(RateVariable::VolMultiple, false); }
void TParametersForm::ShortRateDistButtonClick() { ShowRateChart(RateVariable::ShortRate, true); }
void TParametersForm::CurrentMeanDistButtonClick() { ShowRateChart(RateVariable::MeanReversionPoint, true); }
void TParametersForm::VolMultDistButtonClick() { ShowRateChart(RateVariable::VolMultiple, true); }

// The fund comes from the current column before any check. After the read, every bond column is
// rewritten from the stored values before the chart is drawn.
void TParametersForm::BondScenarioButtonClick()
{
    const std::string fund = BondFundOfColumn(BondParmsGrid->currentColumn());
    if (!Generator) return;
    BusyScope scope(chartCommandsRunning);
    // The cells are checked before the chart is touched: a refused command leaves it exactly as it was.
    if (!ReadAllGrids()) return;
    ShowBondFunds();
    Charts->ShowBondScenario(fund, *Generator);
}

// The equity columns are refreshed from the stored values, then the panel draws the charts of the
// fund in the current column.
void TParametersForm::UpdateEquityChartsButtonClick()
{
    const std::string fund = EquityFundOfColumn(EquityParmsGrid->currentColumn());
    if (!Generator || Charts->EquityChartsRunning()) return;
    BusyScope scope(chartCommandsRunning);
    // The cells are checked before the charts and the fund's name are touched: a refused command leaves them.
    if (!ReadAllGrids()) return;
    ShowEquityFunds();
    Charts->ShowEquityCharts(fund, *Generator);
}

// Swaps the extension after the last '/' for ".curves", or appends it if there is none. Examples:
// "/a/b/base.param" becomes "/a/b/base.curves", and "/a.b/base" becomes "/a.b/base.curves" because
// that dot lies before the name.
std::string TParametersForm::DatabaseNameFor(const std::string& parameterPath)
{
    const std::size_t slash = parameterPath.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = parameterPath.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart) return parameterPath + ".curves";
    return parameterPath.substr(0, dot) + ".curves";
}

void TParametersForm::SetCaption(const std::string& path) { setWindowTitle(QString::fromStdString(path)); }

// On failure, the message adds what SaveFailure describes.
bool TParametersForm::SaveParametersTo(const std::string& path)
{
    SaveFailure failure;
    if (Generator->SaveParameters(path, &failure)) return true;
    ShowMessageBox("The parameter file could not be saved.\n" + failure.Describe(), "Error", MessageIcon::Error);
    return false;
}

// The cells are read and bounds answered before the file dialog opens. ParameterPath, the caption
// and the saved baseline change only after a complete write.
void TParametersForm::SaveAsButtonClick()
{
    if (commandRunning) return;
    if (!ReadAllGridsBefore("saving the parameters")) return;
    FileDialogRequest request;
    request.caption = "Save As";
    request.folder = QString::fromStdString(::WorkingFolder());
    request.filter = "parameter files (*.param)";
    request.defaultSuffix = "param";
    const std::optional<QString> chosen = ChooseSaveFile(this, request);
    if (!chosen) return;
    const std::string path = chosen->toStdString();
    if (!ReplacingConfirmed(path)) return;
    // The window keeps its file and caption unless the new file was written completely.
    if (!SaveParametersTo(path)) return;
    ParameterPath = path;
    SetCaption(path);
    savedCells.Remember(ValueCellTexts());
}

// Rate cells in kRateCells order, then the bond grid and the equity grid column by column, leaving
// out row 0 and column 0. The order must stay fixed for the comparison with the saved texts.
QStringList TParametersForm::ValueCellTexts() const
{
    QStringList texts;
    for (const RateCell& cell : kRateCells) texts << (this->*cell.grid)->Cells(cell.col, cell.row);
    for (const TStringGrid* grid : {BondParmsGrid, EquityParmsGrid})
        for (int col = 1; col < grid->columnCount(); ++col)
            for (int row = 1; row < grid->rowCount(); ++row) texts << grid->Cells(col, row);
    return texts;
}

bool TParametersForm::HasUnsavedEdits() const { return savedCells.Differ(ValueCellTexts()); }

// Offers Save As first. Without a file it stops. Otherwise it reads the grids with the bounds
// question, names the database after the parameter file, and asks to go on and to replace. It then
// writes the parameters to their file again and builds with the Abort controls shown until the
// build returns.
void TParametersForm::GenerateDBButtonClick()
{
    if (commandRunning) return;
    if (Confirmed("If you changed any parameter values without saving the file, you must save the new parameters "
                  "to a file before generating a database.  Do you need to save new parameters?",
                  "Confirm parameter file name"))
        SaveAsButtonClick();
    // A set without a file would be built into whatever folder the program runs in.
    if (ParameterPath.empty()) {
        ShowMessageBox("The parameters must be saved to a file before a yield curve database can be generated.",
                       "Information", MessageIcon::Information);
        return;
    }
    if (!ReadAllGridsBefore("building the yield curve database")) return;
    Generator->LoadParameters();
    const std::string database = DatabaseNameFor(ParameterPath);
    if (!Confirmed("The yield curve database file will be named\n" + database +
                       "\nconsistent with the name of the parameters file.\nThis process can take hours.\n"
                       "Do you wish to continue?",
                   "Confirm file name"))
        return;
    if (!ReplacingConfirmed(database)) return;
    // The file must hold exactly the values the database is built from; without it no build starts.
    if (!SaveParametersTo(ParameterPath)) return;
    SetCaption(ParameterPath);
    savedCells.Remember(ValueCellTexts());

    // The build reports per scenario on the window's progress bar and its status on the label;
    // there is no per-path progress.
    Generator->scenarioProgress = progress.get();
    Generator->pathProgress = nullptr;
    Generator->statusLabel = status.get();
    // Abort shown and focused (the window that asked its questions gets the focus back, and Abort the
    // keys), the rate controls disabled, and the window and the control panel refusing to close; left
    // however the build ends.
    AbortButton->show();
    AbortMemo->show();
    activateWindow();
    AbortButton->setFocus();
    // The last argument runs when the scope ends, whether the build completes or returns early.
    BusyScope scope(commandRunning, {}, BusyCursor::Unchanged, [this] {
        EnableControls();
        GenerateDBButton->setFocus();
        AbortButton->hide();
        AbortMemo->hide();
    });
    DisableControls();
    Generator->BuildCurveDatabase(false, database);
}

// Abort ends the whole program rather than the build alone.
void TParametersForm::AbortButtonClick() { EndProgramNow(); }

void TParametersForm::KeyPressAbort() { EndProgramNow(); }

bool TParametersForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AbortButton && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys that produce a character; Tab only moves the focus.
        if (!text.isEmpty() && text != "\t") KeyPressAbort();
    }
    // The event is always passed on, so Abort still handles its keys normally.
    return QWidget::eventFilter(watched, event);
}

void TParametersForm::closeEvent(QCloseEvent* event)
{
    // The build or a chart command still uses the generator: the window stays until it returns.
    if (commandRunning || ChartCommandRunning()) {
        event->ignore();
        return;
    }
    if (HasUnsavedEdits()) {
        const CloseChoice choice = AskBeforeClosing("parameter values");
        if (choice == CloseChoice::Save) SaveAsButtonClick();
        // A cancelled or failed save keeps the window, and the typing, open.
        if (choice == CloseChoice::Stay || (choice == CloseChoice::Save && HasUnsavedEdits())) {
            event->ignore();
            return;
        }
    }
    // RateParameters pointed into the generator, so it is cleared along with it.
    Generator.reset();
    RateParameters = nullptr;
    event->accept();
}

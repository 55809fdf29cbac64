/*
 * Fills a grid with the shares of four curve shapes, one row each, for the scenario set in one
 * column and the historical curves in another. The history column shows kNotAvailable when the
 * history is empty. A note beneath explains the scenario column for sets of 240 months or fewer
 * and is cleared for longer ones.
 */
#include "ui/intstats/CurveShapesPage.h"

#include "data/HistoricalCurves.h"
#include "data/ScenarioSet.h"
#include "ui/intstats/IntStatsInput.h"
#include "ui/widgets/ShortSetNote.h"
#include "ui/widgets/StatisticsText.h"
#include "ui/widgets/StringGrid.h"

#include <QVBoxLayout>

#include <array>

TCurveShapesPage::TCurveShapesPage()
{
    setObjectName("CurveShapesTabSheet");
    ShapesStringGrid = new TStringGrid(3, 5, this, "ShapesStringGrid");
    ShapesStringGrid->SetEditable(false);
    ShapesNoteLabel = new TShortSetNote(this, "ShapesNoteLabel");
    auto* page = new QVBoxLayout(this);
    page->addWidget(ShapesStringGrid, 0, Qt::AlignTop | Qt::AlignLeft);
    page->addWidget(ShapesNoteLabel);
    page->addStretch();
}

void TCurveShapesPage::Show(const IntStatsInput& in)
{
    TStringGrid* grid = ShapesStringGrid;
    grid->SetColWidth(0, 100);
    grid->SetCells(1, 0, "Scenarios");
    grid->SetCells(2, 0, "Historical");
    const char* shapes[4] = {"Up slope", "Down slope", "Hump", "Valley"};
    // F and G are read in the order of shapes, so F must hold at least four entries.
    const std::vector<double> F = in.set.CurveShapeFrequencies();
    const std::array<double, 4> G = in.history.ShapeFrequencies();
    const bool noHistory = in.history.Empty();
    for (int r = 0; r < 4; ++r) {
        grid->SetCells(0, r + 1, shapes[r]);
        // PercentText is called with 1 for every cell of both columns, so the two columns show the
        // same precision.
        grid->SetCells(1, r + 1, PercentText(F[r], 1));
        grid->SetCells(2, r + 1, noHistory ? kNotAvailable : PercentText(G[r], 1));
    }
    // The scenarios' curves are counted at the year-ends from year 20 on, the set's last month left out.
    if (in.set.numPeriods <= 240)
        ShapesNoteLabel->Explain("Scenarios",
                                 "their curves are counted at the year-ends from year 20 on, before the set's last month",
                                 in.set.numPeriods);
    else
        ShapesNoteLabel->Clear();
}

/*
 * Fills a grid of rate percentiles for the chosen maturity, with one column per future year-end in
 * ScenarioSetClass::horizonYears and one row for each of the eleven percentiles. The constructor
 * stacks the heading label above the read-only 11 by 12 grid. Show writes the heading and the
 * shared dispersion headings, then each horizon's percentiles, or n/a where the set is too short.
 */
#include "ui/intstats/DispersionTablePage.h"

#include "data/ScenarioSet.h"
#include "ui/intstats/IntStatsInput.h"
#include "ui/widgets/StatisticsPages.h"
#include "ui/widgets/StatisticsText.h"
#include "ui/widgets/StringGrid.h"
#include "ui/widgets/WaitCursor.h"

#include <QLabel>
#include <QVBoxLayout>

TDispersionTablePage::TDispersionTablePage()
{
    setObjectName("DispersionTableTabSheet");
    DispersionTablePanel = new QLabel(this);
    DispersionTablePanel->setObjectName("DispersionTablePanel");
    DispersionTablePanel->setAlignment(Qt::AlignCenter);
    DispersionStringGrid = new TStringGrid(11, 12, this, "DispersionStringGrid");
    DispersionStringGrid->SetEditable(false);
    auto* page = new QVBoxLayout(this);
    page->addWidget(DispersionTablePanel);
    page->addWidget(DispersionStringGrid, 0, Qt::AlignTop | Qt::AlignLeft);
    page->addStretch();
}

void TDispersionTablePage::Show(const IntStatsInput& in)
{
    WaitCursor wait;
    DispersionTablePanel->setText(QString("Dispersion of %1 rate at selected future year-ends").arg(in.MaturityLabel()));
    TStringGrid* grid = DispersionStringGrid;
    SetDispersionHeadings(grid);
    for (int h = 0; h < 10; ++h) {
        // A horizon in years becomes a month count: 30 years is month 360, so a set of 240 months
        // fills that column with n/a instead of reading past its end.
        const int t = 12 * ScenarioSetClass::horizonYears[h];
        if (t > in.set.numPeriods) {
            for (int j = 0; j <= 10; ++j) grid->SetCells(h + 1, j + 1, kNotAvailable);
            continue;
        }
        std::vector<double> values = in.ParYieldsAt(t);
        const std::vector<double> P = in.set.PercentileTable(values.data());
        for (int j = 0; j <= 10; ++j) grid->SetCells(h + 1, j + 1, PercentText(P[j], 2, 4));
    }
}

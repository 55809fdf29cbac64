/*
 * Averages each scenario's realised volatility of the chosen maturity over its last year, grouped
 * into five bands by the 3-month rate at the start of that year. Show writes the headings first.
 * If the set has under twelve months, it marks every band n/a and adds a note. Otherwise it bins
 * every scenario in one pass and writes each band's mean, with n/a for an empty band.
 */
#include "ui/intstats/VolatilityPage.h"

#include "data/ScenarioSet.h"
#include "ui/intstats/IntStatsInput.h"
#include "ui/widgets/NewWidgets.h"
#include "ui/widgets/ShortSetNote.h"
#include "ui/widgets/StatisticsText.h"
#include "ui/widgets/StringGrid.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <limits>

namespace {

// Column headings in band order; VolatilityBand returns the index into this array.
const char* const kVolatilityBands[5] = {"< 1%", "1% - 3%", "3% - 6%", "6% - 10%", "> 10%"};

// The band of the 3-month rate at the start of the last year; a rate on a bound falls in the lower band,
// a rate that is not a number in band 0.
int VolatilityBand(double r)
{
    if (r > 0.10) return 4;
    if (r > 0.06) return 3;
    if (r > 0.03) return 2;
    if (r > 0.01) return 1;
    return 0;
}

} // namespace

TVolatilityPage::TVolatilityPage()
{
    setObjectName("VolatilityTabSheet");
    VolatilityPanel = NewLabel(this, "VolatilityPanel", QString());
    VolatilityPanel->setAlignment(Qt::AlignCenter);
    VolatilityStringGrid = new TStringGrid(6, 3, this, "VolatilityStringGrid");
    VolatilityStringGrid->SetEditable(false);
    VolatilityNoteLabel = new TShortSetNote(this, "VolatilityNoteLabel");
    VolatilityMemo = NewMemo(this, "VolatilityMemo",
                                     {"Volatility generally increases for higher interest rate levels.",
                                      "",
                                      "Volatility is generally greater for short maturities, except ",
                                      "near zero where short-term rates can be pinned whiile ",
                                      "long-term rates continue to fluctuate.",
                                      "",
                                      "The realized volatility shown here is for the last year of each ",
                                      "scenario.  The level of the three-month rate at the start of ",
                                      "that year determines which column its volatility is averaged ",
                                      "into."});
    auto* page = new QVBoxLayout(this);
    page->addWidget(VolatilityPanel);
    page->addWidget(VolatilityStringGrid, 0, Qt::AlignLeft);
    page->addWidget(VolatilityNoteLabel);
    page->addWidget(VolatilityMemo, 1);
}

void TVolatilityPage::Show(const IntStatsInput& in)
{
    const std::string seriesName = in.MaturitySeries();
    VolatilityPanel->setText(
        QString("12-month realized volatility of %1 rate by starting rate level, last year of each scenario")
            .arg(in.MaturityLabel()));
    TStringGrid* grid = VolatilityStringGrid;
    grid->SetColWidth(0, 120);
    grid->SetCells(0, 0, "3mo rate beg of yr");
    // Bands run across columns 1 to 5: row 0 holds their headings and row 1 their averages.
    for (int b = 0; b < 5; ++b) grid->SetCells(b + 1, 0, kVolatilityBands[b]);
    grid->SetCells(0, 1, "Avg realized vol");

    // The last year needs twelve months before the last one.
    const int P = in.set.numPeriods;
    if (P < 12) {
        for (int b = 0; b < 5; ++b) grid->SetCells(b + 1, 1, kNotAvailable);
        VolatilityNoteLabel->Explain("Avg realized vol",
                                     "the last year of each scenario starts twelve months before the set's last month", P);
        return;
    }
    // A set long enough hides any earlier note before the row is refilled.
    VolatilityNoteLabel->Clear();
    // Sums and counts are kept per band, so each mean divides by that band's own scenarios. Two
    // scenarios starting at 0.045 and 0.05, with volatilities 0.010 and 0.014, give a mean of
    // 0.012 in the 3% - 6% column.
    double sum[5] = {}, count[5] = {};
    for (const auto& scenario : in.set.scenarios) {
        // The band comes from the 3-month rate twelve months before the last, e.g. month 588 of a
        // 600-month set; a rate of exactly 0.03 lands in band 1.
        const int band = VolatilityBand(scenario->GetValue("3mo rate", P - 12));
        sum[band] += scenario->RealisedVolatility(seriesName, P);
        count[band] += 1.0;
    }
    // A band that no scenario starts its last year in has no average: n/a, not a volatility of 0.
    constexpr double kNoAverage = std::numeric_limits<double>::quiet_NaN();
    for (int b = 0; b < 5; ++b) grid->SetCells(b + 1, 1, PercentText(count[b] > 0 ? sum[b] / count[b] : kNoAverage, 2));
}

/*
 * Measures how often the 20-year rate stays low across the scenario set, shown as five shares in a
 * two-column grid above a note and a fixed memo. Show first decides from the set's length which
 * rows can be computed, then counts the qualifying scenarios in one pass. It turns the counts into
 * shares, with NaN for rows that cannot be computed, and finally writes the grid and the short-set
 * note.
 */
#include "ui/intstats/LowForLongPage.h"

#include "data/ScenarioSet.h"
#include "ui/intstats/IntStatsInput.h"
#include "ui/widgets/NewWidgets.h"
#include "ui/widgets/ShortSetNote.h"
#include "ui/widgets/StatisticsText.h"
#include "ui/widgets/StringGrid.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

const char* const kTwentyYear = "20yr rate";
// The thresholds in these labels are the same ones Show compares the geometric averages against,
// strictly below.
const char* const kLowRateLabels[5] = {"20yr rate below 2.00% 10 consecutive years *",
                                       "20yr rate 10yr geometric avg below 1.45% #",
                                       "20yr rate 30yr geometric avg below 1.95% #",
                                       "20yr rate 10yr geometric avg below 1.75%",
                                       "20yr rate 30yr geometric avg below 2.25%"};

} // namespace

TLowForLongPage::TLowForLongPage()
{
    setObjectName("LowForLongTabSheet");
    LLStringGrid = new TStringGrid(2, 6, this, "LLStringGrid");
    LLStringGrid->SetEditable(false);
    LLNoteLabel = new TShortSetNote(this, "LLNoteLabel");
    LLMemo = NewMemo(this, "LLMemo",
                             {"* The portion of scenarios with a period of persistently low rates depends on the length of ",
                              "the scenarios and on the level of the starting yield curve.",
                              "",
                              "# The NAIC calibration criteria require that when starting from 12/31/2020:",
                              "at least 10% of scenarios have a 10-year geometric average of the 20-yr rate under 1.45%",
                              "at least 5% of scenarios have a 30-year geometric average of the 20-yr rate under 1.95%",
                              "This is materially outside the range of historical experience, but is felt necessary for ",
                              "regulatory prudence."});
    auto* page = new QVBoxLayout(this);
    page->addWidget(LLStringGrid, 0, Qt::AlignTop | Qt::AlignLeft);
    page->addWidget(LLNoteLabel);
    page->addWidget(LLMemo, 1);
}

void TLowForLongPage::Show(const IntStatsInput& in)
{
    const ScenarioSetClass& set = in.set;
    const int n = set.numScenarios;
    const int last = set.numPeriods;
    // Ten years of low rates, and the geometric averages, need months 120 and 360; a shorter set has no
    // value for them (its run of ten years could never be complete).
    const bool has10 = last >= 120;
    const bool has30 = last >= 360;
    // The first row comes from the set as a whole, a run at or below 2% lasting 120 months; on a
    // shorter set it is NaN.
    const double f = has10 ? set.FractionWithRunAtOrBelow(kTwentyYear, 0.02, 120) : std::nan("");
    int below1450 = 0, below1950 = 0, below1750 = 0, below2250 = 0;
    for (const auto& scenario : set.scenarios) {
        if (has10) {
            const double g10 = scenario->RunningGeometricAverageAt(kTwentyYear, 120);
            // Each comparison adds 0 or 1. A scenario whose 10-year average is 0.0160 counts
            // toward the 1.75% row but not the 1.45% row.
            below1450 += g10 < 0.0145;
            below1750 += g10 < 0.0175;
        }
        if (has30) {
            const double g30 = scenario->RunningGeometricAverageAt(kTwentyYear, 360);
            below1950 += g30 < 0.0195;
            below2250 += g30 < 0.0225;
        }
    }
    // A share is the count over all scenarios, so 130 of 1,000 gives 0.13; a row without its month
    // stays NaN rather than 0.
    const auto share = [n](int count, bool available) {
        return available ? static_cast<double>(count) / n : std::nan("");
    };
    const double shares[5] = {f, share(below1450, has10), share(below1950, has30), share(below1750, has10),
                              share(below2250, has30)};

    TStringGrid* grid = LLStringGrid;
    // The label column is sized from the first label's width plus a margin.
    grid->SetColWidth(0, grid->fontMetrics().horizontalAdvance(kLowRateLabels[0]) + 25);
    grid->SetCells(0, 0, "Scenario characteristic");
    grid->SetCells(1, 0, "Portion");
    for (int r = 0; r < 5; ++r) {
        grid->SetCells(0, r + 1, kLowRateLabels[r]);
        grid->SetCells(1, r + 1, PercentText(shares[r], 1));
    }
    // The note takes one of three states: both row groups missing, only the 30-year rows missing,
    // or no note.
    if (!has10) LLNoteLabel->Explain("Portions", "the 10-year rows need month 120 and the 30-year rows month 360", last);
    else if (!has30) LLNoteLabel->Explain("30-year rows", "they need month 360", last);
    else LLNoteLabel->Clear();
}

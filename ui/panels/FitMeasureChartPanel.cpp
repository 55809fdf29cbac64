/*
 * Plots one measurement per month from the fit records on the "Historical" line. The two public
 * commands choose the title, the value range and which field of each record is read, and the
 * shared Show sets the axes and replaces the points in one go. The style given at construction
 * decides where the legend goes, which tick rule each axis follows and how the lines are emptied.
 * Neither command gives the "Model calibration" line any points.
 */
#include "ui/panels/FitMeasureChartPanel.h"

#include "ui/widgets/Charts.h"

#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <vector>

TFitMeasureChartPanel::TFitMeasureChartPanel(QWidget* parent, Style style) : style(style)
{
    Chart1 = NewChart(parent, "Chart1", QString());
    // Only the whole-months style moves the legend; Show hides the legend on every call anyway.
    if (style == Style::WholeMonths) Chart1->chart()->legend()->setAlignment(Qt::AlignBottom);
    Series1 = AddLineSeries(Chart1->chart(), "Historical");
    Series1->setObjectName("Series1");
    Series2 = AddLineSeries(Chart1->chart(), "Model calibration");
    Series2->setObjectName("Series2");
}

void TFitMeasureChartPanel::ShowFitError(const FitRecordMap& records)
{
    // Fixed value range 0 to 10, whatever the records hold.
    Show(records, "Historical curve fit error by month", 0.0, 10.0, "error measure", &FitRecordClass::fitError);
}

void TFitMeasureChartPanel::ShowNoise(const FitRecordMap& records)
{
    // Fixed range of -6 to 6 standard errors.
    Show(records, "Historical noise filtered from model signal by month", -6.0, 6.0, "std errors",
         &FitRecordClass::noise);
}

void TFitMeasureChartPanel::Show(const FitRecordMap& records, const QString& title, double yMin, double yMax,
                                 const QString& yTitle, double FitRecordClass::*value)
{
    Chart1->show();
    QChart* chart = Chart1->chart();
    chart->setTitle(title);
    chart->legend()->hide();
    QValueAxis* y = SetYAxis(chart, yMin, yMax, yTitle);
    if (style == Style::RoundTicks) SetRoundTicks(y);
    // Whole-months clears both lines before refilling; round-ticks instead empties Series2 after
    // Series1 is replaced.
    if (style == Style::WholeMonths) {
        Series1->clear();
        Series2->clear();
    }
    // value is a pointer to a member, so (*record).*value reads the chosen field of each record.
    std::vector<QPointF> points;
    points.reserve(records.size());
    // The records are kept in ascending month order; the chart counts them 1, 2, 3, ...
    for (const auto& [month, record] : records) points.emplace_back(static_cast<double>(points.size() + 1), (*record).*value);
    // The axis spans at least 1 to 2: with 7 records it runs 1 to 7, while with 1 record or none
    // it still runs 1 to 2.
    const double last = std::max(2.0, static_cast<double>(points.size()));
    QValueAxis* x = SetXAxis(chart, 1.0, last, "historical month");
    if (style == Style::WholeMonths) SetWholeNumberTicks(x, last);
    else SetRoundTicks(x);
    ReplacePoints(Series1, points);
    if (style == Style::RoundTicks) ReplacePoints(Series2, {});
}

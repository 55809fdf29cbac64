#pragma once
// Chart helpers every window uses: a chart view, value axes with ranges set by code (never from the data),
// line series attached to those axes, and bar histograms over a category axis.
#include <QString>
#include <QColor>
#include <QStringList>

#include <vector>

class QAbstractSeries;
class QBarCategoryAxis;
class QBarSet;
class QChart;
class QChartView;
class QLineSeries;
class QPointF;
class QScatterSeries;
class QValueAxis;
class QXYSeries;
class QWidget;

// A chart view named name (its objectName), titled title, legend hidden.
QChartView* NewChart(QWidget* parent, const char* name, const QString& title);

// The chart's horizontal or vertical value axis, made on first use; range, title and tick count set here.
QValueAxis* SetXAxis(QChart* chart, double min, double max, const QString& title = QString(), int ticks = 5);
QValueAxis* SetYAxis(QChart* chart, double min, double max, const QString& title = QString(), int ticks = 5);
QValueAxis* XAxisOf(QChart* chart);
QValueAxis* YAxisOf(QChart* chart);

// A line series added to the chart and attached to its value axes (made with a 0..1 range when missing).
QLineSeries* AddLineSeries(QChart* chart, const QString& name);
QLineSeries* AddLineSeries(QChart* chart, const QString& name, const std::vector<QPointF>& points);

// Replaces the series' points (none: an empty series that stays on the chart).
void ReplacePoints(QLineSeries* series, const std::vector<QPointF>& points);

// Ticks at the multiples of a round step (1, 2 or 5 times a power of ten) near (max - min) / about,
// labelled with the decimals the step needs; the axis range stays as it was set.
void SetRoundTicks(QValueAxis* axis, int about = 5);

// Shows the chart's legend below the plot area.
void ShowLegendBelow(QChart* chart);

// One bar set of counts over a category axis labelled labels (one label per bar), the value axis from 0
// to yMax. Replaces what the chart held.
QBarSet* ShowHistogram(QChart* chart, const QString& name, const std::vector<double>& counts,
                       const QStringList& labels, double yMax, const QString& yTitle = QString());

// Ticks every interval along the axis, through anchor, in place of a fixed tick count.
void SetTickInterval(QValueAxis* axis, double interval, double anchor = 0.0);

// Whole-number labels at a round step (1, 2 or 5 times a power of ten) giving at most eight intervals
// from 0 to max; for axes of months and years.
void SetWholeNumberTicks(QValueAxis* axis, double max);

// The chart's title in a bold font pixelHeight pixels high.
void UseBoldTitle(QChart* chart, int pixelHeight = 16);

// A point series (markers of markerSize pixels without outline) added to the chart and attached to its
// value axes, as AddLineSeries.
QScatterSeries* AddScatterSeries(QChart* chart, const QString& name, double markerSize);

// Replaces the series' points by points in ascending order of x (ties keep their order); points that
// cannot be drawn (a NaN or an infinite coordinate) are left out.
void ReplacePointsInXOrder(QXYSeries* series, std::vector<QPointF> points);

// Bar sets side by side, one per name, over a category axis labelled labels (one label per bar) and the
// chart's vertical value axis (made with a 0..1 range when missing). The sets stay the chart's across
// refills (FillBarSet); each set's objectName is objectNames[k] when given.
std::vector<QBarSet*> AddBarSets(QChart* chart, const QStringList& names, const QStringList& labels,
                                 const QStringList& objectNames = {});
// A value scale along the chart's category axis, in place of its labels, for bars that stand for numbers:
// category k is the value first + k * step, and the scale has ticks every tickInterval through 0. Made
// for the category axis's range as it is now; the categories keep their labels for anyone who reads them.
QValueAxis* AddValueScaleToCategories(QChart* chart, double first, double step, double tickInterval);
// The chart's category axis, or nullptr.
QBarCategoryAxis* CategoryAxisOf(QChart* chart);
// Replaces the bar set's values.
void FillBarSet(QBarSet* set, const std::vector<double>& values);

// Ticks at anchor + k * interval (labels on round values, 0 printed as 0).
void SetTicksEvery(QValueAxis* axis, double anchor, double interval);

// The chart takes the whole view, with square corners and narrow margins: a long title needs the width.
void UseWholeView(QChart* chart);

// The series' line drawn width pixels wide.
void SetLineWidth(QLineSeries* series, int width);

// The legend leaves the series out.
void LeaveOutOfLegend(QChart* chart, QAbstractSeries* series);

// Bars of one set, bar k standing for the bin centred at firstX + k * step, for k = 0 .. bins - 1: the bars
// stand over a category axis (one category per bin, its labels hidden), and a value axis along the same
// span, from firstX - step / 2 to the last centre + step / 2, reads in the bins' own units below them
// (XAxisOf gives it). The left axis runs from yMin to yMax. Every count starts at 0 (FillBarSet refills
// them). Replaces what the chart held.
QBarSet* ShowBinnedBars(QChart* chart, const QString& name, double firstX, double step, int bins,
                        const QString& xTitle, double yMin, double yMax, const QString& yTitle);

// History looks the same in every chart: one colour, and the legend entry "Historical" (or the reason
// given, when its bars or points are left out).
QColor HistoryColour();
// The scenarios' colour where history is drawn beside them.
QColor ModelColour();
void ShowAsHistory(QXYSeries* series);
void ShowAsHistory(QBarSet* set);

// The vertical axis of counts from 0 to a round number above the highest count (top), with round ticks.
QValueAxis* SetCountAxis(QChart* chart, double top, const QString& title);

/*
 * Builds Qt Charts pieces for the windows. Value axes are found or made per orientation and then
 * reused, so later series and later SetXAxis or SetYAxis calls share one axis. Series are attached
 * to those axes. Histograms and binned bars replace the chart's contents, and bins are shown by
 * laying a value axis over a hidden category axis. Ticks come either as fixed counts or as dynamic
 * intervals. Each axis removed from the chart here is also deleted here.
 */
#include "ui/widgets/Charts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// Returns the first value axis of that orientation; other axis kinds there, such as a category
// axis, are passed over.
QValueAxis* ValueAxis(QChart* chart, Qt::Orientation orientation)
{
    for (QAbstractAxis* axis : chart->axes(orientation))
        if (auto* value = qobject_cast<QValueAxis*>(axis)) return value;
    return nullptr;
}

// Reuses a value axis of that orientation. Otherwise it drops the axes already there (such as a
// histogram's category axis) and makes a value axis with range 0..1, at the bottom or the left.
QValueAxis* MakeValueAxis(QChart* chart, Qt::Orientation orientation)
{
    if (QValueAxis* axis = ValueAxis(chart, orientation)) return axis;
    for (QAbstractAxis* axis : chart->axes(orientation)) {
        // removeAxis hands ownership back, so the axis is deleted here.
        chart->removeAxis(axis);
        delete axis;
    }
    auto* axis = new QValueAxis(chart);
    axis->setRange(0.0, 1.0);
    chart->addAxis(axis, orientation == Qt::Horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    return axis;
}

// Calling this again on the same chart only resets range, title and tick count on the one axis.
QValueAxis* SetAxis(QChart* chart, Qt::Orientation orientation, double min, double max, const QString& title,
                    int ticks)
{
    QValueAxis* axis = MakeValueAxis(chart, orientation);
    // Ticks a count apart, as the count says; ticks an interval apart chosen for another range could
    // number thousands on this one.
    axis->setTickType(QValueAxis::TicksFixed);
    axis->setRange(min, max);
    axis->setTitleText(title);
    axis->setTickCount(ticks);
    return axis;
}

}

QChartView* NewChart(QWidget* parent, const char* name, const QString& title)
{
    // The chart has no parent of its own; the view it is given to takes it.
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->hide();
    auto* view = new QChartView(chart, parent);
    view->setObjectName(name);
    return view;
}

QValueAxis* SetXAxis(QChart* chart, double min, double max, const QString& title, int ticks)
{
    return SetAxis(chart, Qt::Horizontal, min, max, title, ticks);
}

QValueAxis* SetYAxis(QChart* chart, double min, double max, const QString& title, int ticks)
{
    return SetAxis(chart, Qt::Vertical, min, max, title, ticks);
}

// Returns null when the chart has no value axis in that orientation, as with a histogram's
// horizontal category axis.
QValueAxis* XAxisOf(QChart* chart) { return ValueAxis(chart, Qt::Horizontal); }
QValueAxis* YAxisOf(QChart* chart) { return ValueAxis(chart, Qt::Vertical); }

QLineSeries* AddLineSeries(QChart* chart, const QString& name)
{
    auto* series = new QLineSeries(chart);
    series->setName(name);
    chart->addSeries(series);
    // Attached after addSeries, because a series can only be attached to axes of a chart it is on.
    series->attachAxis(MakeValueAxis(chart, Qt::Horizontal));
    series->attachAxis(MakeValueAxis(chart, Qt::Vertical));
    return series;
}

QLineSeries* AddLineSeries(QChart* chart, const QString& name, const std::vector<QPointF>& points)
{
    QLineSeries* series = AddLineSeries(chart, name);
    ReplacePoints(series, points);
    return series;
}

void ReplacePoints(QLineSeries* series, const std::vector<QPointF>& points)
{
    series->replace(QList<QPointF>(points.begin(), points.end()));
}

void SetRoundTicks(QValueAxis* axis, int about)
{
    // Example: range 0..0.37 with about 5 gives raw 0.074 and power 0.01. The candidates 0.01,
    // 0.02, 0.05 and 0.1 are off by ratios of 7.4, 3.7, 1.48 and 1.35, so the step is 0.1 and the
    // labels get one decimal.
    const double span = axis->max() - axis->min();
    // A span that is zero, negative or NaN, or an about below 1, leaves the axis untouched.
    if (!(span > 0.0) || about < 1) return;
    const double raw = span / about;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    // The round step closest to the raw one on a logarithmic scale.
    for (double factor : {2.0, 5.0, 10.0})
        if (std::abs(std::log(factor * power / raw)) < std::abs(std::log(step / raw))) step = factor * power;
    axis->setTickType(QValueAxis::TicksDynamic);
    // Anchored at 0, so ticks fall on multiples of the step whatever the range's ends are.
    axis->setTickAnchor(0.0);
    axis->setTickInterval(step);
    // Decimals: 0.05 gives 2, 0.1 gives 1, 2 or 50 give 0. The 1e-9 stops a log10 that lands just
    // under a whole number from flooring one lower and adding a decimal.
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    axis->setLabelFormat(QString("%.%1f").arg(decimals));
}

void ShowLegendBelow(QChart* chart)
{
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->show();
}

QBarSet* ShowHistogram(QChart* chart, const QString& name, const std::vector<double>& counts,
                       const QStringList& labels, double yMax, const QString& yTitle)
{
    // Every series and axis goes first, so the chart holds only this histogram.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    auto* set = new QBarSet(name);
    for (double c : counts) set->append(c);
    auto* series = new QBarSeries(chart);
    series->append(set);
    // A width of 1.0 fills each category, so neighbouring bars touch.
    series->setBarWidth(1.0);
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis(chart);
    categories->append(labels);
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    auto* values = new QValueAxis(chart);
    values->setRange(0.0, yMax);
    values->setTitleText(yTitle);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    return set;
}

void SetTickInterval(QValueAxis* axis, double interval, double anchor)
{
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(anchor);
    axis->setTickInterval(interval);
}

void SetWholeNumberTicks(QValueAxis* axis, double max)
{
    // Tries 1, 2, 5, 10, 20, 50 and so on until at most eight intervals fit. For example, max 60
    // passes 1, 2 and 5 (12 intervals) and stops at 10 (6). The break ends only the inner loop;
    // the outer condition then ends the search. A max of 8 or less keeps step 1.
    double step = 1.0;
    for (double scale = 1.0; max / step > 8.0; scale *= 10.0)
        for (double factor : {1.0, 2.0, 5.0}) {
            step = factor * scale;
            if (max / step <= 8.0) break;
        }
    axis->setLabelFormat("%.0f");
    SetTickInterval(axis, step);
}

void UseBoldTitle(QChart* chart, int pixelHeight)
{
    QFont font = chart->titleFont();
    font.setBold(true);
    font.setPixelSize(pixelHeight);
    chart->setTitleFont(font);
}

QScatterSeries* AddScatterSeries(QChart* chart, const QString& name, double markerSize)
{
    auto* series = new QScatterSeries(chart);
    series->setName(name);
    series->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    series->setMarkerSize(markerSize);
    series->setPen(QPen(Qt::NoPen));
    chart->addSeries(series);
    series->attachAxis(MakeValueAxis(chart, Qt::Horizontal));
    series->attachAxis(MakeValueAxis(chart, Qt::Vertical));
    return series;
}

void ReplacePointsInXOrder(QXYSeries* series, std::vector<QPointF> points)
{
    // Non-finite points are dropped before sorting, since a NaN x has no place in an order by <.
    std::erase_if(points, [](const QPointF& p) { return !std::isfinite(p.x()) || !std::isfinite(p.y()); });
    std::stable_sort(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    series->replace(QList<QPointF>(points.begin(), points.end()));
}

std::vector<QBarSet*> AddBarSets(QChart* chart, const QStringList& names, const QStringList& labels,
                                 const QStringList& objectNames)
{
    auto* series = new QBarSeries(chart);
    std::vector<QBarSet*> sets;
    for (qsizetype k = 0; k < names.size(); ++k) {
        auto* set = new QBarSet(names[k]);
        // When objectNames is shorter than names, the later sets are left unnamed.
        if (k < objectNames.size()) set->setObjectName(objectNames[k]);
        series->append(set);
        sets.push_back(set);
    }
    chart->addSeries(series);
    // One category axis is shared: an existing one is reused and its labels replaced, so the new
    // labels apply to every bar series on it. Any other horizontal axis, such as a value axis, is
    // removed and deleted first.
    QBarCategoryAxis* categories = CategoryAxisOf(chart);
    if (!categories) {
        for (QAbstractAxis* axis : chart->axes(Qt::Horizontal)) {
            chart->removeAxis(axis);
            delete axis;
        }
        categories = new QBarCategoryAxis(chart);
        chart->addAxis(categories, Qt::AlignBottom);
    }
    categories->clear();
    categories->append(labels);
    series->attachAxis(categories);
    series->attachAxis(MakeValueAxis(chart, Qt::Vertical));
    return sets;
}

QValueAxis* AddValueScaleToCategories(QChart* chart, double first, double step, double tickInterval)
{
    // The chart must already have a category axis, because its result is used without a null
    // check.
    QBarCategoryAxis* categories = CategoryAxisOf(chart);
    const QStringList labels = categories->categories();
    // lo and hi are the indices of the first and last categories shown. With first 0.01, step 0.02
    // and categories 0 to 4, the scale runs from 0.00 to 0.10, and category 2 sits at 0.05.
    const double lo = static_cast<double>(labels.indexOf(categories->min()));
    const double hi = static_cast<double>(labels.indexOf(categories->max()));
    // The labels and grid lines are hidden, not removed, because the bars still stand on this
    // axis.
    categories->setLabelsVisible(false);
    categories->setGridLineVisible(false);
    auto* scale = new QValueAxis(chart);
    // Each category spans half a step on either side of its value.
    scale->setRange(first + (lo - 0.5) * step, first + (hi + 0.5) * step);
    scale->setLabelFormat("%.3f");
    SetTickInterval(scale, tickInterval);
    chart->addAxis(scale, Qt::AlignBottom);
    return scale;
}

QBarCategoryAxis* CategoryAxisOf(QChart* chart)
{
    for (QAbstractAxis* axis : chart->axes(Qt::Horizontal))
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis)) return categories;
    return nullptr;
}

void FillBarSet(QBarSet* set, const std::vector<double>& values)
{
    // Empties the set first (skipped when it is already empty), so the values replace the old ones
    // instead of extending them.
    if (set->count() > 0) set->remove(0, set->count());
    set->append(QList<qreal>(values.begin(), values.end()));
}

void SetTicksEvery(QValueAxis* axis, double anchor, double interval)
{
    // The interval first: the old one on the axis's range could mean thousands of ticks.
    axis->setTickInterval(interval);
    axis->setTickAnchor(anchor);
    axis->setTickType(QValueAxis::TicksDynamic);
}

void UseWholeView(QChart* chart)
{
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setMargins(QMargins(6, 4, 6, 4));
    chart->setBackgroundRoundness(0);
}

void SetLineWidth(QLineSeries* series, int width)
{
    QPen pen = series->pen();
    pen.setWidth(width);
    series->setPen(pen);
}

void LeaveOutOfLegend(QChart* chart, QAbstractSeries* series)
{
    // Hides each legend marker of the series; the series itself stays drawn.
    for (QLegendMarker* marker : chart->legend()->markers(series)) marker->setVisible(false);
}

QBarSet* ShowBinnedBars(QChart* chart, const QString& name, double firstX, double step, int bins,
                        const QString& xTitle, double yMin, double yMax, const QString& yTitle)
{
    QStringList categories;
    // The labels are only bin indices, and their axis is hidden below.
    for (int k = 0; k < bins; ++k) categories << QString::number(k);
    QBarSet* set = ShowHistogram(chart, name, std::vector<double>(bins, 0.0), categories, yMax, yTitle);
    // YAxisOf finds the left value axis that ShowHistogram made from 0; its minimum is moved to
    // yMin.
    YAxisOf(chart)->setMin(yMin);
    // The category axis places the bars; its one label a bin cannot be read at a hundred bins, so a value
    // axis over the same span gives the scale instead.
    for (QAbstractAxis* axis : chart->axes(Qt::Horizontal)) axis->setVisible(false);
    // This axis is the only horizontal value axis, so XAxisOf returns it.
    auto* scale = new QValueAxis(chart);
    // Example: firstX 0, step 0.5 and 5 bins give a range of -0.25 to 2.25, with ticks every 0.5
    // at 0, 0.5, 1, 1.5 and 2.
    scale->setRange(firstX - step / 2.0, firstX + (bins - 0.5) * step);
    scale->setTitleText(xTitle);
    // With a single bin the interval would be 0, so that axis keeps its default ticks.
    if (bins > 1) SetTicksEvery(scale, firstX, step * (bins - 1) / 4.0);   // the ends and three between
    chart->addAxis(scale, Qt::AlignBottom);
    return set;
}

// The first colour of the charts' theme, which history already had where it was drawn first.
QColor HistoryColour() { return QColor(0x20, 0x9f, 0xdf); }

// The theme's second colour.
QColor ModelColour() { return QColor(0x99, 0xca, 0x53); }

void ShowAsHistory(QXYSeries* series)
{
    // The name is also the legend's label.
    series->setName("Historical");
    series->setColor(HistoryColour());
    // A scatter series also takes the colour for its marker border.
    if (auto* scatter = qobject_cast<QScatterSeries*>(series)) scatter->setBorderColor(HistoryColour());
}

void ShowAsHistory(QBarSet* set)
{
    set->setLabel("Historical");
    set->setColor(HistoryColour());
    set->setBorderColor(HistoryColour());
}

QValueAxis* SetCountAxis(QChart* chart, double top, const QString& title)
{
    const double highest = std::max(top, 1.0);
    // The axis first runs to a tenth above the highest count. For example, top 37 gives 0..40.7
    // and a round step of 10, and the max becomes 50. With top 0, highest is 1: the range is
    // 0..1.1, the round step 0.2 is raised to 1, and the max becomes 2.
    QValueAxis* axis = SetYAxis(chart, 0.0, highest * 1.1, title);
    SetRoundTicks(axis);
    // A tenth above the highest bar, up to the next round tick; counts are whole, so are the ticks.
    const double step = std::max(1.0, axis->tickInterval());
    axis->setMax(std::ceil(highest * 1.1 / step) * step);
    SetTickInterval(axis, step);
    axis->setLabelFormat("%.0f");
    return axis;
}

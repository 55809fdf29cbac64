// Draws the about window's picture: a fan chart of the 10-year Treasury rate over 30 years of scenarios that
// the program itself generates from its default parameter set and database, starting from the last month of
// the shipped history. Writes a PNG; run by scripts/make-about-picture.
#include "data/HistoricalCurves.h"
#include "data/Percentile.h"
#include "data/ScenarioSet.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/StateVariableFitter.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Used both as the number of scenarios generated and as the sample size for each percentile.
constexpr int kScenarios = 1000;
constexpr int kYears = 30;
constexpr int kWidth = 738;   // twice the window's width, drawn at half size on screen
constexpr int kHeight = 242;  // twice the picture's 121 pixels

// For each month it gathers column 7 of every scenario's rate table, sorts the values and picks
// the value at index level × (kScenarios − 1), truncated. With 1000 scenarios, 0.05 gives index
// 49, 0.5 gives 499 and 0.95 gives 949. The result is indexed [level][month].
std::vector<std::vector<double>> TenYearPercentiles(ScenarioSetClass& set, const std::vector<double>& levels)
{
    // 30 years of months plus the starting month gives 361 points.
    const int points = kYears * 12 + 1;
    std::vector<std::vector<double>> bands(levels.size(), std::vector<double>(points));
    std::vector<double> values(kScenarios);
    for (int t = 0; t < points; ++t) {
        for (int s = 0; s < kScenarios; ++s) values[s] = set.scenarios[s]->rate[7][t];
        SortAscending(values.data(), kScenarios);
        for (std::size_t b = 0; b < levels.size(); ++b)
            bands[b][t] = values[static_cast<std::size_t>(levels[b] * (kScenarios - 1))];
    }
    return bands;
}

}

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <Default.curves> <historical curves.csv> <out.png>\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    HistoricalCurvesClass history;
    // An empty history is refused as well, because the starting curve is taken from its last
    // month.
    if (!history.Load(argv[2]) || history.Empty()) {
        std::fprintf(stderr, "cannot read the history %s\n", argv[2]);
        return 1;
    }
    DMR_ShortRate_IntGenerator generator;
    StateVariableFitterClass grid;
    generator.SetParameters(grid.ReadFile(argv[1]));
    // Completeness is checked after the parameters are set, and the file's own message explains
    // what is missing.
    if (!grid.IsComplete()) {
        std::fprintf(stderr, "%s\n", grid.IncompleteMessage(argv[1]).c_str());
        return 1;
    }
    // The generator keeps the address of the local grid, so the grid must outlive the generation
    // below.
    generator.curveDatabase = &grid;
    const YieldCurveClass* start = history.GetCurve(history.LastDate());
    // The ten starting rates are the par yields of the history's last curve, taken by maturity
    // index 0 to 9.
    for (int i = 0; i < 10; ++i)
        generator.stateVariables->SetValue(DMR_ShortRate_IntGenerator::kStartingRateNames[i], start->GetParYield(i));
    std::unique_ptr<ScenarioSetClass> set = generator.GenerateScenarios(kScenarios, kYears * 12);
    // The percentiles are computed on par yields, the same kind of rate as the starting curve.
    set->ConvertSpotToParYields();

    const std::vector<double> levels = {0.05, 0.25, 0.5, 0.75, 0.95};
    const auto bands = TenYearPercentiles(*set, levels);
    const int points = kYears * 12 + 1;
    // Rates are clamped to the range 0 to 0.14 before drawing, so no path leaves the plot.
    const double top = 0.14;
    // X maps month 0 to 20 pixels and month 360 to 718, leaving a 20-pixel margin on each side.
    auto X = [&](int t) { return 20.0 + (kWidth - 40.0) * t / (points - 1); };
    // Y maps 0 to 222 and 0.14 to 20; for example, 0.07 lands at 242 − 20 − 202 × 0.5 = 121.
    auto Y = [&](double r) { return kHeight - 20.0 - (kHeight - 40.0) * std::min(std::max(r, 0.0), top) / top; };

    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(0, 64, 32));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The band's outline runs forward along the upper percentile and back along the lower one,
    // then closes into one polygon.
    auto band = [&](const std::vector<double>& low, const std::vector<double>& high, const QColor& colour) {
        QPainterPath path;
        path.moveTo(X(0), Y(high[0]));
        for (int t = 1; t < points; ++t) path.lineTo(X(t), Y(high[t]));
        for (int t = points - 1; t >= 0; --t) path.lineTo(X(t), Y(low[t]));
        path.closeSubpath();
        painter.fillPath(path, colour);
    };
    // The 5–95 band is filled first so the 25–75 band drawn next sits on top of it.
    band(bands[0], bands[4], QColor(90, 160, 110));
    band(bands[1], bands[3], QColor(150, 210, 160));
    QPainterPath median;
    median.moveTo(X(0), Y(bands[2][0]));
    for (int t = 1; t < points; ++t) median.lineTo(X(t), Y(bands[2][t]));
    painter.setPen(QPen(QColor(240, 250, 240), 3.0));
    painter.drawPath(median);
    // Painting must be ended before the image is saved.
    painter.end();
    if (!image.save(argv[3], "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

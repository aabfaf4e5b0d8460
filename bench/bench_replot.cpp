// Replot time of a plot holding six curves of 9999 noisy points drawn with 3 px pens, as
// the data plot does after every sample: with the plot's own fast curves, with
// QCustomPlot's stock graph (antialiased, the picture the fast curves match) and with the
// stock graph without antialiasing (the cheap way out, with jagged lines), in the same run
// on the same data.
//
//   bench_replot [fast-repeats [stock-repeats]]
//
// The last line reads "replot fast=X ms stock=Y ms stock-aliased=Z ms" with the medians.
#include "KelvraPlotWidgets/FastLineGraph.h"
#include "KelvraPlotWidgets/SingleYPlot.h"
#include "ReplotTiming.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int POINTS = 9999;
constexpr int CURVES = 6;
const char* const COLOURS[CURVES] = {"#418FDE", "#E48E3E", "#009639", "#FF0000", "#39499c", "#A5113F"};

struct Series {
    QVector<double> x;
    QVector<double> y;
};

// Slow swings with noise of a few per cent, like readings of a live circuit.
std::vector<Series> makeSeries()
{
    QRandomGenerator random(20240517);
    std::vector<Series> all(CURVES);
    for (int c = 0; c < CURVES; ++c) {
        all[c].x.resize(POINTS);
        all[c].y.resize(POINTS);
        for (int i = 0; i < POINTS; ++i) {
            all[c].x[i] = i + 1;
            all[c].y[i] = c + std::sin(i / 800.0 + c) + (random.generateDouble() - 0.5) * 0.6;
        }
    }
    return all;
}

void fill(SingleYPlot& plot, const std::vector<Series>& series, bool fast, bool antialiased = true)
{
    for (int c = 0; c < CURVES; ++c) {
        const QPen pen(QColor(QLatin1String(COLOURS[c])), 3);
        QCPGraph* graph = fast ? plot.addCurve(pen) : new QCPGraph(plot.xAxis, plot.yAxis);
        graph->setPen(pen);
        graph->setAntialiased(antialiased);
        graph->setData(series[c].x, series[c].y, true);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int fastRepeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 101;
    const int stockRepeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    const std::vector<Series> series = makeSeries();
    SingleYPlot fast(QString(), QString(), QStringLiteral("Voltage"), QStringLiteral("V"));
    SingleYPlot stock(QString(), QString(), QStringLiteral("Voltage"), QStringLiteral("V"));
    SingleYPlot aliased(QString(), QString(), QStringLiteral("Voltage"), QStringLiteral("V"));
    for (SingleYPlot* plot : {&fast, &stock, &aliased}) {
        plot->resize(1200, 700);
        plot->show();
    }
    fill(fast, series, true);
    fill(stock, series, false);
    fill(aliased, series, false, false);

    const double fastMs = medianReplotMs(fast, fastRepeats);
    std::printf("fast curves:  median of %d replots %.2f ms\n", fastRepeats, fastMs);
    std::fflush(stdout);
    const double stockMs = medianReplotMs(stock, stockRepeats);
    std::printf("stock graphs: median of %d replots %.2f ms\n", stockRepeats, stockMs);
    const double aliasedMs = medianReplotMs(aliased, stockRepeats);
    std::printf("stock graphs without antialiasing: median of %d replots %.2f ms\n", stockRepeats, aliasedMs);
    std::printf("speed-up %.1fx over the antialiased stock graph, %.1fx over the aliased one\n", stockMs / fastMs,
                aliasedMs / fastMs);
    std::printf("replot fast=%.2f ms stock=%.2f ms stock-aliased=%.2f ms\n", fastMs, stockMs, aliasedMs);
    return 0;
}

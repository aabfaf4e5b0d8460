// Replot time of a plot holding six curves of 9999 noisy points drawn with 3 px pens, as
// the data plot does after every sample: with the plot's own fast curves, beside
// QCustomPlot's stock graph without antialiasing (what a user of the library would keep:
// its antialiased wide lines are too slow for live data, at the price of jagged lines) and
// the stock graph antialiased (the picture the fast curves match), in the same run on the
// same data. The three take turns, round by round, so that all see the same machine.
//
//   bench_replot [rounds]      (default 7; each round replots the fast curves 15 times)
//
// The last line reads "replot fast=X ms stock-aliased=Y ms ratio=R stock-antialiased=Z ms
// ratio=S" with the medians; a ratio is the stock time over ours.
#include "KelvraPlotWidgets/FastLineGraph.h"
#include "KelvraPlotWidgets/SingleYPlot.h"
#include "LoadAverage.h"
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
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    constexpr int fastPerRound = 15;
    printLoadAverage("before");

    const std::vector<Series> series = makeSeries();
    SingleYPlot fast(QString(), QString(), QStringLiteral("Voltage"), QStringLiteral("V"));
    SingleYPlot aliased(QString(), QString(), QStringLiteral("Voltage"), QStringLiteral("V"));
    SingleYPlot stock(QString(), QString(), QStringLiteral("Voltage"), QStringLiteral("V"));
    for (SingleYPlot* plot : {&fast, &aliased, &stock}) {
        plot->resize(1200, 700);
        plot->show();
    }
    fill(fast, series, true);
    fill(aliased, series, false, false);
    fill(stock, series, false);

    std::vector<double> fastRounds;
    std::vector<double> aliasedTimes;
    std::vector<double> stockTimes;
    for (int round = 0; round < rounds; ++round) {
        fastRounds.push_back(medianReplotMs(fast, fastPerRound));
        aliasedTimes.push_back(medianReplotMs(aliased, 1));
        stockTimes.push_back(medianReplotMs(stock, 1));
        std::printf("round %d: fast %.2f ms, stock without antialiasing %.1f ms, stock antialiased %.1f ms\n",
                    round + 1, fastRounds.back(), aliasedTimes.back(), stockTimes.back());
        std::fflush(stdout);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const double fastMs = median(fastRounds);
    const double aliasedMs = median(aliasedTimes);
    const double stockMs = median(stockTimes);
    std::printf("medians of %d rounds: fast curves %.2f ms; stock graph without antialiasing %.1f ms, %.1fx "
                "slower; stock graph antialiased %.1f ms, %.1fx slower\n",
                rounds, fastMs, aliasedMs, aliasedMs / fastMs, stockMs, stockMs / fastMs);
    printLoadAverage("after");
    std::printf("replot fast=%.2f ms stock-aliased=%.2f ms ratio=%.1f stock-antialiased=%.2f ms ratio=%.1f\n", fastMs,
                aliasedMs, aliasedMs / fastMs, stockMs, stockMs / fastMs);
    return 0;
}

#pragma once

#include <QElapsedTimer>
#include <qcustomplot.h>

#include <algorithm>
#include <vector>

// The median time of an immediate replot of the plot, after one warm-up replot that fills
// the layout, label and sprite caches a first replot builds.
inline double medianReplotMs(QCustomPlot& plot, int repeats)
{
    plot.replot(QCustomPlot::rpImmediateRefresh);
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        plot.replot(QCustomPlot::rpImmediateRefresh);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

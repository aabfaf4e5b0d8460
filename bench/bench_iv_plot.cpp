// Replot time of the IV tab's plot holding 1, 10 and 50 curves of 1001 points, each a
// 2 px line with hexagon markers, as after a long session of sweeps. In the same run: the
// same curves with every marker painted shape by shape (how the plot drew them before its
// markers were pictures rendered ahead), and the curves without markers. The two pictures
// with markers are compared pixel by pixel.
//
//   bench_iv_plot [repeats]
//
// Each count ends with a line "iv-plot curves=N ours=X ms shapes=Y ms lines-only=Z ms
// differing-pixels=P max-difference=D".
#include "KelvraPlotWidgets/CustomisableLegend.h"
#include "KelvraPlotWidgets/FastLineCurve.h"
#include "KelvraPlotWidgets/SingleYPlot.h"
#include "ReplotTiming.h"
#include "models/data_models/IVCurveMap.h"
#include "views/iv_curve/IVCurvePlotView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int POINTS = 1001;
const char* const COLOURS[] = {"#418FDE", "#E48E3E", "#009639", "#FF0000", "#39499c", "#A5113F"};

// The markers as QCustomPlot paints them: one filled and stroked path per point.
class ShapeByShapeCurve : public FastLineCurve {
public:
    using FastLineCurve::FastLineCurve;

protected:
    void drawScatterPlot(QCPPainter* painter, const QVector<QPointF>& points,
                         const QCPScatterStyle& style) const override
    {
        QCPCurve::drawScatterPlot(painter, points, style);
    }
};

// A diode swept from -0.2 V to 0.8 V, each curve a little warmer than the one before.
models::IVCurveMap diode(int index)
{
    models::IVCurveMap curve;
    const double thermal = 0.026 * (1.0 + index * 0.01);
    for (int k = 0; k < POINTS; ++k) {
        const double volts = -0.2 + k * 1.0 / (POINTS - 1);
        curve.append(volts, std::min(0.05, 1e-9 * (std::exp(volts / thermal) - 1.0)));
    }
    return curve;
}

struct Difference {
    int pixels = 0;
    int largest = 0;
};

// Pixels whose colour differs by more than 8 of 255 in any channel, and the largest difference.
Difference compare(const QImage& a, const QImage& b)
{
    Difference difference;
    const QImage first = a.convertToFormat(QImage::Format_ARGB32);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < std::min(first.height(), second.height()); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < std::min(first.width(), second.width()); ++x) {
            const int d = std::max({std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                                    std::abs(qBlue(p[x]) - qBlue(q[x]))});
            difference.largest = std::max(difference.largest, d);
            difference.pixels += d > 8 ? 1 : 0;
        }
    }
    return difference;
}

}  // namespace

int main(int argc, char** argv)
{
    // A benchmark of drawing: the same platform wherever it runs, unless the caller chose.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;

    for (const int count : {1, 10, 50}) {
        IVCurvePlotView ours;
        IVCurvePlotView shapes;
        IVCurvePlotView linesOnly;
        for (IVCurvePlotView* view : {&ours, &shapes, &linesOnly}) {
            view->resize(1200, 700);
            view->setPlotColours(QStringLiteral("light"));
            view->show();
        }
        for (int c = 0; c < count; ++c) {
            const QColor colour(QLatin1String(COLOURS[c % 6]));
            const models::IVCurveMap data = diode(c);
            ours.setCurveData(ours.addPlot(QStringLiteral("Curve %1").arg(c + 1), colour), data);
            FastLineCurve* plain = linesOnly.addPlot(QStringLiteral("Curve %1").arg(c + 1), colour);
            linesOnly.setCurveData(plain, data);
            plain->setScatterStyle(QCPScatterStyle());
            // The reference curve takes the view's own pen and marker.
            FastLineCurve* styled = shapes.addPlot(QStringLiteral("Curve %1").arg(c + 1), colour);
            auto* reference = new ShapeByShapeCurve(shapes.plot->xAxis, shapes.plot->yAxis);
            reference->setPen(styled->pen());
            reference->setScatterStyle(styled->scatterStyle());
            reference->setData(QVector<double>(data.voltage.cbegin(), data.voltage.cend()),
                               QVector<double>(data.current.cbegin(), data.current.cend()));
            shapes.removePlot(styled);
            shapes.legend->addItem(reference, QStringLiteral("Curve %1").arg(c + 1));
        }
        for (IVCurvePlotView* view : {&ours, &shapes, &linesOnly}) {
            view->plot->setXRange(-0.25, 0.85);
            view->plot->setYRange(-0.005, 0.055);
        }
        const double oursMs = medianReplotMs(*ours.plot, repeats);
        const double shapesMs = medianReplotMs(*shapes.plot, std::max(1, repeats / 4));
        const double linesMs = medianReplotMs(*linesOnly.plot, repeats);
        const Difference difference = compare(ours.plot->toPixmap().toImage(), shapes.plot->toPixmap().toImage());
        std::printf("iv-plot curves=%d ours=%.2f ms shapes=%.2f ms lines-only=%.2f ms differing-pixels=%d "
                    "max-difference=%d\n",
                    count, oursMs, shapesMs, linesMs, difference.pixels, difference.largest);
        std::fflush(stdout);
    }
    return 0;
}

// Replot time of the IV tab's plot holding 1, 10 and 50 curves of 1001 points, each a
// 2 px line with hexagon markers, as after a long session of sweeps. In the same run: the
// same curves with every marker painted shape by shape, as QCustomPlot paints them (the
// reference: the plot's markers are instead copied from pictures rendered ahead, each
// within an eighth of a pixel of where the shape would be), and the curves without
// markers. The two pictures with markers are compared pixel by pixel: they are close but
// not the same.
//
//   bench_iv_plot [repeats] [--images DIR]
//
// --images writes both pictures of each count, and a map of where they differ, into DIR
// as iv-plot-batched-N.png, iv-plot-reference-N.png and iv-plot-difference-N.png, each
// with a -detail.png beside it: the part where they differ most, enlarged.
//
// Each count ends with a line "iv-plot curves=N batched=X ms reference=Y ms ratio=R
// lines-only=Z ms differing-pixels=P (S %) max-difference=D".
#include "KelvraPlotWidgets/CustomisableLegend.h"
#include "KelvraPlotWidgets/FastLineCurve.h"
#include "KelvraPlotWidgets/SingleYPlot.h"
#include "LoadAverage.h"
#include "ReplotTiming.h"
#include "models/data_models/IVCurveMap.h"
#include "views/iv_curve/IVCurvePlotView.h"

#include <QApplication>
#include <QDir>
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

// A difference of up to this many of 255 levels in every channel is not counted: the eye
// does not see it beside the curves' own antialiased edges.
constexpr int THRESHOLD = 8;

struct Difference {
    int pixels = 0;
    int largest = 0;
    double share = 0;
    // The reference faded to grey, with each pixel over the threshold in red.
    QImage map;
    // The part of the picture, DETAIL_WIDTH x DETAIL_HEIGHT, with the most pixels over it.
    QRect detail;
};

constexpr int DETAIL_WIDTH = 160;
constexpr int DETAIL_HEIGHT = 100;
constexpr int DETAIL_SCALE = 4;

// The window of the given size holding the most set pixels of `mask`, searched on a grid
// of 10 px through a summed-area table.
QRect busiestWindow(const std::vector<int>& mask, int width, int height)
{
    std::vector<long long> sums(static_cast<std::size_t>((width + 1) * (height + 1)), 0);
    const auto at = [&sums, width](int x, int y) -> long long& {
        return sums[static_cast<std::size_t>(y * (width + 1) + x)];
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            at(x + 1, y + 1) = mask[static_cast<std::size_t>(y * width + x)] + at(x, y + 1) + at(x + 1, y) - at(x, y);
        }
    }
    QRect best(0, 0, std::min(DETAIL_WIDTH, width), std::min(DETAIL_HEIGHT, height));
    long long most = -1;
    for (int y = 0; y + DETAIL_HEIGHT <= height; y += 10) {
        for (int x = 0; x + DETAIL_WIDTH <= width; x += 10) {
            const long long count =
                at(x + DETAIL_WIDTH, y + DETAIL_HEIGHT) - at(x, y + DETAIL_HEIGHT) - at(x + DETAIL_WIDTH, y) + at(x, y);
            if (count > most) {
                most = count;
                best = QRect(x, y, DETAIL_WIDTH, DETAIL_HEIGHT);
            }
        }
    }
    return best;
}

Difference compare(const QImage& a, const QImage& b)
{
    Difference difference;
    const QImage first = a.convertToFormat(QImage::Format_ARGB32);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32);
    const int width = std::min(first.width(), second.width());
    const int height = std::min(first.height(), second.height());
    difference.map = QImage(width, height, QImage::Format_ARGB32);
    std::vector<int> mask(static_cast<std::size_t>(width * height), 0);
    for (int y = 0; y < height; ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(difference.map.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int d = std::max({std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                                    std::abs(qBlue(p[x]) - qBlue(q[x]))});
            difference.largest = std::max(difference.largest, d);
            if (d > THRESHOLD) {
                ++difference.pixels;
                mask[static_cast<std::size_t>(y * width + x)] = 1;
                out[x] = qRgb(255, 0, 0);
            } else {
                const int grey = 191 + qGray(q[x]) / 4;
                out[x] = qRgb(grey, grey, grey);
            }
        }
    }
    difference.share = 100.0 * difference.pixels / (static_cast<double>(width) * height);
    difference.detail = busiestWindow(mask, width, height);
    return difference;
}

void save(const QImage& image, const QString& directory, const QString& name)
{
    const QString path = QDir(directory).filePath(QStringLiteral("iv-plot-%1.png").arg(name));
    if (!image.save(path)) {
        std::fprintf(stderr, "bench_iv_plot: could not write %s\n", qPrintable(path));
    }
}

// The picture, and its part where the two differ most, enlarged without smoothing so that
// single pixels show.
void saveWithDetail(const QImage& image, const QRect& detail, const QString& directory, const QString& name)
{
    save(image, directory, name);
    save(image.copy(detail).scaled(detail.size() * DETAIL_SCALE, Qt::IgnoreAspectRatio, Qt::FastTransformation),
         directory, name + QStringLiteral("-detail"));
}

}  // namespace

int main(int argc, char** argv)
{
    // A benchmark of drawing: the same platform wherever it runs, unless the caller chose.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int repeats = 21;
    QString imageDirectory;
    const QStringList arguments = QApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--images") && i + 1 < arguments.size()) {
            imageDirectory = arguments[++i];
        } else {
            repeats = std::max(1, arguments[i].toInt());
        }
    }
    if (!imageDirectory.isEmpty() && !QDir().mkpath(imageDirectory)) {
        std::fprintf(stderr, "bench_iv_plot: cannot make %s\n", qPrintable(imageDirectory));
        return 1;
    }
    printLoadAverage("before");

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
        const QImage batched = ours.plot->toPixmap().toImage();
        const QImage reference = shapes.plot->toPixmap().toImage();
        const Difference difference = compare(batched, reference);
        if (!imageDirectory.isEmpty()) {
            for (const auto& [image, name] : {std::pair{&batched, "batched"}, std::pair{&reference, "reference"},
                                              std::pair{&difference.map, "difference"}}) {
                saveWithDetail(*image, difference.detail, imageDirectory,
                               QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(count));
            }
            std::printf("pictures of %d curves written; the detail is x %d-%d, y %d-%d, enlarged %d times\n", count,
                        difference.detail.left(), difference.detail.right(), difference.detail.top(),
                        difference.detail.bottom(), DETAIL_SCALE);
        }
        std::printf("iv-plot curves=%d batched=%.2f ms reference=%.2f ms ratio=%.1f lines-only=%.2f ms "
                    "differing-pixels=%d (%.2f %%) max-difference=%d\n",
                    count, oursMs, shapesMs, shapesMs / oursMs, linesMs, difference.pixels, difference.share,
                    difference.largest);
        std::fflush(stdout);
    }
    std::printf("differing pixels: those whose colour differs by more than %d of 255 levels in a channel; %% of "
                "the picture\n",
                THRESHOLD);
    printLoadAverage("after");
    return 0;
}

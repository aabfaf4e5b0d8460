/*
 * Writes a plot's picture and data to files. Every picture is rendered at the widget's size: PNG
 * from a pixmap at scale 1, PDF and SVG through a painter in vectorised, uncached mode. All three
 * go through writeAtomically, which writes into a QSaveFile, commits only when rendering reported
 * success and turns each failure into util::FileSystemError. The CSV export builds dataTable from
 * the visible one-dimensional plottables and passes it to files::saveToFile.
 */
#include "KelvraPlotWidgets/PlotExporter.h"

#include "util/Failures.h"

#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <qcustomplot.h>

#include <algorithm>
#include <functional>

namespace {

QString failureText(const QString& path, const QString& reason)
{
    return QStringLiteral("Could not save %1: %2").arg(path, reason);
}

// Opens a file beside `path`, lets `write` fill it and puts it in place only if that worked.
void writeAtomically(const QString& path, const std::function<bool(QSaveFile&)>& write)
{
    // QSaveFile writes to a temporary file and replaces path only on commit, so an existing file
    // survives every failure below.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw util::FileSystemError(failureText(path, file.errorString()));
    }
    // A false result with no device error means the encoder gave up, which gets its own reason.
    if (!write(file)) {
        const QString reason = file.error() != QFileDevice::NoError
                                   ? file.errorString()
                                   : QStringLiteral("the picture could not be encoded");
        // Drops the temporary file so nothing is put at path.
        file.cancelWriting();
        throw util::FileSystemError(failureText(path, reason));
    }
    if (!file.commit()) {
        throw util::FileSystemError(failureText(path, file.errorString()));
    }
}

// Vector output draws every element as a vector, never from the screen's cached pictures.
void paintVectorised(QCustomPlot* plot, QPaintDevice* device, int width, int height)
{
    QCPPainter painter;
    if (!painter.begin(device)) {
        return;
    }
    // No caching makes every element render again instead of being copied from cached layer
    // pictures; the window maps width × height logical units onto the whole device.
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    painter.setWindow(0, 0, width, height);
    plot->toPainter(&painter, width, height);
    painter.end();
}

}  // namespace

PlotExporter::PlotExporter(QCustomPlot* plot) : m_plot(plot) {}

void PlotExporter::savePng(const QString& path) const
{
    // Scale 1.0 asks for a picture of the widget's size, e.g. 640 × 480.
    const QImage image = m_plot->toPixmap(m_plot->width(), m_plot->height(), 1.0).toImage();
    writeAtomically(path, [&](QSaveFile& file) { return image.save(&file, "PNG"); });
}

void PlotExporter::savePdf(const QString& path) const
{
    const int width = m_plot->width();
    const int height = m_plot->height();
    writeAtomically(path, [&](QSaveFile& file) {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Kelvra Quillon"));
        // The page is the widget's size in points with no margins, so a 640 × 480 widget gives a
        // 640 × 480 pt page; ExactMatch keeps it from being snapped to a standard paper size.
        writer.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        paintVectorised(m_plot, &writer, width, height);
        // Success is judged by the file device's error state alone.
        return file.error() == QFileDevice::NoError;
    });
}

void PlotExporter::saveSvg(const QString& path) const
{
    const int width = m_plot->width();
    const int height = m_plot->height();
    writeAtomically(path, [&](QSaveFile& file) {
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        // Size and view box both equal the widget's size, so one SVG user unit is one widget
        // pixel.
        generator.setSize(QSize(width, height));
        generator.setViewBox(QRect(0, 0, width, height));
        paintVectorised(m_plot, &generator, width, height);
        return file.error() == QFileDevice::NoError;
    });
}

void PlotExporter::saveCsv(const QString& path) const
{
    files::saveToFile(dataTable(), path);
}

files::Table PlotExporter::dataTable() const
{
    struct Column {
        QString name;
        QCPPlottableInterface1D* data;
    };
    QList<Column> curves;
    // Columns follow plottable index order; plottables that are not really visible or have no
    // one-dimensional data interface are skipped.
    for (int i = 0; i < m_plot->plottableCount(); ++i) {
        QCPAbstractPlottable* plottable = m_plot->plottable(i);
        QCPPlottableInterface1D* data = plottable->interface1D();
        if (!plottable->realVisibility() || !data) {
            continue;
        }
        // Unnamed curves are numbered by their place among exported curves, so skipped plottables
        // leave no gaps: the second exported unnamed curve is "Curve 2".
        const QString name =
            plottable->name().isEmpty() ? QStringLiteral("Curve %1").arg(curves.size() + 1) : plottable->name();
        curves.append({name, data});
    }
    files::Table table;
    if (curves.isEmpty()) {
        return table;
    }

    files::Row heading;
    // rows is the longest curve's count: curves of 3 and 5 points give 5 data rows, the first
    // padded with two pairs of empty cells.
    int rows = 0;
    for (const Column& curve : curves) {
        heading << files::Item(curve.name + QStringLiteral(" x")) << files::Item(curve.name + QStringLiteral(" y"));
        rows = std::max(rows, curve.data->dataCount());
    }
    table.append(heading);
    for (int row = 0; row < rows; ++row) {
        files::Row line;
        line.reserve(curves.size() * 2);
        for (const Column& curve : curves) {
            if (row < curve.data->dataCount()) {
                line << files::Item(curve.data->dataMainKey(row)) << files::Item(curve.data->dataMainValue(row));
            } else {
                line << files::Item(QString()) << files::Item(QString());
            }
        }
        table.append(line);
    }
    return table;
}

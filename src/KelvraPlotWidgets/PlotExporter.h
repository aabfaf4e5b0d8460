#pragma once

#include "KelvraFileFunctions/FileFunctions.h"

#include <QString>

class QCustomPlot;

// Writes a plot to files: its picture as PNG, PDF or SVG, and the data of its visible curves
// as CSV or tab-separated text. Every file is written beside its place and put there only
// when complete, so a failed export leaves any file of that name as it was.
class PlotExporter {
public:
    explicit PlotExporter(QCustomPlot* plot);

    // All of these throw util::FileSystemError when the file cannot be written.
    void savePng(const QString& path) const;
    void savePdf(const QString& path) const;
    void saveSvg(const QString& path) const;
    // Also throws what files::saveToFile throws (a ".csv" or ".txt" name is required).
    void saveCsv(const QString& path) const;

    // A heading row and then one row per point: for every visible curve in drawing order
    // the columns "<name> x" and "<name> y" (unnamed curves are "Curve <n>"), shorter curves
    // padded with empty cells. Empty when no curve is visible.
    files::Table dataTable() const;

private:
    QCustomPlot* m_plot;
};

#pragma once

#include "KelvraPlotWidgets/SingleYPlot.h"

#include <QMenu>

#include <functional>

class QAction;

// The right-click menu of a SingleYPlot: "View All", the mouse mode (pan or zoom to a
// rectangle) and export of the plot as PNG, PDF or SVG and of its data as CSV or text.
// Export failures are reported in a message box and the log; nothing is thrown out of the
// menu's actions.
class PlotContextMenu : public QMenu {
    Q_OBJECT

public:
    enum class Export { Png, Pdf, Svg, Data };

    // Asks for the path to write to; empty when the user cancels.
    using FileChooser = std::function<QString(QWidget* parent, const QString& title, const QString& directory,
                                              const QString& filter, const QString& defaultSuffix)>;
    // Tells the user that an export failed.
    using ErrorReporter = std::function<void(QWidget* parent, const QString& title, const QString& message)>;

    explicit PlotContextMenu(SingleYPlot* plot);

    QAction* viewAllAction() const { return m_viewAll; }
    QAction* panAction() const { return m_pan; }
    QAction* zoomAction() const { return m_zoom; }
    QAction* exportAction(Export kind) const;

    // Checks the entry of the plot's current mouse mode.
    void showMouseMode(SingleYPlot::MouseMode mode);

    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setErrorReporter(ErrorReporter reporter) { m_reportError = std::move(reporter); }

    // Asks for a path and writes the export there.
    void exportPlot(Export kind);

private:
    SingleYPlot* m_plot;
    QAction* m_viewAll;
    QAction* m_pan;
    QAction* m_zoom;
    QAction* m_png;
    QAction* m_pdf;
    QAction* m_svg;
    QAction* m_data;
    QString m_directory;
    FileChooser m_chooseFile;
    ErrorReporter m_reportError;
};

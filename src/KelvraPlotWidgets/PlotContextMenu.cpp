/*
 * Builds a plot's right-click menu and runs its exports. The constructor adds View All, a Pan and
 * Zoom pair that sets the plot's mouse mode, and four export entries that all call exportPlot.
 * exportPlot asks the file chooser for a path, remembers its folder for the next export, writes
 * through PlotExporter and hands any util::Failure to the error reporter. Chooser and reporter are
 * replaceable function objects that default to a save dialog and a warning box.
 */
#include "KelvraPlotWidgets/PlotContextMenu.h"

#include "KelvraPlotWidgets/PlotExporter.h"
#include "util/Failures.h"
#include "util/LogTraceback.h"

#include <QActionGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageBox>

Q_LOGGING_CATEGORY(lcPlotMenu, "KelvraPlotWidgets.PlotContextMenu")

namespace {

// The default FileChooser: a modal save dialog that gives an empty string on cancel or when
// nothing is selected; the default suffix is added to a name typed without one.
QString chooseWithDialog(QWidget* parent, const QString& title, const QString& directory, const QString& filter,
                         const QString& defaultSuffix)
{
    QFileDialog dialog(parent, title, directory, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

void reportWithMessageBox(QWidget* parent, const QString& title, const QString& message)
{
    QMessageBox::warning(parent, title, message);
}

}  // namespace

// As a child of the plot the menu is deleted with it; the first export dialog opens in the home
// directory.
PlotContextMenu::PlotContextMenu(SingleYPlot* plot)
    : QMenu(plot), m_plot(plot), m_directory(QDir::homePath()), m_chooseFile(chooseWithDialog),
      m_reportError(reportWithMessageBox)
{
    m_viewAll = addAction(tr("View All"), m_plot, &SingleYPlot::viewAll);

    QMenu* mouse = addMenu(tr("Mouse Mode"));
    // The group makes the two mode entries exclusive: checking one unchecks the other.
    auto* modes = new QActionGroup(this);
    m_pan = mouse->addAction(tr("Pan"));
    m_zoom = mouse->addAction(tr("Zoom"));
    for (QAction* action : {m_pan, m_zoom}) {
        action->setCheckable(true);
        modes->addAction(action);
    }
    // Pan starts checked; showMouseMode keeps the check in step when the mode is set from the
    // plot.
    m_pan->setChecked(true);
    // The plot is the context object, so these connections end when the plot is destroyed.
    connect(m_pan, &QAction::triggered, m_plot, [this] { m_plot->setMouseMode(SingleYPlot::MouseMode::Pan); });
    connect(m_zoom, &QAction::triggered, m_plot, [this] { m_plot->setMouseMode(SingleYPlot::MouseMode::Zoom); });

    QMenu* exports = addMenu(tr("Export"));
    m_png = exports->addAction(tr("Image (PNG)..."), this, [this] { exportPlot(Export::Png); });
    m_pdf = exports->addAction(tr("Document (PDF)..."), this, [this] { exportPlot(Export::Pdf); });
    m_svg = exports->addAction(tr("Vector Image (SVG)..."), this, [this] { exportPlot(Export::Svg); });
    m_data = exports->addAction(tr("Data (CSV)..."), this, [this] { exportPlot(Export::Data); });
}

QAction* PlotContextMenu::exportAction(Export kind) const
{
    switch (kind) {
    case Export::Png:
        return m_png;
    case Export::Pdf:
        return m_pdf;
    case Export::Svg:
        return m_svg;
    case Export::Data:
        return m_data;
    }
    // Reached only for a value outside the four enumerators.
    return nullptr;
}

// Any mode other than Zoom checks Pan.
void PlotContextMenu::showMouseMode(SingleYPlot::MouseMode mode)
{
    (mode == SingleYPlot::MouseMode::Zoom ? m_zoom : m_pan)->setChecked(true);
}

void PlotContextMenu::exportPlot(Export kind)
{
    // Built for each export, so the data checked and written is the plot as it is at that moment.
    const PlotExporter exporter(m_plot);
    // An empty data export is refused before any dialog opens; picture exports are always offered.
    if (kind == Export::Data && exporter.dataTable().isEmpty()) {
        m_reportError(m_plot, tr("Export Data"), tr("The plot holds no data to export."));
        return;
    }
    QString title, filter, suffix;
    switch (kind) {
    case Export::Png:
        title = tr("Export Plot as PNG");
        filter = tr("PNG Image (*.png)");
        suffix = QStringLiteral("png");
        break;
    case Export::Pdf:
        title = tr("Export Plot as PDF");
        filter = tr("PDF Document (*.pdf)");
        suffix = QStringLiteral("pdf");
        break;
    case Export::Svg:
        title = tr("Export Plot as SVG");
        filter = tr("SVG Image (*.svg)");
        suffix = QStringLiteral("svg");
        break;
    case Export::Data:
        title = tr("Export Plot Data");
        // With either filter a name without a suffix gets ".csv".
        filter = tr("CSV (Comma delimited) (*.csv);;Text (Tab delimited) (*.txt)");
        suffix = QStringLiteral("csv");
        break;
    }
    // An empty path means the user cancelled: nothing is written and the remembered folder stays.
    const QString path = m_chooseFile(m_plot, title, m_directory, filter, suffix);
    if (path.isEmpty()) {
        return;
    }
    // The next dialog opens in this folder even if the write below fails.
    m_directory = QFileInfo(path).absolutePath();
    // Only util::Failure is caught, logged with its traceback and shown to the user; other
    // exceptions leave this method.
    try {
        switch (kind) {
        case Export::Png:
            exporter.savePng(path);
            break;
        case Export::Pdf:
            exporter.savePdf(path);
            break;
        case Export::Svg:
            exporter.saveSvg(path);
            break;
        case Export::Data:
            exporter.saveCsv(path);
            break;
        }
    } catch (const util::Failure& failure) {
        util::logTraceback(lcPlotMenu(), failure);
        m_reportError(m_plot, tr("Export Failed"), failure.message());
    }
}

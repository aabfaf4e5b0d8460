/*
 * Stacks a voltage plot over a current plot in a group box, both made by the same helper with a
 * menu, keyboard focus and a minimum size. setPlotColours recolours both plots' axes, backgrounds
 * and borders from the installed palette, picking roles by whether the theme is "dark".
 */
#include "views/data_plot/DataPlotView.h"

#include "KelvraPlotWidgets/SingleYPlot.h"

#include <QGuiApplication>
#include <QPalette>
#include <QVBoxLayout>

namespace {

SingleYPlot* makePlot(const QString& title, const QString& unit, QWidget* parent)
{
    auto* plot = new SingleYPlot({}, {}, title, unit, QStringLiteral("Open Sans, Arial"), 14, 12, false, parent);
    plot->setMenuEnabled(true);
    plot->setAccessibleName(title);
    // For example, "Voltage against sample number".
    plot->setAccessibleDescription(QObject::tr("%1 against sample number").arg(title));
    // Focus lets the keyboard's menu key open the plot's context menu.
    plot->setFocusPolicy(Qt::StrongFocus);
    // The minimum size keeps each plot readable when the window is made small.
    plot->setMinimumSize(300, 150);
    return plot;
}

}  // namespace

DataPlotView::DataPlotView(QWidget* parent)
    : QGroupBox(parent), voltage_plot(makePlot(tr("Voltage"), QStringLiteral("V"), this)),
      current_plot(makePlot(tr("Current"), QStringLiteral("A"), this))
{
    setAccessibleName(tr("Data Plots"));
    // Added in order, so voltage sits above current.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(voltage_plot);
    layout->addWidget(current_plot);
}

void DataPlotView::setPlotColours(const QString& theme)
{
    const QPalette palette = QGuiApplication::palette();
    // Any theme name other than "dark" gets the light colours.
    const bool dark = theme == QLatin1String("dark");
    // Dark themes take BrightText on Dark, light themes Shadow on Light, all from the current
    // palette.
    const QColor foreground = palette.color(dark ? QPalette::BrightText : QPalette::Shadow);
    const QColor background = palette.color(dark ? QPalette::Dark : QPalette::Light);
    for (SingleYPlot* plot : {voltage_plot, current_plot}) {
        // Axis lines and tick labels of all four sides share the foreground colour.
        for (const char* axis : {"left", "right", "top", "bottom"}) {
            plot->setAxisPen(QLatin1String(axis), foreground);
            plot->setAxisTextColour(QLatin1String(axis), foreground);
        }
        plot->setBackgroundColour(background);
        plot->setViewBoxBorder(foreground, 2);
    }
}

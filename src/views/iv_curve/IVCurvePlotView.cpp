#include "views/iv_curve/IVCurvePlotView.h"

#include "KelvraPlotWidgets/CustomisableLegend.h"
#include "KelvraPlotWidgets/FastLineCurve.h"
#include "KelvraPlotWidgets/PlotContextMenu.h"
#include "KelvraPlotWidgets/SingleYPlot.h"
#include "KelvraPlotWidgets/UnitAxisLabel.h"
#include "KelvraWidgets/WidgetTips.h"
#include "views/iv_curve/IVCurveLogTicker.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// The legend sits in the plot area's top left corner.
LegendOptions cornerLegend()
{
    LegendOptions options;
    options.offset = QPoint(5, 5);
    return options;
}

// QCustomPlot draws a custom marker path scaled by size / 6, so this hexagon has radius 3.
QPainterPath hexagon()
{
    QPainterPath path;
    for (int corner = 0; corner < 6; ++corner) {
        const double angle = std::numbers::pi / 3.0 * corner + std::numbers::pi / 6.0;
        const QPointF point(3.0 * std::cos(angle), 3.0 * std::sin(angle));
        if (corner == 0) {
            path.moveTo(point);
        } else {
            path.lineTo(point);
        }
    }
    path.closeSubpath();
    return path;
}

constexpr int MARKER_SIZE = 7;

// The points as the current axis shows them: on a logarithmic axis absolute values, zero
// left out (it has no place there; the points stay in the data).
void plotted(const QList<double>& voltage, const QList<double>& current, bool log, QVector<double>& x,
             QVector<double>& y)
{
    const qsizetype count = std::min(voltage.size(), current.size());
    x.reserve(count);
    y.reserve(count);
    for (qsizetype k = 0; k < count; ++k) {
        double amperes = current.at(k);
        if (log) {
            amperes = std::fabs(amperes);
            if (!(amperes > 0.0) || !std::isfinite(amperes)) {
                continue;
            }
        }
        x.append(voltage.at(k));
        y.append(amperes);
    }
}

}  // namespace

IVCurvePlotView::IVCurvePlotView(QWidget* parent)
    : QGroupBox(parent), plot(new SingleYPlot(tr("Voltage"), QStringLiteral("V"), tr("Current"), QStringLiteral("A"),
                                              QStringLiteral("Open Sans, Arial"), 14, 12, true, this)),
      legend(new CustomisableLegend(QStringLiteral("Open Sans, Arial"), cornerLegend())),
      log_current_action(new QAction(tr("Log |I|"), this)),
      secondary_current_action(new QAction(tr("Secondary Current"), this)),
      load_curves_action(new QAction(tr("Load Curves\u2026"), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plot);
    legend->attachTo(plot->axisRect());
    legend->setLabelTextSize(10);

    plot->setAccessibleName(tr("IV Curves"));
    plot->setAccessibleDescription(tr("Current against voltage of the measured curves."));
    // Focus lets the keyboard's menu key open the context menu.
    plot->setFocusPolicy(Qt::StrongFocus);

    log_current_action->setCheckable(true);
    log_current_action->setToolTip(tr("Plot the absolute current on a logarithmic axis."));
    log_current_action->setStatusTip(log_current_action->toolTip());
    secondary_current_action->setCheckable(true);
    secondary_current_action->setToolTip(tr("Also show the second SMU channel's current, dashed, where recorded."));
    secondary_current_action->setStatusTip(secondary_current_action->toolTip());
    load_curves_action->setToolTip(tr("Add the curves of a file saved from this tab."));
    load_curves_action->setStatusTip(load_curves_action->toolTip());
    PlotContextMenu* menu = plot->contextMenu();
    menu->addSeparator();
    menu->addAction(log_current_action);
    menu->addAction(secondary_current_action);
    menu->addAction(load_curves_action);
    // Not every keyboard has a menu key: both entries also have keys of their own while the
    // plot has the focus.
    log_current_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    load_curves_action->setShortcut(QKeySequence::Open);
    for (QAction* action : {log_current_action, load_curves_action}) {
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
        plot->addAction(action);
    }
    connect(log_current_action, &QAction::toggled, this, &IVCurvePlotView::setLogCurrent);
    connect(secondary_current_action, &QAction::toggled, this, &IVCurvePlotView::setShowSecondary);

    m_linearTicker = plot->yAxis->ticker();
    m_linearTicker2 = plot->yAxis2->ticker();
    // Both run after the plot's own handlers, which were connected when it was built.
    connect(plot, &QCustomPlot::beforeReplot, this, &IVCurvePlotView::beforeReplot);
    connect(plot->yAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, &IVCurvePlotView::yRangeChanged);
}

void IVCurvePlotView::setPlotColours(const QString& theme)
{
    const QPalette palette = QApplication::palette();
    const bool dark = theme == QLatin1String("dark");
    const QColor foreground = palette.color(dark ? QPalette::BrightText : QPalette::Shadow);
    const QColor background = palette.color(dark ? QPalette::Dark : QPalette::Light);
    for (const char* axis : {"left", "right", "top", "bottom"}) {
        plot->setAxisPen(QLatin1String(axis), foreground);
        plot->setAxisTextColour(QLatin1String(axis), foreground);
    }
    plot->setBackgroundColour(background);
    plot->setViewBoxBorder(foreground, 2);
    legend->setTextColour(foreground);
    plot->requestReplot();
}

FastLineCurve* IVCurvePlotView::addPlot(const QString& label, const QColor& colour)
{
    FastLineCurve* curve = plot->addParametricCurve(QPen(colour, 2), label);
    curve->setScatterStyle(QCPScatterStyle(hexagon(), QPen(colour), QBrush(colour), MARKER_SIZE));
    legend->addItem(curve, label);
    m_data.insert(curve, {});
    plot->requestReplot();
    return curve;
}

void IVCurvePlotView::removePlot(QCPAbstractPlottable* item)
{
    if (FastLineCurve* companion = m_secondary.take(item)) {
        plot->removeCurve(companion);
    }
    m_data.remove(item);
    legend->removeEntry(item);
    plot->removeCurve(item);
    plot->requestReplot();
}

void IVCurvePlotView::setCurveData(QCPAbstractPlottable* item, const models::IVCurveMap& curveData)
{
    if (!m_data.contains(item)) {
        return;
    }
    m_data[item] = curveData;
    drawCurve(item);
    drawSecondary(item);
    plot->requestReplot();
}

void IVCurvePlotView::drawCurve(QCPAbstractPlottable* item)
{
    auto* curve = qobject_cast<QCPCurve*>(item);
    if (curve == nullptr) {
        return;
    }
    const models::IVCurveMap& curveData = m_data.value(item);
    QVector<double> x;
    QVector<double> y;
    plotted(curveData.voltage, curveData.current, m_logCurrent, x, y);
    curve->setData(x, y);
}

void IVCurvePlotView::drawSecondary(QCPAbstractPlottable* item)
{
    auto* curve = qobject_cast<QCPCurve*>(item);
    const models::IVCurveMap& curveData = m_data.value(item);
    if (curve == nullptr || !m_showSecondary || !curveData.hasSecondary()) {
        if (FastLineCurve* companion = m_secondary.take(item)) {
            plot->removeCurve(companion);
        }
        return;
    }
    FastLineCurve* companion = m_secondary.value(item);
    if (companion == nullptr) {
        // Kept out of the legend: it shares its curve's colour and entry.
        const QColor colour = curve->pen().color();
        companion = plot->addParametricCurve(QPen(colour, 2, Qt::DashLine), QString());
        companion->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
        m_secondary.insert(item, companion);
    }
    QVector<double> x;
    QVector<double> y;
    plotted(curveData.voltage, curveData.secondary_current, m_logCurrent, x, y);
    companion->setData(x, y);
}

QCPAbstractPlottable* IVCurvePlotView::secondaryCurve(QCPAbstractPlottable* item) const
{
    return m_secondary.value(item);
}

void IVCurvePlotView::setShowSecondary(bool enabled)
{
    if (secondary_current_action->isChecked() != enabled) {
        secondary_current_action->setChecked(enabled);  // comes back here through toggled
        return;
    }
    if (m_showSecondary == enabled) {
        return;
    }
    m_showSecondary = enabled;
    for (auto it = m_data.cbegin(); it != m_data.cend(); ++it) {
        drawSecondary(it.key());
    }
    plot->requestReplot();
}

void IVCurvePlotView::setLegendContents(const IVCurveList& curves)
{
    legend->clear();
    for (const IVCurveListEntry& entry : curves) {
        legend->addItem(entry.item, entry.label);
    }
    plot->requestReplot();
}

void IVCurvePlotView::setLogCurrent(bool enabled)
{
    if (log_current_action->isChecked() != enabled) {
        log_current_action->setChecked(enabled);  // comes back here through toggled
        return;
    }
    if (m_logCurrent == enabled) {
        return;
    }
    m_logCurrent = enabled;
    if (enabled) {
        plot->yAxis->setScaleType(QCPAxis::stLogarithmic);
        plot->yAxis2->setScaleType(QCPAxis::stLogarithmic);
        plot->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new IVCurveLogTicker(QStringLiteral("A"))));
        plot->yAxis2->setTicker(QSharedPointer<QCPAxisTicker>(new IVCurveLogTicker(QStringLiteral("A"))));
        m_logFollowsY = true;
    } else {
        plot->yAxis->setScaleType(QCPAxis::stLinear);
        plot->yAxis2->setScaleType(QCPAxis::stLinear);
        plot->yAxis->setTicker(m_linearTicker);
        plot->yAxis2->setTicker(m_linearTicker2);
        plot->enableAutoRange(plot->xFollowsData(), true);
    }
    for (auto it = m_data.cbegin(); it != m_data.cend(); ++it) {
        drawCurve(it.key());
        drawSecondary(it.key());
    }
    if (enabled) {
        fitLogRange();
        showLogTitle();
    } else {
        plot->yAxisLabel()->refresh();
    }
    plot->requestReplot();
}

void IVCurvePlotView::fitLogRange()
{
    double lowest = std::numeric_limits<double>::infinity();
    double highest = 0.0;
    for (int i = 0; i < plot->plottableCount(); ++i) {
        auto* curve = qobject_cast<QCPCurve*>(plot->plottable(i));
        if (curve == nullptr || !curve->realVisibility()) {
            continue;
        }
        for (const QCPCurveData& point : *curve->data()) {
            if (point.value > 0.0 && std::isfinite(point.value)) {
                lowest = std::min(lowest, point.value);
                highest = std::max(highest, point.value);
            }
        }
    }
    if (!(highest > 0.0)) {
        return;
    }
    // Padding in decades, as linear padding would on a linear axis.
    const double decades = std::log10(highest / lowest);
    const double room = std::pow(10.0, std::max(decades * 0.05, 0.1));
    m_fittingLog = true;
    plot->setYRange(lowest / room, highest * room);
    m_fittingLog = false;
}

void IVCurvePlotView::beforeReplot()
{
    if (!m_logCurrent) {
        return;
    }
    // "View All" makes the plot follow the data again, which in this view is our fitting.
    if (plot->yFollowsData()) {
        m_logFollowsY = true;
    }
    if (m_logFollowsY) {
        fitLogRange();
    }
}

void IVCurvePlotView::yRangeChanged()
{
    if (!m_logCurrent) {
        return;
    }
    showLogTitle();
    if (!m_fittingLog && !plot->yFollowsData()) {
        m_logFollowsY = false;
    }
}

void IVCurvePlotView::showLogTitle()
{
    // Each tick carries its own prefix; the plot's title keeper would show one for them all.
    const QString title = tr("|Current|");
    if (plot->yAxis->label() != title) {
        plot->yAxis->setLabel(title);
    }
}

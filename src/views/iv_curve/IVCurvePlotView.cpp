/*
 * Shows IV curves on a SingleYPlot, with a corner legend and context-menu toggles for log current,
 * dashed secondary current and legend layout. Each curve has a record in m_curves holding colour,
 * family slot, held channel, label and data. m_order fixes the legend order, and m_secondary maps
 * a curve to its dashed companion. setCurveData stores the data and redraws it through plotted(),
 * which drops non-positive points while the axis is logarithmic. The toggle setters pass through
 * their actions' toggled signals, so the menu and the code stay in step. On a log axis,
 * beforeReplot and yRangeChanged decide whether fitLogRange keeps fitting the data or a user zoom
 * is kept.
 */
#include "views/iv_curve/IVCurvePlotView.h"

#include "KelvraPlotWidgets/CustomisableLegend.h"
#include "KelvraPlotWidgets/FastLineCurve.h"
#include "KelvraPlotWidgets/PlotContextMenu.h"
#include "KelvraPlotWidgets/SingleYPlot.h"
#include "KelvraPlotWidgets/UnitAxisLabel.h"
#include "KelvraWidgets/FamilyPalette.h"
#include "KelvraWidgets/Themes.h"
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

// The legend keeps out of the data's way, a little inside the frame.
LegendOptions cornerLegend()
{
    LegendOptions options;
    options.offset = QPoint(6, 6);
    // Placed in whichever corner hides the fewest points.
    options.placement = LegendOptions::Placement::LeastCovered;
    // Wider labels are cut short; the tip and the curve list have them in full.
    options.maximumLabelWidth = 360;
    return options;
}

// Each side of a fitted axis leaves this share of the span free, so that the first and last
// points and their markers stand clear of the frame.
constexpr double rangePadding = 0.05;

QString themeShown()
{
    const QString installed = installedTheme(*qApp);
    if (!installed.isEmpty()) {
        return installed;
    }
    // If no theme is installed, the window colour decides: a lightness of 40 means "dark", and 200
    // means "light".
    return QApplication::palette().color(QPalette::Window).lightness() < 128 ? QStringLiteral("dark")
                                                                             : QStringLiteral("light");
}

QString currentName(int held_channel)
{
    // Channels 1 and 2 get their own name; any other value, such as 0, gets the general one.
    return held_channel == 1 || held_channel == 2 ? IVCurvePlotView::tr("SMU %1 current").arg(held_channel)
                                                  : IVCurvePlotView::tr("secondary current");
}

// QCustomPlot draws a custom marker path scaled by size / 6, so this hexagon has radius 3.
QPainterPath hexagon()
{
    QPainterPath path;
    for (int corner = 0; corner < 6; ++corner) {
        // The corners sit at 30°, 90°, 150° and so on, so two corners point along the y axis and
        // the left and right sides are flat.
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
    // Only pairs present in both lists are plotted, so a shorter current list trims the voltages.
    const qsizetype count = std::min(voltage.size(), current.size());
    x.reserve(count);
    y.reserve(count);
    for (qsizetype k = 0; k < count; ++k) {
        double amperes = current.at(k);
        if (log) {
            amperes = std::fabs(amperes);
            // !(amperes > 0.0) also catches NaN.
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
      legend_action(new QAction(tr("Show Legend"), this)),
      secondary_entries_action(new QAction(tr("Legend Entry for Each Dashed Curve"), this)),
      load_curves_action(new QAction(tr("Load Curves\u2026"), this)), m_theme(themeShown())
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plot);
    legend->attachTo(plot->axisRect());
    legend->setLabelTextSize(10);
    // Linear axes leave 5% of the span free on each side; fitLogRange applies the same share in
    // decades.
    plot->setRangePadding(rangePadding);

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
    legend_action->setCheckable(true);
    legend_action->setChecked(true);
    legend_action->setToolTip(tr("Show the legend in the corner of the plot where it hides the fewest points."));
    legend_action->setStatusTip(legend_action->toolTip());
    secondary_entries_action->setCheckable(true);
    secondary_entries_action->setToolTip(
        tr("Give every dashed secondary-current curve a legend entry of its own, instead of one for them all."));
    secondary_entries_action->setStatusTip(secondary_entries_action->toolTip());
    load_curves_action->setToolTip(tr("Add the curves of a file saved from this tab."));
    load_curves_action->setStatusTip(load_curves_action->toolTip());
    PlotContextMenu* menu = plot->contextMenu();
    menu->addSeparator();
    menu->addAction(log_current_action);
    menu->addAction(secondary_current_action);
    menu->addSeparator();
    menu->addAction(legend_action);
    menu->addAction(secondary_entries_action);
    menu->addSeparator();
    menu->addAction(load_curves_action);
    menu->setToolTipsVisible(true);
    // Not every keyboard has a menu key: both entries also have keys of their own while the
    // plot has the focus.
    log_current_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    load_curves_action->setShortcut(QKeySequence::Open);
    for (QAction* action : {log_current_action, load_curves_action}) {
        // Widget context means Ctrl+L and Open fire only while the plot has focus. Adding the
        // actions to the plot is what lets Qt find them there.
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
        plot->addAction(action);
    }
    // Connected to toggled, so both menu clicks and setChecked calls from the setters reach the
    // same slots.
    connect(log_current_action, &QAction::toggled, this, &IVCurvePlotView::setLogCurrent);
    connect(secondary_current_action, &QAction::toggled, this, &IVCurvePlotView::setShowSecondary);
    connect(legend_action, &QAction::toggled, this, &IVCurvePlotView::setLegendShown);
    connect(secondary_entries_action, &QAction::toggled, this, &IVCurvePlotView::setSecondaryEntryPerCurve);

    setPlotColours(m_theme);
    // The linear tickers are kept so that turning log current off can restore them after the log
    // tickers have replaced them.
    m_linearTicker = plot->yAxis->ticker();
    m_linearTicker2 = plot->yAxis2->ticker();
    // Both run after the plot's own handlers, which were connected when it was built.
    connect(plot, &QCustomPlot::beforeReplot, this, &IVCurvePlotView::beforeReplot);
    // qOverload selects the one-argument rangeChanged signal.
    connect(plot->yAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, &IVCurvePlotView::yRangeChanged);
}

void IVCurvePlotView::setPlotColours(const QString& theme)
{
    const QPalette palette = QApplication::palette();
    // Any name other than "dark" is treated, and stored, as "light".
    const bool dark = theme == QLatin1String("dark");
    m_theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    const QColor foreground = palette.color(dark ? QPalette::BrightText : QPalette::Shadow);
    const QColor background = palette.color(dark ? QPalette::Dark : QPalette::Light);
    for (const char* axis : {"left", "right", "top", "bottom"}) {
        plot->setAxisPen(QLatin1String(axis), foreground);
        plot->setAxisTextColour(QLatin1String(axis), foreground);
    }
    plot->setBackgroundColour(background);
    plot->setViewBoxBorder(foreground, 2);
    legend->setTextColour(foreground);
    // The box hides what runs behind it, so that no curve crosses a label; its faint frame
    // tells it from the data without competing with the axes.
    legend->setBrush(background);
    QColor frame = foreground;
    frame.setAlphaF(0.35F);
    legend->setBorderPen(QPen(frame, 1));
    // Repaints every existing curve, so family colours are picked again for the new theme.
    for (QCPAbstractPlottable* item : std::as_const(m_order)) {
        paintCurve(item);
    }
    plot->requestReplot();
}

FastLineCurve* IVCurvePlotView::makeCurve(const QString& label, const Curve& curve)
{
    // The pen starts in the given colour; family curves get their palette colour from paintCurve
    // just after.
    FastLineCurve* item = plot->addParametricCurve(QPen(curve.colour, 2), label);
    m_curves.insert(item, curve);
    // The label is kept on the record, so rebuildLegend can name the curve again later.
    m_curves[item].label = label;
    m_order << item;
    paintCurve(item);
    // The entries of dashed curves come last; without them the new entry simply follows.
    if (m_secondary.isEmpty()) {
        legend->addItem(item, label);
    } else {
        rebuildLegend();
    }
    plot->requestReplot();
    return item;
}

FastLineCurve* IVCurvePlotView::addPlot(const QString& label, const QColor& colour, int held_channel)
{
    Curve curve;
    curve.colour = colour;
    curve.held_channel = held_channel;
    return makeCurve(label, curve);
}

FastLineCurve* IVCurvePlotView::addFamilyPlot(const QString& label, int index, int count, int held_channel)
{
    Curve curve;
    // A negative index becomes 0, and the size grows to hold the index: index 4 with count 3 gives
    // a size of 5.
    curve.family_index = std::max(0, index);
    curve.family_size = std::max(count, curve.family_index + 1);
    curve.held_channel = held_channel;
    return makeCurve(label, curve);
}

QColor IVCurvePlotView::curveColour(QCPAbstractPlottable* item) const
{
    // An item this view does not know gives an invalid QColor.
    return m_curves.contains(item) ? m_curves.value(item).colour : QColor();
}

void IVCurvePlotView::paintCurve(QCPAbstractPlottable* item)
{
    auto* curve = qobject_cast<QCPCurve*>(item);
    if (curve == nullptr || !m_curves.contains(item)) {
        return;
    }
    Curve& record = m_curves[item];
    if (record.family_index >= 0) {
        // The palette colour is written back to the record, so curveColour and the dashed
        // companion use what is painted.
        record.colour = FamilyPalette::colour(record.family_index, record.family_size, m_theme);
    }
    curve->setPen(QPen(record.colour, 2));
    // Markers are filled hexagons in the curve's colour.
    curve->setScatterStyle(QCPScatterStyle(hexagon(), QPen(record.colour), QBrush(record.colour), MARKER_SIZE));
    if (FastLineCurve* companion = m_secondary.value(item)) {
        companion->setPen(QPen(record.colour, 2, Qt::DashLine));
    }
}

void IVCurvePlotView::removePlot(QCPAbstractPlottable* item)
{
    // The record and order entry go first, so the rebuildLegend below no longer lists the removed
    // curve.
    m_curves.remove(item);
    m_order.removeAll(item);
    legend->removeEntry(item);
    if (FastLineCurve* companion = m_secondary.take(item)) {
        plot->removeCurve(companion);
        // Its channel's entry may have been its own.
        rebuildLegend();
    }
    plot->removeCurve(item);
    plot->requestReplot();
}

void IVCurvePlotView::setCurveData(QCPAbstractPlottable* item, const models::IVCurveMap& curveData)
{
    // Data for an item this view did not make is ignored.
    if (!m_curves.contains(item)) {
        return;
    }
    // The data is kept, so switching log current or secondary current can redraw from it.
    m_curves[item].data = curveData;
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
    const models::IVCurveMap& curveData = m_curves[item].data;
    QVector<double> x;
    QVector<double> y;
    plotted(curveData.voltage, curveData.current, m_logCurrent, x, y);
    curve->setData(x, y);
}

void IVCurvePlotView::drawSecondary(QCPAbstractPlottable* item)
{
    auto* curve = qobject_cast<QCPCurve*>(item);
    const Curve record = m_curves.value(item);
    // The companion goes when the item is not a curve, secondary current is hidden, or the data
    // has none. The legend is rebuilt only if a companion was actually removed.
    if (curve == nullptr || !m_showSecondary || !record.data.hasSecondary()) {
        if (FastLineCurve* companion = m_secondary.take(item)) {
            plot->removeCurve(companion);
            rebuildLegend();
        }
        return;
    }
    FastLineCurve* companion = m_secondary.value(item);
    // The companion is made on first need, without markers and without a legend label;
    // rebuildLegend gives it its entry.
    if (companion == nullptr) {
        // Dashed in its curve's colour; the legend names what the dashes are.
        companion = plot->addParametricCurve(QPen(record.colour, 2, Qt::DashLine), QString());
        companion->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
        m_secondary.insert(item, companion);
        rebuildLegend();
    }
    QVector<double> x;
    QVector<double> y;
    // The secondary current is plotted against the same voltages and filtered the same way.
    plotted(record.data.voltage, record.data.secondary_current, m_logCurrent, x, y);
    companion->setData(x, y);
}

void IVCurvePlotView::rebuildLegend()
{
    // Rebuilt from nothing: solid entries in m_order first, then dashed entries, either one per
    // companion or one key per held channel.
    legend->clear();
    for (QCPAbstractPlottable* item : std::as_const(m_order)) {
        legend->addItem(item, m_curves.value(item).label);
    }
    if (m_secondaryPerCurve) {
        for (QCPAbstractPlottable* item : std::as_const(m_order)) {
            if (FastLineCurve* companion = m_secondary.value(item)) {
                const Curve& record = m_curves[item];
                // For example, "Run 3: SMU 2 current".
                legend->addItem(companion, record.label + QStringLiteral(": ") + currentName(record.held_channel));
            }
        }
    } else {
        // One entry for each channel whose current the dashes show, in the curves' order.
        QList<int> channels;
        for (QCPAbstractPlottable* item : std::as_const(m_order)) {
            const int channel = m_curves.value(item).held_channel;
            // Three dashed curves holding channel 1 and one holding channel 2 give two keys, one
            // for each channel.
            if (m_secondary.contains(item) && !channels.contains(channel)) {
                channels << channel;
                legend->addKey(tr("dashed: %1").arg(currentName(channel)), Qt::DashLine);
            }
        }
    }
    plot->requestReplot();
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
    // Nothing is redrawn unless the setting really changes.
    if (m_showSecondary == enabled) {
        return;
    }
    m_showSecondary = enabled;
    for (QCPAbstractPlottable* item : std::as_const(m_order)) {
        drawSecondary(item);
    }
    plot->requestReplot();
}

bool IVCurvePlotView::legendShown() const
{
    return legend->visible();
}

void IVCurvePlotView::setLegendShown(bool shown)
{
    if (legend_action->isChecked() != shown) {
        legend_action->setChecked(shown);  // comes back here through toggled
        return;
    }
    legend->setVisible(shown);
    plot->requestReplot();
}

void IVCurvePlotView::setSecondaryEntryPerCurve(bool each)
{
    if (secondary_entries_action->isChecked() != each) {
        secondary_entries_action->setChecked(each);  // comes back here through toggled
        return;
    }
    if (m_secondaryPerCurve == each) {
        return;
    }
    m_secondaryPerCurve = each;
    rebuildLegend();
}

void IVCurvePlotView::setLegendContents(const IVCurveList& curves)
{
    QList<QCPAbstractPlottable*> order;
    for (const IVCurveListEntry& entry : curves) {
        // Only items this view knows are kept, each once, and they take the list's labels.
        if (m_curves.contains(entry.item) && !order.contains(entry.item)) {
            order << entry.item;
            m_curves[entry.item].label = entry.label;
        }
    }
    // Curves the list does not name keep their place after it.
    for (QCPAbstractPlottable* item : std::as_const(m_order)) {
        if (!order.contains(item)) {
            order << item;
        }
    }
    m_order = order;
    rebuildLegend();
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
        // Both y axes switch, so the right axis keeps matching the left.
        plot->yAxis->setScaleType(QCPAxis::stLogarithmic);
        plot->yAxis2->setScaleType(QCPAxis::stLogarithmic);
        // Each log ticker gets its own axis, so it can measure the room its labels have.
        plot->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new IVCurveLogTicker(QStringLiteral("A"), plot->yAxis)));
        plot->yAxis2->setTicker(QSharedPointer<QCPAxisTicker>(new IVCurveLogTicker(QStringLiteral("A"), plot->yAxis2)));
        // Following starts at once, so the next replot fits the range to the positive data.
        m_logFollowsY = true;
    } else {
        plot->yAxis->setScaleType(QCPAxis::stLinear);
        plot->yAxis2->setScaleType(QCPAxis::stLinear);
        plot->yAxis->setTicker(m_linearTicker);
        plot->yAxis2->setTicker(m_linearTicker2);
        // The y axis follows the data again, and x keeps whatever following it had.
        plot->enableAutoRange(plot->xFollowsData(), true);
    }
    // Every curve is redrawn, because plotted() drops zero and negative currents only on the log
    // axis.
    for (QCPAbstractPlottable* item : std::as_const(m_order)) {
        drawCurve(item);
        drawSecondary(item);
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
    // Scans every visible plottable, dashed companions included, for positive finite values.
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
    // With no positive point, the range is left as it is.
    if (!(highest > 0.0)) {
        return;
    }
    // Padding in decades, as linear padding would on a linear axis.
    const double decades = std::log10(highest / lowest);
    // Data from 1e-9 to 1e-3 spans 6 decades; 6 × 0.05 = 0.3 decades, so the room is about 2 and
    // the range is about 5e-10 to 2e-3. A single value gets at least 0.1 decade, so its span is
    // never zero.
    const double room = std::pow(10.0, std::max(decades * plot->rangePadding(), 0.1));
    // The flag marks this range change as the fitter's own, so yRangeChanged does not mistake it
    // for a zoom.
    m_fittingLog = true;
    plot->setYRange(lowest / room, highest * room);
    m_fittingLog = false;
}

void IVCurvePlotView::beforeReplot()
{
    // A linear axis is left to the plot's own following of the data.
    if (!m_logCurrent) {
        return;
    }
    // "View All" makes the plot follow the data again, which in this view is our fitting.
    if (plot->yFollowsData()) {
        m_logFollowsY = true;
    }
    // While following, each replot fits the range again, so new points stretch it.
    if (m_logFollowsY) {
        fitLogRange();
    }
}

void IVCurvePlotView::yRangeChanged()
{
    if (!m_logCurrent) {
        return;
    }
    // The title is applied again after every left-axis range change while the axis is logarithmic.
    showLogTitle();
    // A change not made by fitLogRange, while the plot is not following, is a user zoom or pan.
    // Fitting stops until "View All".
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

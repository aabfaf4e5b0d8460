/*
 * A QCustomPlot with one y axis, framed by value-less top and right axes. The constructor sets
 * fonts and colours, a frame item, the auto range, the context menu and throttled pointer reports.
 * Most setters change a setting and call requestReplot, which merges redraws: one single-shot
 * timer fires no sooner than REPLOT_INTERVAL_MS after the last finished replot. replotNow holds
 * off while the widget is hidden, and showEvent asks again. Mouse moves go through
 * PointerRateLimiter to reportPointer, which emits coord_signal in axis units; tool tips come from
 * CustomisableLegend insets.
 */
#include "KelvraPlotWidgets/SingleYPlot.h"

#include "KelvraPlotWidgets/AutoRange.h"
#include "KelvraPlotWidgets/CustomisableLegend.h"
#include "KelvraPlotWidgets/FastLineCurve.h"
#include "KelvraPlotWidgets/FastLineGraph.h"
#include "KelvraPlotWidgets/PlotContextMenu.h"
#include "KelvraPlotWidgets/PointerRateLimiter.h"
#include "KelvraPlotWidgets/UnitAxisLabel.h"
#include "util/Failures.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcSingleYPlot, "KelvraPlotWidgets.SingleYPlot")

SingleYPlot::SingleYPlot(const QString& xLabel, const QString& xUnit, const QString& yLabel, const QString& yUnit,
                         const QString& fontFamily, int labelFontSize, int tickFontSize, bool enableMenu,
                         QWidget* parent)
    : QCustomPlot(parent), m_fontFamily(fontFamily)
{
    // Curves reach the legend only when added to it explicitly.
    setAutoAddPlottableToLegend(false);
    // Created before setMenuEnabled and setMouseMode, which both use m_menu.
    m_menu = new PlotContextMenu(this);
    setMenuEnabled(enableMenu);

    m_xLabel = new UnitAxisLabel(xAxis, xLabel, xUnit, this);
    m_yLabel = new UnitAxisLabel(yAxis, yLabel, yUnit, this);
    setUpAxes(labelFontSize, tickFontSize);

    // Spanning axis-rect ratios (0,0) to (1,1), the frame follows the plot area on resize;
    // unclipped, so a wide pen is not cut at the edge, and invisible until setViewBoxBorder gives
    // it a pen.
    m_border = new QCPItemRect(this);
    m_border->setLayer(QStringLiteral("axes"));
    m_border->setClipToAxisRect(false);
    m_border->setSelectable(false);
    m_border->topLeft->setType(QCPItemPosition::ptAxisRectRatio);
    m_border->topLeft->setCoords(0, 0);
    m_border->bottomRight->setType(QCPItemPosition::ptAxisRectRatio);
    m_border->bottomRight->setCoords(1, 1);
    m_border->setPen(Qt::NoPen);
    m_border->setBrush(Qt::NoBrush);

    setBackgroundColour(palette().color(QPalette::Base));
    m_autoRange = new AutoRange(this, xAxis, yAxis);
    setMouseMode(MouseMode::Pan);

    // Tracking delivers moves without a pressed button, so coordinates are reported while merely
    // hovering.
    setMouseTracking(true);
    m_pointer = new PointerRateLimiter(POINTER_REPORTS_PER_SECOND, this);
    connect(m_pointer, &PointerRateLimiter::released, this, &SingleYPlot::reportPointer);

    m_replotTimer.setSingleShot(true);
    m_replotTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_replotTimer, &QTimer::timeout, this, &SingleYPlot::replotNow);
    // Each finished replot restarts the clock that requestReplot measures against.
    connect(this, &QCustomPlot::afterReplot, this, [this] { m_sinceReplot.start(); });
}

SingleYPlot::~SingleYPlot() = default;

// Example: "'DejaVu Sans', Arial" gives families DejaVu Sans and Arial; a point size of 0 or less
// keeps the default size, and an empty list keeps the default family.
QFont SingleYPlot::fontFromFamilies(const QString& families, int pointSize)
{
    QStringList names;
    for (QString name : families.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        name = name.trimmed();
        // Quotes are stripped only when both ends carry the same quote character.
        if (name.size() >= 2 && (name.front() == QLatin1Char('"') || name.front() == QLatin1Char('\'')) &&
            name.back() == name.front()) {
            name = name.mid(1, name.size() - 2);
        }
        if (!name.isEmpty()) {
            names << name;
        }
    }
    QFont font;
    if (!names.isEmpty()) {
        font.setFamilies(names);
    }
    if (pointSize > 0) {
        font.setPointSize(pointSize);
    }
    return font;
}

void SingleYPlot::setUpAxes(int labelFontSize, int tickFontSize)
{
    // Top and right axes without values close the box around the plot area.
    axisRect()->setupFullAxesBox(true);

    const QFont labelFont = fontFromFamilies(m_fontFamily, labelFontSize);
    const QFont tickFont = fontFromFamilies(m_fontFamily, tickFontSize);
    const QColor foreground = palette().color(QPalette::WindowText);
    // These four are the only names axisByName accepts; any other throws.
    for (const char* name : {"left", "right", "top", "bottom"}) {
        const QString axisName = QLatin1String(name);
        QCPAxis* axis = axisByName(axisName);
        axis->setLabelFont(labelFont);
        axis->setSelectedLabelFont(labelFont);
        axis->setTickLabelFont(tickFont);
        axis->setSelectedTickLabelFont(tickFont);
        axis->grid()->setSubGridVisible(false);
        axis->grid()->setZeroLinePen(Qt::NoPen);
        // setAxisPen also sets this axis's grid pen from its colour and the current m_gridAlpha.
        setAxisPen(axisName, foreground);
        setAxisTextColour(axisName, foreground);
    }
    xAxis->setTickLabelPadding(5);
    yAxis->setTickLabelPadding(5);
    // The grid lines belong to the bottom and left axes; the others only frame the plot.
    xAxis2->grid()->setVisible(false);
    yAxis2->grid()->setVisible(false);
    showGrid(true, true);
}

FastLineGraph* SingleYPlot::addCurve(const QPen& pen, const QString& name)
{
    // The plottable registers with the plot on construction; it is not replotted here and, as
    // auto-adding is off, not in the legend.
    auto* graph = new FastLineGraph(xAxis, yAxis);
    graph->setPen(pen);
    graph->setName(name);
    return graph;
}

FastLineCurve* SingleYPlot::addParametricCurve(const QPen& pen, const QString& name)
{
    auto* curve = new FastLineCurve(xAxis, yAxis);
    curve->setPen(pen);
    curve->setName(name);
    return curve;
}

bool SingleYPlot::removeCurve(QCPAbstractPlottable* curve)
{
    // Null or another plot's curve gives false; removePlottable deletes the curve, so the pointer
    // is invalid after true.
    if (!curve || !hasPlottable(curve)) {
        return false;
    }
    removePlottable(curve);
    requestReplot();
    return true;
}

void SingleYPlot::setCurveVisible(QCPAbstractPlottable* curve, bool visible)
{
    // Nothing is replotted when the visibility does not change.
    if (!curve || !hasPlottable(curve) || curve->visible() == visible) {
        return;
    }
    curve->setVisible(visible);
    requestReplot();
}

void SingleYPlot::setXRange(double lower, double upper)
{
    m_autoRange->setRange(xAxis, lower, upper);
    requestReplot();
}

void SingleYPlot::setYRange(double lower, double upper)
{
    m_autoRange->setRange(yAxis, lower, upper);
    requestReplot();
}

void SingleYPlot::enableAutoRange(bool x, bool y)
{
    // Only switches following on: a false keeps that axis as it is, so enableAutoRange(true,
    // false) while y follows leaves both following.
    m_autoRange->setFollows(x || m_autoRange->followsX(), y || m_autoRange->followsY());
    requestReplot();
}

bool SingleYPlot::xFollowsData() const
{
    return m_autoRange->followsX();
}

bool SingleYPlot::yFollowsData() const
{
    return m_autoRange->followsY();
}

void SingleYPlot::viewAll()
{
    m_autoRange->setFollows(true, true);
    // Replots straight away instead of through the throttling timer.
    replot(rpQueuedRefresh);
}

double SingleYPlot::rangePadding() const
{
    return m_autoRange->padding();
}

void SingleYPlot::setRangePadding(double share)
{
    m_autoRange->setPadding(share);
    requestReplot();
}

void SingleYPlot::setGridAlpha(double alpha)
{
    // Applied to the bottom and left grids only, as the top and right grids are hidden.
    m_gridAlpha = std::clamp(alpha, 0.0, 1.0);
    applyGridPen(xAxis);
    applyGridPen(yAxis);
    requestReplot();
}

void SingleYPlot::showGrid(bool x, bool y)
{
    xAxis->grid()->setVisible(x);
    yAxis->grid()->setVisible(y);
    requestReplot();
}

bool SingleYPlot::xGridShown() const
{
    return xAxis->grid()->visible();
}

bool SingleYPlot::yGridShown() const
{
    return yAxis->grid()->visible();
}

QCPAxis* SingleYPlot::axisByName(const QString& name) const
{
    if (name == QLatin1String("left")) {
        return yAxis;
    }
    if (name == QLatin1String("right")) {
        return yAxis2;
    }
    if (name == QLatin1String("top")) {
        return xAxis2;
    }
    if (name == QLatin1String("bottom")) {
        return xAxis;
    }
    throw util::BadArgument(QStringLiteral("Invalid axis: ") + name);
}

void SingleYPlot::setAxisPen(const QString& axis, const QColor& colour)
{
    QCPAxis* target = axisByName(axis);
    const QPen pen(colour, 0, Qt::SolidLine, Qt::SquareCap);
    target->setBasePen(pen);
    target->setTickPen(pen);
    target->setSubTickPen(pen);
    applyGridPen(target);
    requestReplot();
}

void SingleYPlot::setAxisTextColour(const QString& axis, const QColor& colour)
{
    QCPAxis* target = axisByName(axis);
    target->setLabelColor(colour);
    target->setTickLabelColor(colour);
    requestReplot();
}

// The grid's alpha is the base pen's alpha times m_gridAlpha: an opaque axis colour with 0.3 gives
// a grid at 30% opacity.
void SingleYPlot::applyGridPen(QCPAxis* axis)
{
    QColor colour = axis->basePen().color();
    colour.setAlphaF(static_cast<float>(colour.alphaF() * m_gridAlpha));
    axis->grid()->setPen(QPen(colour, 0, Qt::SolidLine));
}

void SingleYPlot::setBackgroundColour(const QColor& colour)
{
    m_background = colour;
    setBackground(QBrush(colour));
    requestReplot();
}

void SingleYPlot::setViewBoxBorder(const QColor& colour, double width)
{
    m_border->setPen(QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    requestReplot();
}

QPen SingleYPlot::viewBoxBorder() const
{
    return m_border->pen();
}

void SingleYPlot::setMenuEnabled(bool enabled)
{
    m_menuEnabled = enabled;
    // Hiding also closes a menu that is open.
    if (!enabled) {
        m_menu->hide();
    }
}

void SingleYPlot::setMouseMode(MouseMode mode)
{
    m_mouseMode = mode;
    // Drag and wheel zoom stay on in both modes; Zoom only adds a rectangle that zooms to the area
    // dragged.
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    setSelectionRectMode(mode == MouseMode::Zoom ? QCP::srmZoom : QCP::srmNone);
    m_menu->showMouseMode(mode);
}

void SingleYPlot::requestReplot()
{
    // A running timer already covers this request; settings changed meanwhile are drawn when it
    // fires.
    if (m_replotTimer.isActive()) {
        return;
    }
    qint64 wait = 0;
    if (m_sinceReplot.isValid()) {
        // Example: if the interval were 40 ms and the last replot ended 10 ms ago, the wait is 30
        // ms; before any replot it is 0.
        wait = std::max<qint64>(0, REPLOT_INTERVAL_MS - m_sinceReplot.elapsed());
    }
    m_replotTimer.start(static_cast<int>(wait));
}

void SingleYPlot::replotNow()
{
    // A hidden plot (another tab) draws once it is shown, from the data it has then.
    if (!isVisible()) {
        // Logged once per hidden stretch, not on every request.
        if (!m_replotWhenShown) {
            qCDebug(lcSingleYPlot) << "hidden; redrawing when shown";
        }
        m_replotWhenShown = true;
        return;
    }
    m_replotWhenShown = false;
    replot(rpQueuedRefresh);
}

void SingleYPlot::showEvent(QShowEvent* event)
{
    QCustomPlot::showEvent(event);
    if (m_replotWhenShown) {
        // Through requestReplot, so the rate limit still holds after showing.
        m_replotWhenShown = false;
        requestReplot();
    }
}

bool SingleYPlot::event(QEvent* event)
{
    // Only tool-tip events are handled here.
    if (event->type() != QEvent::ToolTip) {
        return QCustomPlot::event(event);
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    QCPLayoutInset* insets = axisRect()->insetLayout();
    for (int i = 0; i < insets->elementCount(); ++i) {
        // The first legend in the inset layout with a tip at the position wins.
        if (const auto* floating = qobject_cast<const CustomisableLegend*>(insets->elementAt(i))) {
            const QString tip = floating->toolTipAt(help->pos());
            if (!tip.isEmpty()) {
                // As a paragraph, so that a long label wraps instead of running off the screen.
                QToolTip::showText(help->globalPos(),
                                   QStringLiteral("<p>") + tip.toHtmlEscaped() + QStringLiteral("</p>"), this);
                return true;
            }
        }
    }
    QToolTip::hideText();
    // No tip here: any shown tip is hidden and returning true ends the event's handling.
    event->ignore();
    return true;
}

void SingleYPlot::mouseMoveEvent(QMouseEvent* event)
{
    QCustomPlot::mouseMoveEvent(event);
    // The base class handles drags first; the position is only offered, and reported when the
    // limiter releases it.
    m_pointer->offer(event->position());
}

void SingleYPlot::reportPointer(const QPointF& position)
{
    // floor gives the pixel a fractional position lies in: (-0.5, 3.7) becomes (-1, 3), outside
    // the widget, and is dropped.
    const QPoint pixel(static_cast<int>(std::floor(position.x())), static_cast<int>(std::floor(position.y())));
    if (!rect().contains(pixel)) {
        return;
    }
    // Converted through the bottom and left axes only.
    emit coord_signal({xAxis->pixelToCoord(pixel.x()), yAxis->pixelToCoord(pixel.y())});
}

void SingleYPlot::contextMenuEvent(QContextMenuEvent* event)
{
    // Taken either way, so that no parent widget offers a menu of its own over the plot.
    event->accept();
    if (!m_menuEnabled) {
        return;
    }
    // popup does not block; the menu shows at the event's global position.
    m_menu->popup(event->globalPos());
}

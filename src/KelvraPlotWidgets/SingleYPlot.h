#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPen>
#include <QTimer>
#include <qcustomplot.h>

class AutoRange;
class FastLineCurve;
class FastLineGraph;
class PlotContextMenu;
class PointerRateLimiter;
class UnitAxisLabel;

// The application's plot: one y axis on the left, x at the bottom, titles with units and
// SI-prefixed ticks, the plot area boxed in by axes on all four sides, a faint grid, and the
// data coordinates under the pointer reported at most 60 times a second.
//
// Axes follow the visible curves until their range is set (setXRange, or panning and
// zooming with the mouse); "View All" in the context menu, or viewAll(), fits them again.
// Owners that receive data faster than the screen refreshes add it to their curves at once
// and call requestReplot(), which redraws at most once per display frame. GUI thread only.
class SingleYPlot : public QCustomPlot {
    Q_OBJECT

public:
    enum class MouseMode { Pan, Zoom };

    static constexpr double DEFAULT_GRID_ALPHA = 0.2;
    static constexpr int POINTER_REPORTS_PER_SECOND = 60;
    static constexpr int REPLOT_INTERVAL_MS = 16;

    explicit SingleYPlot(const QString& xLabel = {}, const QString& xUnit = {}, const QString& yLabel = {},
                         const QString& yUnit = {}, const QString& fontFamily = QStringLiteral("Open Sans, Arial"),
                         int labelFontSize = 14, int tickFontSize = 12, bool enableMenu = false,
                         QWidget* parent = nullptr);
    ~SingleYPlot() override;

    // A font of the first available family in a comma-separated list ("Open Sans, Arial").
    static QFont fontFromFamilies(const QString& families, int pointSize);
    const QString& fontFamily() const { return m_fontFamily; }

    // Curves. A graph keeps its points in key order and suits data against sample number or
    // time; a parametric curve draws its points in the order given (a sweep that returns).
    // Both draw wide pens fast. The plot owns them.
    FastLineGraph* addCurve(const QPen& pen = QPen(), const QString& name = {});
    FastLineCurve* addParametricCurve(const QPen& pen = QPen(), const QString& name = {});
    // Takes the curve off the plot and deletes it; false if it is not on this plot.
    bool removeCurve(QCPAbstractPlottable* curve);
    // A hidden curve keeps its data and takes no part in fitting the axes.
    void setCurveVisible(QCPAbstractPlottable* curve, bool visible);

    // Ranges
    void setXRange(double lower, double upper);
    void setYRange(double lower, double upper);
    void enableAutoRange(bool x = true, bool y = true);
    bool xFollowsData() const;
    bool yFollowsData() const;
    // Fits both axes to the visible curves again and keeps them fitted.
    void viewAll();
    // The share of a fitted range left free on each side (2 % unless set), so that the first
    // and last points stand clear of the frame.
    double rangePadding() const;
    void setRangePadding(double share);

    // Grid
    double gridAlpha() const { return m_gridAlpha; }
    void setGridAlpha(double alpha);
    void showGrid(bool x, bool y);
    bool xGridShown() const;
    bool yGridShown() const;

    // Colours. Axes are named "left", "right", "top" and "bottom"; any other name fails
    // with util::BadArgument. The grid takes its axis's pen colour at the grid opacity.
    QCPAxis* axisByName(const QString& name) const;
    void setAxisPen(const QString& axis, const QColor& colour);
    void setAxisTextColour(const QString& axis, const QColor& colour);
    void setBackgroundColour(const QColor& colour);
    QColor backgroundColour() const { return m_background; }
    // A frame drawn around the plot area (none until set).
    void setViewBoxBorder(const QColor& colour, double width = 2.0);
    QPen viewBoxBorder() const;

    // Context menu and mouse
    bool menuEnabled() const { return m_menuEnabled; }
    void setMenuEnabled(bool enabled);
    PlotContextMenu* contextMenu() const { return m_menu; }
    MouseMode mouseMode() const { return m_mouseMode; }
    void setMouseMode(MouseMode mode);

    UnitAxisLabel* xAxisLabel() const { return m_xLabel; }
    UnitAxisLabel* yAxisLabel() const { return m_yLabel; }

    // Redraws within one display frame; requests until then are merged into that redraw.
    void requestReplot();
    bool replotPending() const { return m_replotTimer.isActive() || m_replotWhenShown; }

signals:
    // The data coordinates [x, y] under the pointer.
    void coord_signal(const QList<double>& position);

protected:
    // Tips: a legend's label that is cut short, in full.
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setUpAxes(int labelFontSize, int tickFontSize);
    void reportPointer(const QPointF& position);
    void applyGridPen(QCPAxis* axis);
    void replotNow();

    QString m_fontFamily;
    double m_gridAlpha = DEFAULT_GRID_ALPHA;
    QColor m_background;
    bool m_menuEnabled = false;
    MouseMode m_mouseMode = MouseMode::Pan;
    UnitAxisLabel* m_xLabel = nullptr;
    UnitAxisLabel* m_yLabel = nullptr;
    AutoRange* m_autoRange = nullptr;
    PointerRateLimiter* m_pointer = nullptr;
    PlotContextMenu* m_menu = nullptr;
    QCPItemRect* m_border = nullptr;
    QTimer m_replotTimer;
    QElapsedTimer m_sinceReplot;
    bool m_replotWhenShown = false;
};

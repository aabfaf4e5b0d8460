#pragma once

#include "models/data_models/IVCurveMap.h"
#include "views/iv_curve/IVCurveListEntry.h"

#include <QGroupBox>
#include <QHash>
#include <QSharedPointer>

class CustomisableLegend;
class FastLineCurve;
class QAction;
class QCPAbstractPlottable;
class QCPAxisTicker;
class SingleYPlot;

// The plot of the IV curves, with their legend floating over it. The context menu adds
// "Log |I|" (absolute currents on a logarithmic axis; zero currents are left out of that
// view only), "Secondary Current" (each curve that recorded the other channel's current
// shows it too, dashed, in the curve's colour) and "Load Curves…" to the plot's own entries.
//
// The view keeps each curve's measured points and draws them as the chosen axis needs, so
// the owner hands it data with setCurveData, never to the curve item directly.
class IVCurvePlotView : public QGroupBox {
    Q_OBJECT

public:
    explicit IVCurvePlotView(QWidget* parent = nullptr);

    // "dark": the palette's BrightText on Dark; otherwise Shadow on Light.
    void setPlotColours(const QString& theme);

    // A new curve on the plot and in the legend: a 2 px line with hexagon markers, outline
    // and fill in its colour.
    FastLineCurve* addPlot(const QString& label, const QColor& colour);
    // Takes the curve off the plot and out of the legend.
    void removePlot(QCPAbstractPlottable* item);
    // Replaces the curve's points.
    void setCurveData(QCPAbstractPlottable* item, const models::IVCurveMap& data);
    // Empties the legend and adds every curve, in the given order, under its label.
    void setLegendContents(const IVCurveList& curves);

    bool logCurrent() const { return m_logCurrent; }
    void setLogCurrent(bool enabled);
    bool showSecondary() const { return m_showSecondary; }
    void setShowSecondary(bool enabled);
    // The dashed secondary-current curve drawn for `item`, if it has one now.
    QCPAbstractPlottable* secondaryCurve(QCPAbstractPlottable* item) const;

    SingleYPlot* const plot;
    CustomisableLegend* const legend;
    QAction* const log_current_action;
    QAction* const secondary_current_action;
    QAction* const load_curves_action;

private:
    void drawCurve(QCPAbstractPlottable* item);
    // Adds, redraws or removes the dashed companion of `item` as its data and the toggle say.
    void drawSecondary(QCPAbstractPlottable* item);
    void fitLogRange();
    void beforeReplot();
    void yRangeChanged();
    void showLogTitle();

    QHash<QCPAbstractPlottable*, models::IVCurveMap> m_data;
    QHash<QCPAbstractPlottable*, FastLineCurve*> m_secondary;
    bool m_logCurrent = false;
    bool m_showSecondary = false;
    // In the log view the plot's own fitting, which pads linearly, would cut off the lowest
    // decades; the view fits the current axis itself until the user pans or zooms it.
    bool m_logFollowsY = true;
    bool m_fittingLog = false;
    QSharedPointer<QCPAxisTicker> m_linearTicker;
    QSharedPointer<QCPAxisTicker> m_linearTicker2;
};

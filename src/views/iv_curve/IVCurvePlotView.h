#pragma once

#include "models/data_models/IVCurveMap.h"
#include "views/iv_curve/IVCurveListEntry.h"

#include <QGroupBox>
#include <QHash>
#include <QList>
#include <QSharedPointer>

class CustomisableLegend;
class FastLineCurve;
class QAction;
class QCPAbstractPlottable;
class QCPAxisTicker;
class SingleYPlot;

// The plot of the IV curves, with their legend floating over it on a box of the plot's
// background, in the corner (or further along the left or right edge) where it hides the
// fewest points. The context menu adds "Log
// |I|" (absolute currents on a logarithmic axis; zero currents are left out of that view
// only), "Secondary Current" (each curve that recorded the other channel's current shows it
// too, dashed, in the curve's colour), "Show Legend", "Legend Entry for Each Dashed Curve"
// (instead of one "dashed: SMU 1 current" for them all) and "Load Curves…" to the plot's
// own entries.
//
// A single sweep's curve keeps the colour it is given. A family's curves take theirs from
// the family palette of the theme shown (FamilyPalette) and change them with the theme.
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
    // and fill in its colour. `held_channel` (1 or 2; 0 when not known) is the channel whose
    // current a dashed companion would show.
    FastLineCurve* addPlot(const QString& label, const QColor& colour, int held_channel = 0);
    // Curve `index` (from 0) of a family of `count` curves, coloured from the family palette.
    FastLineCurve* addFamilyPlot(const QString& label, int index, int count, int held_channel = 0);
    // The colour a curve is drawn in now; invalid for an item not on this plot.
    QColor curveColour(QCPAbstractPlottable* item) const;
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
    bool legendShown() const;
    void setLegendShown(bool shown);
    // One legend entry for every dashed curve of a channel (false), or one per curve (true).
    bool secondaryEntryPerCurve() const { return m_secondaryPerCurve; }
    void setSecondaryEntryPerCurve(bool each);

    SingleYPlot* const plot;
    CustomisableLegend* const legend;
    QAction* const log_current_action;
    QAction* const secondary_current_action;
    QAction* const legend_action;
    QAction* const secondary_entries_action;
    QAction* const load_curves_action;

private:
    struct Curve {
        models::IVCurveMap data;
        QString label;
        QColor colour;
        int family_index = -1;  // -1: a single sweep's curve
        int family_size = 0;
        int held_channel = 0;
    };

    FastLineCurve* makeCurve(const QString& label, const Curve& curve);
    void paintCurve(QCPAbstractPlottable* item);
    void drawCurve(QCPAbstractPlottable* item);
    // Adds, redraws or removes the dashed companion of `item` as its data and the toggle say.
    void drawSecondary(QCPAbstractPlottable* item);
    void rebuildLegend();
    void fitLogRange();
    void beforeReplot();
    void yRangeChanged();
    void showLogTitle();

    QString m_theme;
    QList<QCPAbstractPlottable*> m_order;
    QHash<QCPAbstractPlottable*, Curve> m_curves;
    QHash<QCPAbstractPlottable*, FastLineCurve*> m_secondary;
    bool m_logCurrent = false;
    bool m_showSecondary = false;
    bool m_secondaryPerCurve = false;
    // In the log view the plot's own fitting, which pads linearly, would cut off the lowest
    // decades; the view fits the current axis itself until the user pans or zooms it.
    bool m_logFollowsY = true;
    bool m_fittingLog = false;
    QSharedPointer<QCPAxisTicker> m_linearTicker;
    QSharedPointer<QCPAxisTicker> m_linearTicker2;
};

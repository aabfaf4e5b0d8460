#pragma once

#include "KelvraPlotWidgets/LegendText.h"

#include <QPointer>
#include <qcustomplot.h>

// One legend entry: a short line drawn with the curve's pen and a rich-text label in the
// legend's font family, cut short where the legend has no room for all of it. The label is
// kept apart from the curve's own name. An entry whose curve has been deleted draws nothing.
class RichLegendItem : public QCPPlottableLegendItem, public ElidingLegendEntry {
    Q_OBJECT

public:
    RichLegendItem(QCPLegend* parent, QCPAbstractPlottable* curve, const QString& label, const QString& fontFamily);

    QCPAbstractPlottable* curve() const { return m_curve.data(); }
    const QString& label() const { return m_text.label(); }
    // The label as rich text: the name in a span that sets the font family.
    const QString& html() const { return m_text.html(); }

    LegendText& text() override { return m_text; }
    const LegendText& text() const override { return m_text; }
    int widthBesideText() const override;

protected:
    void draw(QCPPainter* painter) override;
    QSize minimumOuterSizeHint() const override;

private:
    QPointer<QCPAbstractPlottable> m_curve;
    LegendText m_text;
};

#pragma once

#include "KelvraPlotWidgets/LegendText.h"

#include <qcustomplot.h>

// A legend entry that belongs to no one curve: a short line in the legend's text colour,
// drawn in a pen style ("dashed: SMU 1 current" for every dashed curve of a family), and a
// label as RichLegendItem shows it.
class LegendKeyItem : public QCPAbstractLegendItem, public ElidingLegendEntry {
    Q_OBJECT

public:
    LegendKeyItem(QCPLegend* parent, const QString& label, Qt::PenStyle style, const QString& fontFamily);

    const QString& label() const { return m_text.label(); }
    Qt::PenStyle style() const { return m_style; }

    LegendText& text() override { return m_text; }
    const LegendText& text() const override { return m_text; }
    int widthBesideText() const override;

protected:
    void draw(QCPPainter* painter) override;
    QSize minimumOuterSizeHint() const override;

private:
    Qt::PenStyle m_style;
    LegendText m_text;
};

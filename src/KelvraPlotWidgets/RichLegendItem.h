#pragma once

#include <QPointer>
#include <QTextDocument>
#include <qcustomplot.h>

// One legend entry: a short line drawn with the curve's pen and a rich-text label in the
// legend's font family. The label is kept apart from the curve's own name. An entry whose
// curve has been deleted draws nothing.
class RichLegendItem : public QCPPlottableLegendItem {
    Q_OBJECT

public:
    RichLegendItem(QCPLegend* parent, QCPAbstractPlottable* curve, const QString& label, const QString& fontFamily);

    QCPAbstractPlottable* curve() const { return m_curve.data(); }
    const QString& label() const { return m_label; }
    // The label as rich text: the name in a span that sets the font family.
    const QString& html() const { return m_html; }

protected:
    void draw(QCPPainter* painter) override;
    QSize minimumOuterSizeHint() const override;

private:
    // Brings the text document up to date with the font the entry draws with now.
    QTextDocument& document() const;

    QPointer<QCPAbstractPlottable> m_curve;
    QString m_label;
    QString m_html;
    mutable QTextDocument m_document;
    mutable QFont m_documentFont;
};

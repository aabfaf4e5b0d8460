#pragma once

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QPoint>
#include <qcustomplot.h>

class RichLegendItem;

// The legend's own options, given to CustomisableLegend's constructor.
struct LegendOptions {
    // Distance of the legend from the plot area's corner: from the left and top for
    // positive values, from the right and bottom for negative ones.
    QPoint offset{0, 0};
    double labelTextSize = 9.0;  // points
    QColor labelTextColour;      // invalid: the application palette's text colour
    QPen pen = Qt::NoPen;        // frame
    QBrush brush = Qt::NoBrush;  // background
};

// A legend that floats over a plot area, with labels in a font family of its own and a
// text colour that applies to its entries old and new. Entries are (line sample, rich-text
// label) pairs, one to a row. GUI thread only.
class CustomisableLegend : public QCPLegend {
    Q_OBJECT

public:
    explicit CustomisableLegend(const QString& fontFamily = QStringLiteral("Open Sans, Arial"),
                                const LegendOptions& options = {});

    const QString& fontFamily() const { return m_fontFamily; }
    QPoint offset() const { return m_offset; }

    // Places the legend over the plot area at the offset. The plot then owns the legend.
    void attachTo(QCPAxisRect* plotArea);

    using QCPLegend::addItem;
    // Adds an entry for `curve` labelled `name` on the next row.
    RichLegendItem* addItem(QCPAbstractPlottable* curve, const QString& name);
    // Removes the entry of `curve`; false if it has none.
    bool removeEntry(QCPAbstractPlottable* curve);
    void clear() { clearItems(); }
    RichLegendItem* entry(int index) const;
    int entryCount() const { return itemCount(); }

    // The colour of every label, present and future. A colour name that Qt does not know
    // fails with util::BadArgument.
    void setTextColour(const QColor& colour);
    void setTextColour(const QString& name);
    void setTextColour(int red, int green, int blue);
    QColor textColour() const { return textColor(); }

    void setLabelTextSize(double points);
    double labelTextSize() const { return font().pointSizeF(); }

protected:
    void draw(QCPPainter* painter) override;

private:
    void removeDeletedEntries();
    void moveOntoLegendLayer(QCPLayerable* layerable);

    QString m_fontFamily;
    QPoint m_offset;
};

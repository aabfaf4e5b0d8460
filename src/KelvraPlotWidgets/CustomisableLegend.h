#pragma once

#include <QBrush>
#include <QColor>
#include <QList>
#include <QPen>
#include <QPoint>
#include <QPointer>
#include <qcustomplot.h>

class LegendKeyItem;
class RichLegendItem;

// The legend's own options, given to CustomisableLegend's constructor.
struct LegendOptions {
    enum class Placement {
        // In the corner the offset's signs name.
        Fixed,
        // Where it hides the fewest points and lines of the visible curves: in a corner of the
        // plot area, or further along its left or right edge when every corner hides some;
        // at the offset's distances from the edges. It moves as the data does.
        LeastCovered,
    };

    // Distance of the legend from the plot area's corner: from the left and top for
    // positive values, from the right and bottom for negative ones.
    QPoint offset{0, 0};
    double labelTextSize = 9.0;  // points
    QColor labelTextColour;      // invalid: the application palette's text colour
    QPen pen = Qt::NoPen;        // frame
    QBrush brush = Qt::NoBrush;  // background
    Placement placement = Placement::Fixed;
    // Labels wider than this are cut short with "…"; 0: only where the plot area is too narrow.
    int maximumLabelWidth = 0;
};

// A legend that floats over a plot area, with labels in a font family of its own and a
// text colour that applies to its entries old and new. Entries are (line sample, rich-text
// label) pairs, one to a row; entries for no one curve (a line style and a label) follow the
// same rules. The legend never runs past its plot area: a legend taller than it folds into
// columns, labels too wide for those are cut short (the whole label in the tip, toolTipAt),
// and entries that still find no room make way for one line saying how many are left out.
// GUI thread only.
class CustomisableLegend : public QCPLegend {
    Q_OBJECT

public:
    enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };
    // A place along the left or right edge: step 0 is the top corner, EDGE_STEPS the bottom one.
    static constexpr int EDGE_STEPS = 6;
    struct Place {
        bool right = false;
        int step = 0;
        bool operator==(const Place& other) const = default;
    };

    explicit CustomisableLegend(const QString& fontFamily = QStringLiteral("Open Sans, Arial"),
                                const LegendOptions& options = {});

    const QString& fontFamily() const { return m_fontFamily; }
    QPoint offset() const { return m_offset; }
    LegendOptions::Placement placement() const { return m_placement; }
    void setPlacement(LegendOptions::Placement placement);
    // Where the legend was placed at the last replot, and the corner nearest to it.
    Place place() const { return m_place; }
    Corner corner() const;

    // Places the legend over the plot area at the offset. The plot then owns the legend.
    void attachTo(QCPAxisRect* plotArea);

    using QCPLegend::addItem;
    // Adds an entry for `curve` labelled `name` on the next row.
    RichLegendItem* addItem(QCPAbstractPlottable* curve, const QString& name);
    // Adds an entry for no one curve: a line in `style` and the legend's text colour.
    LegendKeyItem* addKey(const QString& name, Qt::PenStyle style);
    // Removes the entry of `curve`; false if it has none.
    bool removeEntry(QCPAbstractPlottable* curve);
    void clear() { clearItems(); }
    // The curve entry at `index`; null for an entry of no one curve.
    RichLegendItem* entry(int index) const;
    int entryCount() const { return itemCount(); }
    // The entries drawn at the last replot, in order, and the entries left out for want of room.
    int shownEntryCount() const { return m_shown; }
    int hiddenEntryCount() const { return std::max(0, entryCount() - m_shown); }
    // Columns at the last replot.
    int foldedColumns() const { return m_columns; }

    // The label under `position` (widget pixels) when it is cut short, in full (at most
    // TIP_LENGTH characters); empty elsewhere.
    static constexpr qsizetype TIP_LENGTH = 2000;
    QString toolTipAt(const QPointF& position) const;

    // The colour of every label, present and future. A colour name that Qt does not know
    // fails with util::BadArgument.
    void setTextColour(const QColor& colour);
    void setTextColour(const QString& name);
    void setTextColour(int red, int green, int blue);
    QColor textColour() const { return textColor(); }

    void setLabelTextSize(double points);
    double labelTextSize() const { return font().pointSizeF(); }

    void update(UpdatePhase phase) override;
    void updateLayout() override;
    QSize minimumOuterSizeHint() const override;

protected:
    void draw(QCPPainter* painter) override;

private:
    // How the entries sit in the box, worked out for a plot area.
    struct Arrangement {
        QList<QRect> entries;  // relative to the box's top left; only the shown ones
        QRect more;            // the line that says how many are left out, if any
        QSize box;
    };

    void removeDeletedEntries();
    void moveOntoLegendLayer(QCPLayerable* layerable);
    Arrangement arrange(const QSize& area);
    QRect boxAt(const Place& place, const QRect& area) const;
    Place leastCoveredPlace(const QRect& area) const;
    static QString moreText(int hidden);

    QString m_fontFamily;
    QPoint m_offset;
    LegendOptions::Placement m_placement;
    int m_maximumLabelWidth;
    QPointer<QCPAxisRect> m_plotArea;
    Place m_place;
    Arrangement m_arrangement;
    int m_shown = 0;
    int m_columns = 1;
};

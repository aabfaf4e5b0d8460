#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextDocument>

class QPainter;

// The label of a legend entry: rich text in the legend's font family (a label that is not
// rich text is shown as typed, "Cell <1>"), cut short with "…" where the entry may not be as
// wide as the whole label. GUI thread only.
class LegendText {
public:
    LegendText(const QString& label, const QString& fontFamily);
    LegendText(const LegendText&) = delete;
    LegendText& operator=(const LegendText&) = delete;

    const QString& label() const { return m_label; }
    // The label as rich text: the name in a span that sets the font family.
    const QString& html() const { return m_html; }

    // At most this many pixels wide from now on; 0 or less: as wide as the label is.
    void setMaximumWidth(int pixels);
    int maximumWidth() const { return m_maximumWidth; }
    // The size of the whole label in `font`, and of what is shown of it.
    QSizeF naturalSize(const QFont& font) const;
    QSizeF size(const QFont& font) const;
    // Whether the label is cut short in `font`.
    bool elided(const QFont& font) const;
    void draw(QPainter* painter, const QPointF& topLeft, const QFont& font, const QColor& colour) const;

private:
    // Brings the shown document up to date with the font and width.
    QTextDocument& shown(const QFont& font) const;

    QString m_label;
    QString m_html;
    QString m_fontFamily;
    int m_maximumWidth = 0;
    mutable QTextDocument m_whole;
    mutable QFont m_wholeFont;
    mutable bool m_wholeReady = false;
    mutable QTextDocument m_shown;
    mutable QFont m_shownFont;
    mutable int m_shownWidth = -1;
    mutable bool m_shownElided = false;
};

// What the legend asks of its entries to fold them into columns: how wide their label is
// now, and how wide it may be. Implemented by RichLegendItem and LegendKeyItem.
class ElidingLegendEntry {
public:
    virtual ~ElidingLegendEntry() = default;
    virtual LegendText& text() = 0;
    virtual const LegendText& text() const = 0;
    // Everything of the entry's width but its label: margins, sample and padding.
    virtual int widthBesideText() const = 0;
};

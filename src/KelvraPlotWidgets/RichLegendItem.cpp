#include "KelvraPlotWidgets/RichLegendItem.h"

#include <QAbstractTextDocumentLayout>

RichLegendItem::RichLegendItem(QCPLegend* parent, QCPAbstractPlottable* curve, const QString& label,
                               const QString& fontFamily)
    : QCPPlottableLegendItem(parent, curve), m_curve(curve), m_label(label)
{
    // Plain names are shown as typed: "Cell <1>" must not vanish as an unknown tag.
    const QString text = Qt::mightBeRichText(label) ? label : label.toHtmlEscaped();
    m_html = QStringLiteral("<span style=\"font-family: %1\">%2</span>").arg(fontFamily.toHtmlEscaped(), text);
    m_document.setDocumentMargin(0);
    m_document.setHtml(m_html);
    m_documentFont = m_document.defaultFont();
}

QTextDocument& RichLegendItem::document() const
{
    const QFont font = getFont();
    if (font != m_documentFont) {
        m_document.setDefaultFont(font);
        m_document.setHtml(m_html);
        m_documentFont = font;
    }
    return m_document;
}

void RichLegendItem::draw(QCPPainter* painter)
{
    if (!m_curve) {
        return;
    }
    const QSize iconSize = mParentLegend->iconSize();
    const QRect iconRect(mRect.topLeft(), iconSize);
    QTextDocument& text = document();
    const QSizeF textSize = text.size();
    // A label lower than the icon is centred on it; a taller one starts level with it.
    const double textTop = mRect.y() + std::max(0.0, (iconSize.height() - textSize.height()) / 2.0);
    painter->save();
    painter->translate(mRect.x() + iconSize.width() + mParentLegend->iconTextPadding(), textTop);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, getTextColor());
    text.documentLayout()->draw(painter, context);
    painter->restore();

    // The icon comes from the stock entry, whose own text is clipped away: only the legend
    // entry classes of the library may ask a curve to draw its icon.
    painter->save();
    painter->setClipRect(iconRect, Qt::IntersectClip);
    QCPPlottableLegendItem::draw(painter);
    painter->restore();
}

QSize RichLegendItem::minimumOuterSizeHint() const
{
    if (!m_curve) {
        return {};
    }
    const QSize iconSize = mParentLegend->iconSize();
    const QSizeF textSize = document().size();
    QSize result(iconSize.width() + mParentLegend->iconTextPadding() + qCeil(textSize.width()),
                 std::max(iconSize.height(), qCeil(textSize.height())));
    result.rwidth() += mMargins.left() + mMargins.right();
    result.rheight() += mMargins.top() + mMargins.bottom();
    return result;
}

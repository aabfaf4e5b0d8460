#include "KelvraPlotWidgets/RichLegendItem.h"

RichLegendItem::RichLegendItem(QCPLegend* parent, QCPAbstractPlottable* curve, const QString& label,
                               const QString& fontFamily)
    : QCPPlottableLegendItem(parent, curve), m_curve(curve), m_text(label, fontFamily)
{
}

int RichLegendItem::widthBesideText() const
{
    return mMargins.left() + mMargins.right() + mParentLegend->iconSize().width() + mParentLegend->iconTextPadding();
}

void RichLegendItem::draw(QCPPainter* painter)
{
    if (!m_curve) {
        return;
    }
    const QSize iconSize = mParentLegend->iconSize();
    const QRect iconRect(mRect.topLeft(), iconSize);
    const QFont font = getFont();
    const QSizeF textSize = m_text.size(font);
    // A label lower than the icon is centred on it; a taller one starts level with it.
    const double textTop = mRect.y() + std::max(0.0, (iconSize.height() - textSize.height()) / 2.0);
    m_text.draw(painter, QPointF(mRect.x() + iconSize.width() + mParentLegend->iconTextPadding(), textTop), font,
                getTextColor());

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
    const QSizeF textSize = m_text.size(getFont());
    return {widthBesideText() + qCeil(textSize.width()),
            std::max(iconSize.height(), qCeil(textSize.height())) + mMargins.top() + mMargins.bottom()};
}

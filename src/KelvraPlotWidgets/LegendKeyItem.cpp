/*
 * Lays out and draws a legend entry with no curve: a 2 px line in a pen style across the icon's
 * width, then its label, which the legend can cut through the ElidingLegendEntry interface.
 */
#include "KelvraPlotWidgets/LegendKeyItem.h"

LegendKeyItem::LegendKeyItem(QCPLegend* parent, const QString& label, Qt::PenStyle style, const QString& fontFamily)
    : QCPAbstractLegendItem(parent), m_style(style), m_text(label, fontFamily)
{
}

int LegendKeyItem::widthBesideText() const
{
    // Everything but the label: margins, icon and the gap after it.
    return mMargins.left() + mMargins.right() + mParentLegend->iconSize().width() + mParentLegend->iconTextPadding();
}

void LegendKeyItem::draw(QCPPainter* painter)
{
    const QSize iconSize = mParentLegend->iconSize();
    const QColor colour = mSelected ? mSelectedTextColor : mTextColor;
    const QFont font = mSelected ? mSelectedFont : mFont;
    // The width and dashes of the curves it stands for.
    QPen pen(colour, 2, m_style, Qt::FlatCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const double middle = mRect.y() + iconSize.height() / 2.0;
    painter->drawLine(QLineF(mRect.x(), middle, mRect.x() + iconSize.width(), middle));
    const QSizeF textSize = m_text.size(font);
    // A label shorter than the icon is centred on it; a taller one starts at the top.
    const double textTop = mRect.y() + std::max(0.0, (iconSize.height() - textSize.height()) / 2.0);
    m_text.draw(painter, QPointF(mRect.x() + iconSize.width() + mParentLegend->iconTextPadding(), textTop), font,
                colour);
}

QSize LegendKeyItem::minimumOuterSizeHint() const
{
    const QSizeF textSize = m_text.size(mFont);
    // Height is the taller of icon and label, plus margins.
    return {widthBesideText() + qCeil(textSize.width()),
            std::max(mParentLegend->iconSize().height(), qCeil(textSize.height())) + mMargins.top() +
                mMargins.bottom()};
}

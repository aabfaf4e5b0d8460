/*
 * Renders the chart-line glyph, SIZE by SIZE logical pixels in the given colour, into a label.
 */
#include "views/data_plot/LegendLineIcon.h"

#include "KelvraWidgets/IconProvider.h"

#include <QLabel>

void LegendLineIcon::draw(QLabel* label, const QColor& colour)
{
    label->setPixmap(icons::pixmap(QStringLiteral("mdi6.chart-line-variant"), colour, QSize(SIZE, SIZE),
                                   label->devicePixelRatioF()));
}

/*
 * Sets one text as both tool tip and status tip on each non-null widget in the list.
 */
#include "KelvraWidgets/WidgetTips.h"

#include <QWidget>

void setTips(const QString& tip, const QList<QWidget*>& widgets)
{
    for (QWidget* widget : widgets) {
        if (widget) {
            widget->setToolTip(tip);
            widget->setStatusTip(tip);
        }
    }
}

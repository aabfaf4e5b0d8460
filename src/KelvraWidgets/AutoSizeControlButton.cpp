/*
 * A ControlButton that attaches an IconSizeFollower with factor 0.75 when it is built.
 */
#include "KelvraWidgets/AutoSizeControlButton.h"

#include "KelvraWidgets/IconSizeFollower.h"

AutoSizeControlButton::AutoSizeControlButton(const QIcon& icon, const QString& text, QWidget* parent)
    : ControlButton(icon, text, parent)
{
    new IconSizeFollower(this, 0.75);
}

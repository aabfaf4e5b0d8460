/*
 * A QToolButton with a 50 × 50 minimum that expands with its layout.
 */
#include "KelvraWidgets/ControlButton.h"

ControlButton::ControlButton(const QIcon& icon, const QString& text, QWidget* parent) : QToolButton(parent)
{
    setIcon(icon);
    setMinimumSize(50, 50);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    if (!text.isEmpty()) {
        setText(text);
        // Text under the icon only when text is given.
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    }
}

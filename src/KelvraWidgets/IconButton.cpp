#include "KelvraWidgets/IconButton.h"

IconButton::IconButton(const QIcon& icon, int size, QWidget* parent) : QPushButton(parent)
{
    setIcon(icon);
    setIconSize(QSize(size, size));
}

#include "KelvraWidgets/AutoSizeControlButton.h"

#include <QResizeEvent>

#include <algorithm>

namespace {

constexpr double iconScale = 0.75;

}  // namespace

AutoSizeControlButton::AutoSizeControlButton(const QIcon& icon, const QString& text, QWidget* parent)
    : ControlButton(icon, text, parent)
{
}

void AutoSizeControlButton::fitIcon()
{
    const int side = static_cast<int>(std::min(width(), height()) * iconScale);
    setIconSize(QSize(side, side));
}

void AutoSizeControlButton::paintEvent(QPaintEvent* event)
{
    fitIcon();
    ControlButton::paintEvent(event);
}

void AutoSizeControlButton::resizeEvent(QResizeEvent* event)
{
    ControlButton::resizeEvent(event);
    fitIcon();
}

#include "KelvraWidgets/AutoSizeIconButton.h"

#include "util/Failures.h"

#include <QResizeEvent>

#include <algorithm>

namespace {

double validScale(double scale)
{
    if (!(scale >= 0.0 && scale <= 1.0)) {
        throw util::BadArgument(QStringLiteral("Scale must be a float between 0 and 1."));
    }
    return scale;
}

}  // namespace

AutoSizeIconButton::AutoSizeIconButton(const QIcon& icon, double scale, QWidget* parent)
    : IconButton(icon, 15, parent), m_scale(validScale(scale))
{
}

void AutoSizeIconButton::fitIcon()
{
    const int side = static_cast<int>(std::min(width(), height()) * m_scale);
    setIconSize(QSize(side, side));
}

void AutoSizeIconButton::paintEvent(QPaintEvent* event)
{
    fitIcon();
    IconButton::paintEvent(event);
}

void AutoSizeIconButton::resizeEvent(QResizeEvent* event)
{
    IconButton::resizeEvent(event);
    fitIcon();
}

#include "KelvraWidgets/IconSizeFollower.h"

#include <QAbstractButton>
#include <QEvent>

#include <algorithm>

IconSizeFollower::IconSizeFollower(QAbstractButton* button, double scale)
    : QObject(button), m_button(button), m_scale(scale)
{
    button->installEventFilter(this);
}

bool IconSizeFollower::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_button && (event->type() == QEvent::Resize || event->type() == QEvent::Paint)) {
        fit();
    }
    return QObject::eventFilter(watched, event);
}

void IconSizeFollower::fit()
{
    // setIconSize does nothing when the size is unchanged, so a paint does not start another.
    const int side = static_cast<int>(std::min(m_button->width(), m_button->height()) * m_scale);
    m_button->setIconSize(QSize(side, side));
}

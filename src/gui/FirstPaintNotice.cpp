#include "gui/FirstPaintNotice.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QTimer>
#include <QWidget>

Q_LOGGING_CATEGORY(lcFirstPaint, "gui")

FirstPaintNotice::FirstPaintNotice(QWidget* window) : QObject(window), m_window(window)
{
    // Whichever of its widgets paints first: the window itself may be covered by them.
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstPaintNotice::eventFilter(QObject* watched, QEvent* event)
{
    const auto* widget = event->type() == QEvent::Paint ? qobject_cast<QWidget*>(watched) : nullptr;
    if (!m_seen && widget != nullptr && widget->window() == m_window) {
        m_seen = true;
        QCoreApplication::instance()->removeEventFilter(this);
        // The paint in progress ends before the next turn of the event loop.
        QTimer::singleShot(0, this, [this] {
            qCInfo(lcFirstPaint) << "Main window painted";
            emit painted();
        });
    }
    return QObject::eventFilter(watched, event);
}

/*
 * Catches whatever escapes event delivery and hands it to the unhandled-error handler, over the
 * dialog parent while that window still exists.
 */
#include "gui/QuillonApplication.h"

#include "gui/UnhandledErrorHandler.h"

QuillonApplication::QuillonApplication(int& argc, char** argv, const UnhandledErrorHandler& errorHandler)
    : QApplication(argc, argv), m_errorHandler(errorHandler)
{
}

bool QuillonApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportUnhandled(std::current_exception());
    }
    // The failure is reported and the event counts as unhandled, so the event loop goes on.
    return false;
}

void QuillonApplication::reportUnhandled(std::exception_ptr failure) const noexcept
{
    m_errorHandler.handle(std::move(failure), m_dialogParent.data());
}

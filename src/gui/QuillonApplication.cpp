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
        m_errorHandler.handle(std::current_exception());
    }
    return false;
}

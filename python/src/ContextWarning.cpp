/*
 * Reports a context file that could not be written in two ways: a warning record through Qt
 * logging, which LogRelay hands on to Python's logging, and a RuntimeWarning for the calling
 * script.
 */
#include "ContextWarning.h"

#include "LogRelay.h"
#include "Pybind.h"

#include <QLoggingCategory>

namespace pyquillon {

namespace {

Q_LOGGING_CATEGORY(lcContextFile, "quillon.context")

}  // namespace

void warnContextFailure(const QString& dataPath, const QString& reason)
{
    const QString text =
        QStringLiteral("the data are in %1, but its context file could not be written: %2").arg(dataPath, reason);
    qCWarning(lcContextFile).noquote() << text;
    // Flushed before the warning is raised, so the log record reaches logging even when the
    // warning filters turn the warning into an error.
    LogRelay::flush();
    if (PyErr_WarnEx(PyExc_RuntimeWarning, text.toUtf8().constData(), 1) != 0) {
        throw pybind11::error_already_set();
    }
}

}  // namespace pyquillon

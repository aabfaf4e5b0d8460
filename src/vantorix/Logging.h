#pragma once

#include <QLoggingCategory>

namespace vantorix {

// The library's logger, "Vantorix". Its level is read once from the environment variable
// LOG ("debug", "info", "warning" or "error", any case; anything else means warning).
// Records go through Qt's message handler: to standard error by default, to the
// application's log file once it has installed its handler.
const QLoggingCategory& logger();

// The lowest level LOG selects, for the value given.
QtMsgType levelFromText(const QString& text);

}  // namespace vantorix

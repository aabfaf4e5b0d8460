#include "vantorix/Logging.h"

#include <QString>

#include <cstdlib>

namespace vantorix {

QtMsgType levelFromText(const QString& text)
{
    const QString level = text.trimmed().toLower();
    if (level == QLatin1String("debug")) {
        return QtDebugMsg;
    }
    if (level == QLatin1String("info")) {
        return QtInfoMsg;
    }
    if (level == QLatin1String("error")) {
        return QtCriticalMsg;
    }
    return QtWarningMsg;
}

const QLoggingCategory& logger()
{
    // The severity given at construction survives later changes of Qt's filter rules,
    // which a level set with setEnabled() would not.
    static const QLoggingCategory category("Vantorix", levelFromText(QString::fromLocal8Bit(std::getenv("LOG"))));
    return category;
}

}  // namespace vantorix

#include "cli/ValueParsing.h"

#include "cli/CliFailures.h"
#include "models/SettingBounds.h"

#include <QLocale>

#include <cmath>

namespace cli {

QString requireAddress(const QString& address, const QString& command)
{
    if (address.trimmed().isEmpty()) {
        throw UsageError(QStringLiteral("%1: the unit's ADDRESS is empty").arg(command));
    }
    return address.trimmed();
}

double parseNumber(const QString& text, const QString& name)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) {
        throw UsageError(QStringLiteral("%1 takes a number, not '%2'").arg(name, text));
    }
    return value;
}

double parseBounded(const QString& text, const QString& name, double low, double high, const QString& unit)
{
    const double value = parseNumber(text, name);
    if (value < low || value > high) {
        throw UsageError(models::boundedRefusal(name, low, high, unit, text));
    }
    return value;
}

int parseCode(const QString& text, const QString& name, int low, int high)
{
    bool ok = false;
    const int value = QLocale::c().toInt(text.trimmed(), &ok);
    if (!ok || value < low || value > high) {
        throw UsageError(models::codeRefusal(name, low, high, text));
    }
    return value;
}

long long parseCount(const QString& text, const QString& name)
{
    bool ok = false;
    const long long value = QLocale::c().toLongLong(text.trimmed(), &ok);
    if (!ok || value < 1) {
        throw UsageError(QStringLiteral("%1 takes a whole number of at least 1, not '%2'").arg(name, text));
    }
    return value;
}

bool parseSwitch(const QString& text, const QString& name)
{
    const QString value = text.trimmed().toLower();
    for (const char* on : {"on", "true", "yes", "1"}) {
        if (value == QLatin1String(on)) {
            return true;
        }
    }
    for (const char* off : {"off", "false", "no", "0"}) {
        if (value == QLatin1String(off)) {
            return false;
        }
    }
    throw UsageError(QStringLiteral("%1 takes on or off, not '%2'").arg(name, text));
}

}  // namespace cli

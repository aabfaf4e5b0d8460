/*
 * Reads settings values with checks. Each function returns the fallback for an absent key. It logs
 * the value and returns the fallback when a value is present but fails conversion, finiteness or
 * the range.
 */
#include "util/StoredValue.h"

#include <QLoggingCategory>
#include <QSettings>
#include <QVariant>

#include <cmath>

namespace util {

namespace {

Q_LOGGING_CATEGORY(lcStoredValue, "util.StoredValue")

void logIgnored(const QSettings& store, const QString& key, const QVariant& value)
{
    const QString group = store.group();
    qCWarning(lcStoredValue).noquote() << "Ignoring the stored" << (group.isEmpty() ? key : group + '/' + key)
                                       << "value" << value.toString().left(40);
}

}  // namespace

int storedInt(const QSettings& store, const QString& key, int fallback, int low, int high)
{
    const QVariant value = store.value(key);
    // An absent key returns the fallback without a log record.
    if (!value.isValid()) {
        return fallback;
    }
    bool ok = false;
    const int number = value.toInt(&ok);
    // A value that does not convert to an int fails ok and is logged the same way as one out of
    // range.
    if (!ok || number < low || number > high) {
        logIgnored(store, key, value);
        return fallback;
    }
    return number;
}

double storedDouble(const QSettings& store, const QString& key, double fallback)
{
    const QVariant value = store.value(key);
    if (!value.isValid()) {
        return fallback;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number)) {
        logIgnored(store, key, value);
        return fallback;
    }
    return number;
}

bool storedFlag(const QSettings& store, const QString& key, bool fallback)
{
    // Example: a stored 2 lies outside [0, 1], so it is logged and the fallback flag is returned.
    return storedInt(store, key, fallback ? 1 : 0, 0, 1) == 1;
}

}  // namespace util

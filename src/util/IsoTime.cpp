#include "util/IsoTime.h"

#include <QDateTime>

#include <cstdlib>

namespace util {

QString isoTimestamp(qint64 msSinceEpoch)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msSinceEpoch);
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    // Qt writes "Z" for a zero offset once the time is given one; the lab's clock reads
    // better as +00:00, and some readers take "Z" for UTC rather than local time.
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString isoTimestampNow()
{
    return isoTimestamp(QDateTime::currentMSecsSinceEpoch());
}

std::optional<qint64> parseIsoTimestamp(const QString& text)
{
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid() || moment.timeSpec() == Qt::LocalTime) {
        return std::nullopt;
    }
    return moment.toMSecsSinceEpoch();
}

}  // namespace util

/*
 * Builds sample timestamps, taking the text and the millisecond count from one moment so that both
 * always agree.
 */
#include "models/data_models/AllSmuData.h"

namespace models {

QString AllSmuData::timestampOf(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yy-MM-dd HH:mm:ss"));
}

AllSmuData AllSmuData::stampedAt(const QDateTime& moment)
{
    AllSmuData sample;
    sample.timestamp = timestampOf(moment);
    sample.time_ms = moment.toMSecsSinceEpoch();
    return sample;
}

}  // namespace models

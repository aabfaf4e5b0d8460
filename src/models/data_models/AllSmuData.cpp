#include "models/data_models/AllSmuData.h"

namespace models {

QString AllSmuData::timestampOf(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yy-MM-dd HH:mm:ss"));
}

}  // namespace models

#pragma once

#include "models/data_models/SampleChannels.h"
#include "models/data_models/SmuChannelData.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

namespace models {

// One pass of the measurement loop. Channels that are off (or in limit error) keep their
// zero readings; `measured` tells them from a reading of zero. Travels between threads by
// value.
struct AllSmuData {
    QString timestamp;  // local time of the pass, "yy-MM-dd HH:mm:ss"
    SmuChannelData smu1{};
    SmuChannelData smu2{};
    double vs1 = 0.0;  // V
    double vs2 = 0.0;  // V
    // The same moment as `timestamp`, taken once with it, whole: milliseconds since
    // 1970-01-01 UTC. 0 when the sample carries no time.
    qint64 time_ms = 0;
    // The channels this pass measured.
    SampleChannels measured{};
    // The SMU channels this pass found over their limit; the loop switched them off.
    SampleChannels tripped{};

    bool operator==(const AllSmuData& other) const = default;

    // The timestamp text of a moment: 24-05-17 14:03:59.
    static QString timestampOf(const QDateTime& moment);
    // A sample stamped with that moment, text and milliseconds alike.
    static AllSmuData stampedAt(const QDateTime& moment);
};

}  // namespace models

Q_DECLARE_METATYPE(models::AllSmuData)

#pragma once

#include "models/data_models/SmuChannelData.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

namespace models {

// One pass of the measurement loop. Channels that are off (or in limit error) keep their
// zero readings. Travels between threads by value.
struct AllSmuData {
    QString timestamp;  // local time of the pass, "yy-MM-dd HH:mm:ss"
    SmuChannelData smu1{};
    SmuChannelData smu2{};
    double vs1 = 0.0;  // V
    double vs2 = 0.0;  // V

    bool operator==(const AllSmuData& other) const = default;

    // The timestamp text of a moment: 24-05-17 14:03:59.
    static QString timestampOf(const QDateTime& moment);
};

}  // namespace models

Q_DECLARE_METATYPE(models::AllSmuData)

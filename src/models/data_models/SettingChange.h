#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

namespace models {

// Settings by key, as the unit took them: "smu1.voltage" (V), "smu1.i_range" (1 to 5),
// "smu1.i_limit" (A), "smu1.v_limit" (V), "smu1.osr" (1 to 9), "smu1.enabled", the same for
// "smu2"; "vsense1.osr", "vsense1.enabled" and "vsense2"; "unit.fan_mode",
// "unit.dark_mode", "unit.shutter". A key that is missing was never read or written.
using SettingValues = QMap<QString, QVariant>;

// One setting the unit was sent, and when: milliseconds since 1970-01-01 UTC.
struct SettingChange {
    qint64 time_ms = 0;
    QString key;
    QVariant value;

    bool operator==(const SettingChange& other) const = default;
};

}  // namespace models

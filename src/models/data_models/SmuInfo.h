#pragma once

#include <QMetaType>
#include <QString>

namespace models {

// What the unit reports about itself, as it reports it.
struct SmuInfo {
    QString hardware;
    QString firmware;
    QString mac_address;
    // "R4417-1234" (vantorix::serialText), read when the unit was opened.
    QString serial_number{};

    bool operator==(const SmuInfo& other) const = default;
};

}  // namespace models

Q_DECLARE_METATYPE(models::SmuInfo)

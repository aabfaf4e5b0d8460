#pragma once

#include <QMetaType>
#include <QString>

namespace models {

// What the unit reports about itself, as it reports it.
struct SmuInfo {
    QString hardware;
    QString firmware;
    QString mac_address;

    bool operator==(const SmuInfo& other) const = default;
};

}  // namespace models

Q_DECLARE_METATYPE(models::SmuInfo)

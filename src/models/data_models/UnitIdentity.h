#pragma once

#include <QMetaType>
#include <QString>

namespace models {

// Which unit a run used, as its context file names it.
struct UnitIdentity {
    QString serial_number;  // "R4417-1234", the one spelling of every front end
    QString board_type;     // "full" or "half"
    QString hardware;       // as the unit reports it
    QString firmware;
    QString mac_address;
    QString address;  // as opened: an IP address or host name, or a serial port
    int port = 0;     // 8888 over TCP, 0 for a serial port

    bool operator==(const UnitIdentity& other) const = default;
};

}  // namespace models

Q_DECLARE_METATYPE(models::UnitIdentity)

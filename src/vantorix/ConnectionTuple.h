#pragma once

#include <QMetaType>
#include <QString>

namespace vantorix {

inline constexpr int TCP_PORT = 8888;

// How a unit is reached: a serial port's name with port 0, or a network address with
// TCP_PORT. One per unit, shared by the unit and its channels.
struct ConnectionTuple {
    QString address;
    int port = 0;

    bool isSerial() const { return port == 0; }
    bool operator==(const ConnectionTuple& other) const = default;
};

}  // namespace vantorix

Q_DECLARE_METATYPE(vantorix::ConnectionTuple)

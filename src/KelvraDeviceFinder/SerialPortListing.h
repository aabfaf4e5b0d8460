#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace finder {

// One port of the serial facility's listing: the name it is opened by and, for USB ports,
// its vendor and product identifiers.
struct SerialPortEntry {
    QString name;
    std::optional<int> vendor_id;
    std::optional<int> product_id;

    bool operator==(const SerialPortEntry& other) const = default;
};

// Lists the serial ports to search, in the facility's order. The finder takes one so that
// tests can hand it pseudo-terminals, which the system listing leaves out.
using PortLister = std::function<QList<SerialPortEntry>()>;

// The system's serial ports (QSerialPortInfo), named so that they can be opened: the
// device path on Unix-like systems, the port name (COM3) on Windows.
QList<SerialPortEntry> systemSerialPorts();

}  // namespace finder

/*
 * Builds the port listing from QSerialPortInfo, one entry per available port in its order; vendor
 * and product identifiers stay empty when the port reports none.
 */
#include "KelvraDeviceFinder/SerialPortListing.h"

#include <QSerialPortInfo>

namespace finder {

QList<SerialPortEntry> systemSerialPorts()
{
    QList<SerialPortEntry> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialPortEntry entry;
#if defined(Q_OS_WIN)
        // Windows opens ports by name; elsewhere the device path is needed.
        entry.name = info.portName();
#else
        entry.name = info.systemLocation();
#endif
        if (info.hasVendorIdentifier()) {
            entry.vendor_id = info.vendorIdentifier();
        }
        if (info.hasProductIdentifier()) {
            entry.product_id = info.productIdentifier();
        }
        ports.append(entry);
    }
    return ports;
}

}  // namespace finder

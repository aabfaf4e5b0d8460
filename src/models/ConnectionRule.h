#pragma once

#include "vantorix/ConnectionTuple.h"

#include <QString>

namespace models {

// Whether an address names a serial port: "COM" followed by digits in any case (COM7,
// com12), or a device path (/dev/ttyACM0, /dev/tty.usbmodem1, a pty). Every other address,
// smu.company.com included, is a network address.
bool isSerialPortAddress(const QString& address);

// How a unit at this address is reached: its serial port with port 0, else TCP on
// vantorix::TCP_PORT. The address is kept as given.
vantorix::ConnectionTuple connectionFor(const QString& address);

}  // namespace models

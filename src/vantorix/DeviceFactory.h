#pragma once

#include "vantorix/ConnectionTuple.h"

#include <functional>
#include <memory>

namespace vantorix {

class Device;

// Makes the Device for one command. The unit and channel models take one, so that tests
// can hand them devices on recording connections (see CommandRecorder).
using DeviceFactory = std::function<std::unique_ptr<Device>(const ConnectionTuple&)>;

// Opens the real connection: TCP for a non-zero port, else the serial port with read and
// write time-outs of 1 s.
DeviceFactory defaultDeviceFactory();

}  // namespace vantorix

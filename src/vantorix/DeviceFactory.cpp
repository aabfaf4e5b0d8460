#include "vantorix/DeviceFactory.h"

#include "vantorix/Device.h"

namespace vantorix {

// Each call opens a fresh Device on the tuple's address and port, with 1 s time-outs.
DeviceFactory defaultDeviceFactory()
{
    return
        [](const ConnectionTuple& connection) { return std::make_unique<Device>(connection.address, connection.port); };
}

}  // namespace vantorix

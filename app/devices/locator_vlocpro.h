// The vLocPro cable locator on a serial port.
#pragma once

#include "app/devices/serial_device_driver.h"
#include "app/devices/vlocpro_protocol.h"

extern template class SerialDeviceDriver<VLocProProtocol>;

class CLocatorVLocPro : public SerialDeviceDriver<VLocProProtocol> {};

// The marker locator on a serial port.
#pragma once

#include "app/devices/marker_protocol.h"
#include "app/devices/serial_device_driver.h"

extern template class SerialDeviceDriver<MarkerLocatorProtocol>;

class MarkerLocator : public SerialDeviceDriver<MarkerLocatorProtocol> {};

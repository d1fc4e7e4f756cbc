// The RD8000 cable locator on a serial port (a cable, or its Bluetooth serial port mapped to a COM port).
#pragma once

#include "app/devices/rd8000_protocol.h"
#include "app/devices/serial_device_driver.h"

extern template class SerialDeviceDriver<Rd8000Protocol>;

class CLocatorRD8000 : public SerialDeviceDriver<Rd8000Protocol> {};

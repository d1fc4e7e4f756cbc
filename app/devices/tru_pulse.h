// The laser rangefinder on a serial port; always read at 4800 baud (index 0).
#pragma once

#include "app/devices/serial_device_driver.h"
#include "app/devices/tru_pulse_protocol.h"

extern template class SerialDeviceDriver<TruPulseProtocol>;

class TruPulse : public SerialDeviceDriver<TruPulseProtocol> {};

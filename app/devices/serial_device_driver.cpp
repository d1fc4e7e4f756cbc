/*
 * Looks up a baud index; the 0 for other indexes makes SerialDeviceDriver::Open fail.
 */
#include "app/devices/serial_device_driver.h"

namespace serial_device {

std::uint32_t BaudRate(int index) {
    static constexpr std::uint32_t kRates[] = {4800, 9600, 19200, 38400, 57600, 115200};
    return index >= 0 && index < 6 ? kRates[index] : 0;
}

} // namespace serial_device

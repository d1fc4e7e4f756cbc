// The four drivers are compiled once here.
#include "app/devices/locator_rd8000.h"
#include "app/devices/locator_vlocpro.h"
#include "app/devices/marker_locator.h"
#include "app/devices/tru_pulse.h"

// An explicit instantiation emits the template's members for the named protocol, so the template's
// definition must be visible here.
template class SerialDeviceDriver<Rd8000Protocol>;
template class SerialDeviceDriver<VLocProProtocol>;
template class SerialDeviceDriver<MarkerLocatorProtocol>;
template class SerialDeviceDriver<TruPulseProtocol>;

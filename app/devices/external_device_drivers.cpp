// The four external serial device drivers as start-up sees them before their protocols exist:
// nothing opens, nothing is read, nothing runs.
#include "app/devices/locator_rd8000.h"
#include "app/devices/locator_vlocpro.h"
#include "app/devices/marker_locator.h"
#include "app/devices/tru_pulse.h"

#define VELTRA_CLOSED_DRIVER(Class)                                                                                    \
    Class::~Class() = default;                                                                                         \
    bool Class::Open(const std::wstring&, int) {                                                                       \
        return false;                                                                                                  \
    }                                                                                                                  \
    void Class::Close() {}

VELTRA_CLOSED_DRIVER(MarkerLocator)
VELTRA_CLOSED_DRIVER(CLocatorRD8000)
VELTRA_CLOSED_DRIVER(CLocatorVLocPro)
VELTRA_CLOSED_DRIVER(TruPulse)

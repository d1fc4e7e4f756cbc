// How a form reaches the receiver driver: asked again at each use, never kept, since the receiver
// page may replace the driver while the configuration sheet is open. Null (or an empty access) means
// no receiver.
#pragma once

#include "app/receiver/gps_com.h"

#include <functional>

using ReceiverAccess = std::function<GpsCom*()>;

// The receiver's model number as the driver learned it when it opened (no query is sent); 0 when
// unknown or without a receiver.
inline int CachedReceiverModel(const ReceiverAccess& access) {
    GpsCom* receiver = access ? access() : nullptr;
    int model = 0;
    if (receiver && !receiver->QueryReceiverId(model, 0))
        model = 0;
    return model;
}

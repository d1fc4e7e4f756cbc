// The abstract layer a map keeps in its lists: one file shown on a map, a vector layer (kind 0)
// or a raster layer (kind 1).
#pragma once

#include <string>

#include "platform/gdi/device_context.h"

class MapLayer {
public:
    enum Kind { kVector = 0, kRaster = 1 };

    MapLayer() = default;
    MapLayer(const MapLayer&) = delete;
    MapLayer& operator=(const MapLayer&) = delete;
    virtual ~MapLayer() = default;

    // The display name.
    virtual std::wstring GetName() = 0;
    // The layer's file path (device path).
    virtual std::wstring GetFileName() = 0;
    virtual int GetKind() = 0;
    // The WKT of the layer file's own coordinate system; empty when it has none.
    virtual std::wstring GetCoordinateSystem() = 0;
    virtual int SetCoordinateSystem(const std::wstring& wkt) {
        (void)wkt;
        return 0;
    }
    // Draws the layer into the view with the view transform of the current map drawing (the
    // client rectangle, scale and centre are the ones it was set from); 1 when finished or
    // skipped, 0 when interrupted by waiting input.
    virtual int Draw(gdi::DeviceContext& dc, const gdi::Rect& client, double scale, double centreX,
                     double centreY) {
        (void)dc, (void)client, (void)scale, (void)centreX, (void)centreY;
        return 1;
    }

    bool shown = true; // a layer not shown is neither drawn nor hit
};

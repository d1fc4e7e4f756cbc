// A background picture served by a plug-in library chosen by the file's extension (raster_plugin.h).
// The library comes only from the program folder and only for an extension of letters and digits,
// so a file's name can pick no code from elsewhere. A layer whose plug-in gave no map object is
// not opened by the map. The plug-in's answers are trusted.
#pragma once

#include <string>

#include "app/map/map_layer.h"
#include "app/map/raster_plugin.h"
#include "platform/devices/loadable_library.h"

// The view through which a raster is shown in image pixels (the calibration dialog): the client
// rectangle, the visible image extent (x0, x1, y0, y1) and the zooms (screen pixels per image pixel).
struct ImageViewport {
    ImageViewport(const gdi::Rect& client, double zoom, double centreX, double centreY);
    gdi::Point ImageToScreen(double x, double y) const;
    void ScreenToImage(const gdi::Point& p, int& x, int& y) const;

    gdi::Rect client;
    double x0, x1, y0, y1;
    double xZoom, yZoom;
};

class RasterLayer : public MapLayer {
public:
    static constexpr int kWktLength = 2048;

    explicit RasterLayer(const std::wstring& path);
    ~RasterLayer() override;

    std::wstring GetName() override { return name_; }
    std::wstring GetFileName() override { return path_; }
    int GetKind() override { return kRaster; }
    // The plug-in's WKT, with the datum name "WGS_1984" as "WGS 84" and latitude-first axes turned
    // to longitude first; empty without a plug-in map.
    std::wstring GetCoordinateSystem() override;

    // Paints the part of the raster in view, north up, through the plug-in; 1 (never interrupted).
    int Draw(gdi::DeviceContext& dc, const gdi::Rect& client, double scale, double centreX,
             double centreY) override;
    // Paints the raster in image pixels at `zoom` around image point (centreX, centreY).
    void DrawImage(gdi::DeviceContext& dc, const gdi::Rect& client, double zoom, double centreX, double centreY);
    // The plug-in's extents (xmin, xmax, ymin, ymax / x0, x1, y0, y1); 0 without a plug-in map.
    int GetMapExtent(double extent[4]);
    int GetImageExtent(double extent[4]);

    // The plug-in's calibration operations; 0 without a plug-in map.
    virtual int SetCalibration(const void* points, int count, const char* wkt);
    virtual int GetCalibrationPointCount();
    virtual int GetCalibration(void* points, int count, char* wkt, int wktSize);

    bool HasPluginMap() const { return map_ != nullptr; }
    // 0 without a plug-in map, else the plug-in's answer.
    int IsGeoreferenced();
    // Tells the plug-in the layer's index in the raster list.
    void NotifyPlugin(int rasterIndex);

    // The library that serves a file name's extension: "<ext>.dll" in the program folder; empty
    // when the extension is missing or holds anything but letters and digits.
    static std::wstring PluginName(const std::wstring& path);

private:
    std::wstring path_;
    std::wstring name_;
    devices::LoadableLibrary module_;
    RasterPluginMap* map_ = nullptr;
    std::wstring wkt_;
};

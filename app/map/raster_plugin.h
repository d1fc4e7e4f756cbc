/* The C interface of a raster background plug-in: a shared library in the program folder, named
 * after the raster file's extension ("tif.dll", or its host form "libtif.so"), that exports
 * OpenMap and CloseMap. OpenMap takes the raster file's host path in UTF-8 and returns a map object,
 * or null when it cannot serve the file. The object starts with a pointer to a table of functions
 * in the order below; the host never calls the first slot. Extents are xmin, xmax, ymin, ymax in
 * map units, or x0, x1, y0, y1 in image pixels (y grows downwards). Drawing paints a rectangle of
 * a 32-bit pixel target (0x00RRGGBB, rows top to bottom), which the host then copies into its
 * device context. Reference points are the calibration records of the host, passed through unread.
 * Texts other than the path are 8-bit in the ANSI code page. */
#ifndef VELTRA_RASTER_PLUGIN_H
#define VELTRA_RASTER_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct RasterPluginMap RasterPluginMap;

typedef struct RasterPixelTarget {
    uint32_t* pixels;
    int32_t width;
    int32_t height;
    int32_t stride; /* pixels from one row to the next */
} RasterPixelTarget;

typedef struct RasterPluginFunctions {
    void (*unused)(void);
    int (*SetCalibration)(RasterPluginMap* map, const void* points, int count, const char* wkt);
    int (*GetCalibrationPointCount)(RasterPluginMap* map);
    int (*GetCalibration)(RasterPluginMap* map, void* points, int count, char* wkt, int wktSize);
    const char* (*GetCoordinateSystem)(RasterPluginMap* map);
    void (*GetMapExtent)(RasterPluginMap* map, double extent[4]);
    void (*GetImageExtent)(RasterPluginMap* map, double extent[4]);
    void (*DrawMapPart)(RasterPluginMap* map, RasterPixelTarget* target, int left, int top, int right, int bottom,
                        double x0, double x1, double y0, double y1);
    void (*DrawImagePart)(RasterPluginMap* map, RasterPixelTarget* target, int left, int top, int right, int bottom,
                          double x0, double x1, double y0, double y1);
    void (*NotifyLayer)(RasterPluginMap* map, int rasterIndex);
    int (*IsGeoreferenced)(RasterPluginMap* map);
} RasterPluginFunctions;

struct RasterPluginMap {
    const RasterPluginFunctions* functions;
};

typedef RasterPluginMap* (*RasterOpenMapFunction)(const char* utf8Path);
typedef void (*RasterCloseMapFunction)(RasterPluginMap* map);

#ifdef __cplusplus
}
#endif

#endif

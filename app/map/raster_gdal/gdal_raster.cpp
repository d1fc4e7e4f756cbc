// The raster background plug-in over GDAL (raster_plugin.h). One library serves GeoTIFF, JPEG, PNG,
// BMP, GIF and JPEG 2000 files, installed beside the program under the name of each extension.
//
// A raster is placed on the map by its own geotransform, by a world file beside it (read by the
// GDAL drivers), or by a calibration of at least three reference points, fitted as an affine
// transform (GDALGCPsToGeoTransform). A calibration is kept in GDAL's ".aux.xml" side file as
// GCPs with their IDs, with the coordinate-system text exactly as given in a metadata item, so
// that the calibration dialog gets back what it saved. Only the drivers of those formats may open
// a file, so a file named ".tif" cannot make GDAL read other files (a VRT, for one).
//
// Drawing samples the nearest source pixel of each target pixel, as GDAL's own RasterIO does with
// nearest resampling, over overviews when the view shows the raster reduced. RGB, palette and grey
// bands are drawn; pixels that are transparent (alpha 0, a transparent palette entry) or no data
// leave the target as it was.
#include "app/map/raster_plugin.h"

#include <gdal.h>
#include <gdal_alg.h>
#include <ogr_srs_api.h>
#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kWktItem = "CALIBRATION_WKT";
constexpr const char* kWktDomain = "VELTRA";
constexpr int kRefPointSize = 56;
constexpr int kRefPointIdSize = 20;

struct GdalMap {
    RasterPluginMap base;
    GDALDatasetH dataset = nullptr;
    double transform[6] = {0, 1, 0, 0, 0, 1};
    bool georeferenced = false;
    int width = 0, height = 0;
    int layerIndex = -1;
    std::string wkt; // the reported system
};

GdalMap* Self(RasterPluginMap* map) {
    return reinterpret_cast<GdalMap*>(map);
}

// The ESRI form of a coordinate-system text (the ".prj" form); empty when GDAL cannot read it.
std::string EsriWkt(const char* wkt) {
    if (wkt == nullptr || *wkt == '\0')
        return {};
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    std::string result;
    if (OSRSetFromUserInput(srs, wkt) == OGRERR_NONE && OSRMorphToESRI(srs) == OGRERR_NONE) {
        char* text = nullptr;
        if (OSRExportToWkt(srs, &text) == OGRERR_NONE && text != nullptr)
            result = text;
        CPLFree(text);
    }
    OSRDestroySpatialReference(srs);
    return result;
}

// Places the raster: its own transform (or world file), else the fit of its GCPs.
void Locate(GdalMap& m) {
    m.georeferenced = false;
    const char* stored = GDALGetMetadataItem(m.dataset, kWktItem, kWktDomain);
    double gt[6];
    if (GDALGetGeoTransform(m.dataset, gt) == CE_None && !(gt[0] == 0 && gt[1] == 1 && gt[2] == 0 && gt[3] == 0 &&
                                                            gt[4] == 0 && gt[5] == 1)) {
        std::memcpy(m.transform, gt, sizeof gt);
        m.georeferenced = gt[1] != 0 && gt[5] != 0;
        m.wkt = EsriWkt(GDALGetProjectionRef(m.dataset));
    } else if (GDALGetGCPCount(m.dataset) >= 3 &&
               GDALGCPsToGeoTransform(GDALGetGCPCount(m.dataset), GDALGetGCPs(m.dataset), gt, TRUE)) {
        std::memcpy(m.transform, gt, sizeof gt);
        m.georeferenced = gt[1] != 0 && gt[5] != 0;
        m.wkt = stored != nullptr ? stored : EsriWkt(GDALGetGCPProjection(m.dataset));
    } else {
        m.wkt = stored != nullptr ? stored : std::string();
    }
}

int SetCalibration(RasterPluginMap* map, const void* points, int count, const char* wkt) {
    GdalMap& m = *Self(map);
    if (count < 0 || (count > 0 && points == nullptr))
        return 0;
    std::vector<GDAL_GCP> gcps(static_cast<size_t>(count));
    std::vector<std::string> ids(static_cast<size_t>(count));
    const auto* bytes = static_cast<const unsigned char*>(points);
    for (int i = 0; i < count; ++i) {
        const unsigned char* record = bytes + static_cast<size_t>(i) * kRefPointSize;
        char id[kRefPointIdSize + 1] = {};
        std::memcpy(id, record, kRefPointIdSize);
        ids[static_cast<size_t>(i)] = id;
        int32_t column, row;
        double x, y, z;
        std::memcpy(&column, record + 20, 4);
        std::memcpy(&row, record + 24, 4);
        std::memcpy(&x, record + 32, 8);
        std::memcpy(&y, record + 40, 8);
        std::memcpy(&z, record + 48, 8);
        GDAL_GCP& g = gcps[static_cast<size_t>(i)];
        g.pszId = ids[static_cast<size_t>(i)].data();
        g.pszInfo = const_cast<char*>("");
        g.dfGCPPixel = column;
        g.dfGCPLine = row;
        g.dfGCPX = x;
        g.dfGCPY = y;
        g.dfGCPZ = z;
    }
    const std::string projection = wkt != nullptr ? EsriWkt(wkt).empty() ? std::string() : std::string(wkt) : "";
    if (GDALSetGCPs(m.dataset, count, gcps.data(), projection.c_str()) != CE_None)
        return 0;
    GDALSetMetadataItem(m.dataset, kWktItem, wkt != nullptr ? wkt : "", kWktDomain);
    GDALFlushCache(m.dataset);
    Locate(m);
    return 1;
}

int GetCalibrationPointCount(RasterPluginMap* map) {
    return GDALGetGCPCount(Self(map)->dataset);
}

int GetCalibration(RasterPluginMap* map, void* points, int count, char* wkt, int wktSize) {
    GdalMap& m = *Self(map);
    const int stored = GDALGetGCPCount(m.dataset);
    const GDAL_GCP* gcps = GDALGetGCPs(m.dataset);
    auto* bytes = static_cast<unsigned char*>(points);
    for (int i = 0; i < std::min(count, stored) && bytes != nullptr; ++i) {
        unsigned char* record = bytes + static_cast<size_t>(i) * kRefPointSize;
        std::memset(record, 0, kRefPointSize);
        std::strncpy(reinterpret_cast<char*>(record), gcps[i].pszId ? gcps[i].pszId : "", kRefPointIdSize - 1);
        const int32_t column = static_cast<int32_t>(std::lround(gcps[i].dfGCPPixel));
        const int32_t row = static_cast<int32_t>(std::lround(gcps[i].dfGCPLine));
        std::memcpy(record + 20, &column, 4);
        std::memcpy(record + 24, &row, 4);
        std::memcpy(record + 32, &gcps[i].dfGCPX, 8);
        std::memcpy(record + 40, &gcps[i].dfGCPY, 8);
        std::memcpy(record + 48, &gcps[i].dfGCPZ, 8);
    }
    if (wkt != nullptr && wktSize > 0) {
        const char* text = GDALGetMetadataItem(m.dataset, kWktItem, kWktDomain);
        std::snprintf(wkt, static_cast<size_t>(wktSize), "%s", text != nullptr ? text : "");
    }
    return 1;
}

const char* GetCoordinateSystem(RasterPluginMap* map) {
    return Self(map)->wkt.c_str();
}

void GetMapExtent(RasterPluginMap* map, double extent[4]) {
    const GdalMap& m = *Self(map);
    const double* t = m.transform;
    double xs[4], ys[4];
    const double corners[4][2] = {{0, 0}, {double(m.width), 0}, {0, double(m.height)}, {double(m.width), double(m.height)}};
    for (int i = 0; i < 4; ++i) {
        xs[i] = t[0] + corners[i][0] * t[1] + corners[i][1] * t[2];
        ys[i] = t[3] + corners[i][0] * t[4] + corners[i][1] * t[5];
    }
    extent[0] = *std::min_element(xs, xs + 4);
    extent[1] = *std::max_element(xs, xs + 4);
    extent[2] = *std::min_element(ys, ys + 4);
    extent[3] = *std::max_element(ys, ys + 4);
}

void GetImageExtent(RasterPluginMap* map, double extent[4]) {
    extent[0] = 0;
    extent[1] = Self(map)->width;
    extent[2] = 0;
    extent[3] = Self(map)->height;
}

// The bands to draw: red, green, blue (the same band three times for grey and palette) and alpha.
struct Bands {
    GDALRasterBandH rgb[3] = {};
    GDALRasterBandH alpha = nullptr;
    GDALColorTableH palette = nullptr;
};

Bands ChooseBands(GDALDatasetH dataset) {
    Bands b;
    const int count = GDALGetRasterCount(dataset);
    for (int i = 1; i <= count; ++i) {
        GDALRasterBandH band = GDALGetRasterBand(dataset, i);
        switch (GDALGetRasterColorInterpretation(band)) {
        case GCI_RedBand:
            b.rgb[0] = band;
            break;
        case GCI_GreenBand:
            b.rgb[1] = band;
            break;
        case GCI_BlueBand:
            b.rgb[2] = band;
            break;
        case GCI_AlphaBand:
            b.alpha = band;
            break;
        default:
            break;
        }
    }
    if (!b.rgb[0] || !b.rgb[1] || !b.rgb[2]) {
        GDALRasterBandH first = count >= 1 ? GDALGetRasterBand(dataset, 1) : nullptr;
        if (count >= 3 && GDALGetRasterColorInterpretation(first) != GCI_PaletteIndex) {
            for (int i = 0; i < 3; ++i)
                b.rgb[i] = GDALGetRasterBand(dataset, i + 1);
        } else {
            b.rgb[0] = b.rgb[1] = b.rgb[2] = first;
            if (first != nullptr && GDALGetRasterColorInterpretation(first) == GCI_PaletteIndex)
                b.palette = GDALGetRasterColorTable(first);
        }
    }
    return b;
}

uint8_t ToByte(double v) {
    if (!(v > 0))
        return 0;
    return v >= 255 ? 255 : static_cast<uint8_t>(v);
}

// Reads the source window (floating, in pixels of the full raster) into the target rectangle
// with nearest resampling and paints the pixels that carry a colour.
void Paint(GdalMap& m, RasterPixelTarget* target, int left, int top, int right, int bottom, double sx, double sy,
           double sw, double sh) {
    if (target == nullptr || target->pixels == nullptr)
        return;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, target->width);
    bottom = std::min(bottom, target->height);
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0 || !(sw > 0) || !(sh > 0) || !std::isfinite(sx + sy + sw + sh))
        return;
    // Parts of the window off the raster are left alone: the window and the target shrink alike.
    double x0 = sx, y0 = sy, x1 = sx + sw, y1 = sy + sh;
    const double cx0 = std::max(x0, 0.0), cy0 = std::max(y0, 0.0);
    const double cx1 = std::min(x1, double(m.width)), cy1 = std::min(y1, double(m.height));
    if (!(cx1 > cx0) || !(cy1 > cy0))
        return;
    const double px = w / sw, py = h / sh; // target pixels per source pixel
    const int tl = left + static_cast<int>(std::ceil((cx0 - x0) * px - 1e-9));
    const int tt = top + static_cast<int>(std::ceil((cy0 - y0) * py - 1e-9));
    const int tr = left + static_cast<int>(std::floor((cx1 - x0) * px + 1e-9));
    const int tb = top + static_cast<int>(std::floor((cy1 - y0) * py + 1e-9));
    const int tw = std::min(tr, right) - tl, th = std::min(tb, bottom) - tt;
    if (tw <= 0 || th <= 0)
        return;
    GDALRasterIOExtraArg extra;
    INIT_RASTERIO_EXTRA_ARG(extra);
    extra.eResampleAlg = GRIORA_NearestNeighbour;
    extra.bFloatingPointWindowValidity = TRUE;
    extra.dfXOff = x0 + (tl - left) / px;
    extra.dfYOff = y0 + (tt - top) / py;
    extra.dfXSize = tw / px;
    extra.dfYSize = th / py;
    const int xoff = static_cast<int>(std::floor(extra.dfXOff));
    const int yoff = static_cast<int>(std::floor(extra.dfYOff));
    int xsize = static_cast<int>(std::ceil(extra.dfXOff + extra.dfXSize)) - xoff;
    int ysize = static_cast<int>(std::ceil(extra.dfYOff + extra.dfYSize)) - yoff;
    xsize = std::min(xsize, m.width - xoff);
    ysize = std::min(ysize, m.height - yoff);
    if (xoff < 0 || yoff < 0 || xsize <= 0 || ysize <= 0)
        return;
    const Bands bands = ChooseBands(m.dataset);
    if (bands.rgb[0] == nullptr)
        return;
    const size_t n = static_cast<size_t>(tw) * static_cast<size_t>(th);
    std::vector<double> values[3];
    std::vector<uint8_t> opaque(n, 1);
    for (int c = 0; c < 3; ++c) {
        if (c > 0 && bands.rgb[c] == bands.rgb[0]) {
            values[c] = values[0];
            continue;
        }
        values[c].resize(n);
        if (GDALRasterIOEx(bands.rgb[c], GF_Read, xoff, yoff, xsize, ysize, values[c].data(), tw, th, GDT_Float64, 0,
                           0, &extra) != CE_None)
            return;
        int hasNoData = 0;
        const double noData = GDALGetRasterNoDataValue(bands.rgb[c], &hasNoData);
        if (hasNoData)
            for (size_t i = 0; i < n; ++i)
                if (values[c][i] == noData)
                    opaque[i] = 0;
    }
    if (bands.alpha != nullptr) {
        std::vector<double> alpha(n);
        if (GDALRasterIOEx(bands.alpha, GF_Read, xoff, yoff, xsize, ysize, alpha.data(), tw, th, GDT_Float64, 0, 0,
                           &extra) == CE_None)
            for (size_t i = 0; i < n; ++i)
                if (alpha[i] <= 0)
                    opaque[i] = 0;
    }
    const int entries = bands.palette != nullptr ? GDALGetColorEntryCount(bands.palette) : 0;
    for (int row = 0; row < th; ++row) {
        uint32_t* line = target->pixels + static_cast<ptrdiff_t>(tt + row) * target->stride + tl;
        for (int col = 0; col < tw; ++col) {
            const size_t i = static_cast<size_t>(row) * static_cast<size_t>(tw) + static_cast<size_t>(col);
            if (!opaque[i])
                continue;
            uint8_t r, g, b;
            if (bands.palette != nullptr) {
                const double index = values[0][i];
                if (!(index >= 0) || index >= entries)
                    continue;
                const GDALColorEntry* e = GDALGetColorEntry(bands.palette, static_cast<int>(index));
                if (e == nullptr || e->c4 == 0)
                    continue;
                r = ToByte(e->c1), g = ToByte(e->c2), b = ToByte(e->c3);
            } else {
                r = ToByte(values[0][i]), g = ToByte(values[1][i]), b = ToByte(values[2][i]);
            }
            line[col] = (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
        }
    }
}

void DrawMapPart(RasterPluginMap* map, RasterPixelTarget* target, int left, int top, int right, int bottom,
                 double x0, double x1, double y0, double y1) {
    GdalMap& m = *Self(map);
    if (!m.georeferenced)
        return;
    double inverse[6];
    if (!GDALInvGeoTransform(m.transform, inverse))
        return;
    // The map extent's corners in source pixels (x0, y1 is the top-left of the target).
    const double px0 = inverse[0] + x0 * inverse[1] + y1 * inverse[2];
    const double py0 = inverse[3] + x0 * inverse[4] + y1 * inverse[5];
    const double px1 = inverse[0] + x1 * inverse[1] + y0 * inverse[2];
    const double py1 = inverse[3] + x1 * inverse[4] + y0 * inverse[5];
    Paint(m, target, left, top, right, bottom, std::min(px0, px1), std::min(py0, py1), std::fabs(px1 - px0),
          std::fabs(py1 - py0));
}

void DrawImagePart(RasterPluginMap* map, RasterPixelTarget* target, int left, int top, int right, int bottom,
                   double x0, double x1, double y0, double y1) {
    Paint(*Self(map), target, left, top, right, bottom, x0, y0, x1 - x0, y1 - y0);
}

void NotifyLayer(RasterPluginMap* map, int index) {
    Self(map)->layerIndex = index;
}

int IsGeoreferenced(RasterPluginMap* map) {
    return Self(map)->georeferenced ? 1 : 0;
}

const RasterPluginFunctions kFunctions = {nullptr,        SetCalibration, GetCalibrationPointCount,
                                          GetCalibration, GetCoordinateSystem, GetMapExtent,
                                          GetImageExtent, DrawMapPart,    DrawImagePart,
                                          NotifyLayer,    IsGeoreferenced};

} // namespace

// GDAL reads a pixel-interleaved block of every band at once: a small file declaring tens of
// thousands of bands asked for gigabytes to draw one strip. No image the program draws needs more.
constexpr double kMaxBlockBytes = 256.0 * 1024 * 1024;

static double BlockBytes(GDALDatasetH dataset) {
    GDALRasterBandH first = GDALGetRasterBand(dataset, 1);
    int blockX = 0, blockY = 0;
    GDALGetBlockSize(first, &blockX, &blockY);
    return double(blockX) * blockY * GDALGetRasterCount(dataset) *
           GDALGetDataTypeSizeBytes(GDALGetRasterDataType(first));
}

extern "C" __attribute__((visibility("default"))) RasterPluginMap* OpenMap(const char* utf8Path) {
    if (utf8Path == nullptr)
        return nullptr;
    static const bool registered = [] {
        GDALAllRegister();
        CPLSetErrorHandler(CPLQuietErrorHandler);
        return true;
    }();
    (void)registered;
    const char* const drivers[] = {"GTiff", "JPEG", "PNG", "BMP", "GIF", "JP2OpenJPEG", nullptr};
    GDALDatasetH dataset = GDALOpenEx(utf8Path, GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, nullptr, nullptr);
    if (dataset == nullptr)
        return nullptr;
    const int width = GDALGetRasterXSize(dataset), height = GDALGetRasterYSize(dataset);
    if (width <= 0 || height <= 0 || GDALGetRasterCount(dataset) < 1 || BlockBytes(dataset) > kMaxBlockBytes) {
        GDALClose(dataset);
        return nullptr;
    }
    auto* m = new GdalMap;
    m->base.functions = &kFunctions;
    m->dataset = dataset;
    m->width = width;
    m->height = height;
    Locate(*m);
    return &m->base;
}

extern "C" __attribute__((visibility("default"))) void CloseMap(RasterPluginMap* map) {
    if (map == nullptr)
        return;
    GdalMap* m = Self(map);
    GDALClose(m->dataset);
    delete m;
}

/*
 * Connects the map to a raster plug-in: the constructor turns the path's extension into a library
 * name, loads that library and asks OpenMap for a map object, whose function table serves the
 * later calls. If a step fails, map_ stays null and the methods do without it. Both drawing
 * methods intersect the raster's extent with the visible one, turn the result into a clipped
 * screen rectangle and let the plug-in paint a copy of those pixels, which is then written back.
 * Draw reads the visible extent from TheViewTransform, which must be set beforehand; DrawImage
 * derives it from its arguments.
 */
#include "app/map/raster_layer.h"

#include "app/map/view_transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <cwctype>

#include "platform/files/device_folders.h"
#include "platform/files/device_root.h"
#include "platform/text/code_page.h"

namespace {

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, or the loop would never end.
void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to) {
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

std::wstring RasterLayer::PluginName(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    const size_t dot = path.rfind(L'.');
    // A dot before the last backslash belongs to a folder: "\maps.v2\site" has no extension.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return {};
    const std::wstring extension = path.substr(dot + 1);
    if (extension.empty())
        return {};
    // The c < 128 test keeps out letters that a locale might also count as alphanumeric. Case is
    // kept, so "TIF" gives "TIF.dll".
    for (wchar_t c : extension)
        if (!(c < 128 && std::iswalnum(static_cast<wint_t>(c))))
            return {};
    return files::BesideProgram(extension + L".dll");
}

RasterLayer::RasterLayer(const std::wstring& path) : path_(path) {
    const size_t slash = path.rfind(L'\\');
    name_ = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name_.rfind(L'.');
    // Only the last extension goes: "\maps\a.b.tif" is named "a.b".
    if (dot != std::wstring::npos)
        name_.erase(dot);

    const std::wstring plugin = PluginName(path);
    std::string hostPath;
    if (plugin.empty() || !files::ToHostPath(path, hostPath) || !module_.Load(plugin))
        return;
    auto open = module_.Function<RasterOpenMapFunction>("OpenMap");
    if (open != nullptr)
        map_ = open(hostPath.c_str());
    if (map_ != nullptr && map_->functions == nullptr)
        map_ = nullptr; // an object without its table cannot be used, nor closed safely
}

// module_ is destroyed after this body has run, so the library is still loaded while CloseMap
// frees the object it made.
RasterLayer::~RasterLayer() {
    if (map_ != nullptr)
        if (auto close = module_.Function<RasterCloseMapFunction>("CloseMap"))
            close(map_);
}

std::wstring RasterLayer::GetCoordinateSystem() {
    if (map_ == nullptr)
        return {};
    const char* wkt = map_->functions->GetCoordinateSystem(map_);
    std::wstring text = wkt != nullptr ? text::AnsiToWide(wkt) : std::wstring();
    // Replaces every occurrence, also inside longer names: "GCS_WGS_1984" becomes "GCS_WGS 84".
    // The axis pair below must match to the letter, without spaces.
    ReplaceAll(text, L"WGS_1984", L"WGS 84");
    ReplaceAll(text, L"AXIS[\"Lat\",NORTH],AXIS[\"Long\",EAST]", L"AXIS[\"Long\",East],AXIS[\"Lat\",North]");
    // Cut after the replacements, to at most 2047 characters.
    if (text.size() > static_cast<size_t>(kWktLength - 1))
        text.resize(kWktLength - 1);
    wkt_ = text;
    return wkt_;
}

int RasterLayer::SetCalibration(const void* points, int count, const char* wkt) {
    return map_ != nullptr ? map_->functions->SetCalibration(map_, points, count, wkt) : 0;
}

int RasterLayer::GetCalibrationPointCount() {
    return map_ != nullptr ? map_->functions->GetCalibrationPointCount(map_) : 0;
}

int RasterLayer::GetCalibration(void* points, int count, char* wkt, int wktSize) {
    return map_ != nullptr ? map_->functions->GetCalibration(map_, points, count, wkt, wktSize) : 0;
}

int RasterLayer::IsGeoreferenced() {
    return map_ != nullptr ? map_->functions->IsGeoreferenced(map_) : 0;
}

void RasterLayer::NotifyPlugin(int rasterIndex) {
    if (map_ != nullptr)
        map_->functions->NotifyLayer(map_, rasterIndex);
}

// r.right and r.bottom serve as width and height, so the client is taken to start at (0, 0). Width
// 200 at zoom 2 around x = 100 shows image columns 50 to 150. The zoom must not be zero.
ImageViewport::ImageViewport(const gdi::Rect& r, double zoom, double centreX, double centreY)
    : client(r), xZoom(zoom), yZoom(zoom) {
    x0 = centreX - r.right / (2 * zoom);
    x1 = centreX + r.right / (2 * zoom);
    y0 = centreY - r.bottom / (2 * zoom);
    y1 = centreY + r.bottom / (2 * zoom);
}

namespace {
// Cut toward zero, held inside the screen range.
int ScreenInt(double v) {
    // NaN would pass through clamp, and converting it to int is undefined.
    if (std::isnan(v))
        return 0;
    // With both ends held to 1e9, even the difference of two results (at most 2e9) fits an int.
    return static_cast<int>(std::clamp(std::trunc(v), -1e9, 1e9));
}

// Paints a screen rectangle of `dc` through a plug-in: the target starts as the view's pixels, so
// what the plug-in leaves alone (transparent and no-data pixels) stays as it was.
template <typename Paint>
void PaintThroughTarget(gdi::DeviceContext& dc, gdi::Rect r, Paint paint) {
    gdi::Bitmap& bitmap = dc.Target();
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, bitmap.Width());
    r.bottom = std::min(r.bottom, bitmap.Height());
    if (r.IsEmpty())
        return;
    // Widened before multiplying, so the product is not computed in int. Rows are packed: the
    // width is also the stride below.
    std::vector<uint32_t> pixels(static_cast<size_t>(r.Width()) * static_cast<size_t>(r.Height()));
    bitmap.ReadPixels(r.left, r.top, r.Width(), r.Height(), pixels.data(), r.Width());
    RasterPixelTarget target{pixels.data(), r.Width(), r.Height(), r.Width()};
    // The plug-in paints in target coordinates: the rectangle from (0, 0).
    paint(target, r.Width(), r.Height());
    bitmap.WritePixels(r.left, r.top, r.Width(), r.Height(), pixels.data(), r.Width());
}
} // namespace

gdi::Point ImageViewport::ImageToScreen(double x, double y) const {
    return {ScreenInt((x - x0) * xZoom), ScreenInt((y - y0) * yZoom)};
}

// Inverse of ImageToScreen up to the cut: with x0 = 50 and zoom 4, screen 10 gives 52.5, so column
// 52.
void ImageViewport::ScreenToImage(const gdi::Point& p, int& x, int& y) const {
    x = ScreenInt(p.x / xZoom + x0);
    y = ScreenInt(p.y / yZoom + y0);
}

// On 0 the array is left untouched, so the result must be checked before reading it.
int RasterLayer::GetMapExtent(double extent[4]) {
    if (map_ == nullptr)
        return 0;
    map_->functions->GetMapExtent(map_, extent);
    return 1;
}

int RasterLayer::GetImageExtent(double extent[4]) {
    if (map_ == nullptr)
        return 0;
    map_->functions->GetImageExtent(map_, extent);
    return 1;
}

int RasterLayer::Draw(gdi::DeviceContext& dc, const gdi::Rect& client, double scale, double centreX,
                      double centreY) {
    (void)scale, (void)centreX, (void)centreY;
    if (map_ == nullptr || !IsGeoreferenced())
        return 1;
    double e[4];
    map_->functions->GetMapExtent(map_, e);
    const ViewTransform& t = TheViewTransform;
    const double xmin = std::max(e[0], t.xmin), xmax = std::min(e[1], t.xmax);
    const double ymin = std::max(e[2], t.ymin), ymax = std::min(e[3], t.ymax);
    // Written as negations so that a NaN in the plug-in's extent also ends here.
    if (!(xmax > xmin) || !(ymax > ymin))
        return 1;
    int left, top, right, bottom;
    // Map y grows upward and screen y downward, so ymax gives the top edge and ymin the bottom.
    MapToScreenXY(xmin, ymax, left, top);
    MapToScreenXY(xmax, ymin, right, bottom);
    gdi::Rect r{std::max(left, client.left), std::max(top, client.top), std::min(right, client.right),
                std::min(bottom, client.bottom)};
    if (r.IsEmpty())
        return 1;
    // The map extent of the clipped rectangle, so the plug-in's picture lands where the view has it.
    double cx0, cy1, cx1, cy0;
    ScreenToMapXY(r.left, r.top, cx0, cy1);
    ScreenToMapXY(r.right, r.bottom, cx1, cy0);
    // An edge the client did not clip keeps its exact map value instead of one derived from a
    // whole pixel; a clipped edge takes the value converted back. At 10 m per pixel, a raster
    // starting at x = 500000 on pixel 6 but clipped at pixel 10 is asked for from about 500040.
    const double x0 = r.left == left ? xmin : cx0, x1 = r.right == right ? xmax : cx1;
    const double y1 = r.top == top ? ymax : cy1, y0 = r.bottom == bottom ? ymin : cy0;
    PaintThroughTarget(dc, r, [&](RasterPixelTarget& target, int w, int h) {
        map_->functions->DrawMapPart(map_, &target, 0, 0, w, h, x0, x1, y0, y1);
    });
    return 1;
}

void RasterLayer::DrawImage(gdi::DeviceContext& dc, const gdi::Rect& client, double zoom, double centreX,
                            double centreY) {
    // Tested before the viewport divides by the zoom; NaN is refused too.
    if (map_ == nullptr || !(zoom > 0))
        return;
    const ImageViewport view(client, zoom, centreX, centreY);
    double e[4];
    map_->functions->GetImageExtent(map_, e);
    const double x0 = std::max(std::trunc(e[0]), view.x0), x1 = std::min(std::trunc(e[1]), view.x1);
    const double y0 = std::max(std::trunc(e[2]), view.y0), y1 = std::min(std::trunc(e[3]), view.y1);
    if (!(x1 > x0) || !(y1 > y0))
        return;
    // Image rows grow downward like screen rows, so (x0, y0) is the upper left corner and nothing
    // is flipped, unlike in Draw.
    const gdi::Point a = view.ImageToScreen(x0, y0);
    const gdi::Point b = view.ImageToScreen(x1, y1);
    gdi::Rect r{std::max(a.x, client.left), std::max(a.y, client.top), std::min(b.x, client.right),
                std::min(b.y, client.bottom)};
    if (r.IsEmpty())
        return;
    // The image range is passed as it was before the client clipping. For a client starting at (0,
    // 0) they agree, because the range was already limited to the view.
    PaintThroughTarget(dc, r, [&](RasterPixelTarget& target, int w, int h) {
        map_->functions->DrawImagePart(map_, &target, 0, 0, w, h, x0, x1, y0, y1);
    });
}

#include "app/map/raster_layer.h"

#include <cwctype>

#include "platform/files/device_folders.h"
#include "platform/files/device_root.h"
#include "platform/text/code_page.h"

namespace {

void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to) {
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

std::wstring RasterLayer::PluginName(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return {};
    const std::wstring extension = path.substr(dot + 1);
    if (extension.empty())
        return {};
    for (wchar_t c : extension)
        if (!(c < 128 && std::iswalnum(static_cast<wint_t>(c))))
            return {};
    return files::BesideProgram(extension + L".dll");
}

RasterLayer::RasterLayer(const std::wstring& path) : path_(path) {
    const size_t slash = path.rfind(L'\\');
    name_ = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name_.rfind(L'.');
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
    ReplaceAll(text, L"WGS_1984", L"WGS 84");
    ReplaceAll(text, L"AXIS[\"Lat\",NORTH],AXIS[\"Long\",EAST]", L"AXIS[\"Long\",East],AXIS[\"Lat\",North]");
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

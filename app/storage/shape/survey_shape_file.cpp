/*
 * Ties a map to one survey layer over a shapefile and carries the coordinate system between the
 * map and its files. Open takes the WKT from the ".wkt" file, while SetCoordinateSystem and Save
 * write the map's WKT to both ".wkt" and ".prj". Open and Save add the layer, which
 * SetCoordinateSystem needs before it writes any file.
 */
#include "app/storage/shape/survey_shape_file.h"

#include <cstdio>
#include <memory>

#include "app/map/shape_layer.h"
#include "platform/files/file_modes.h"
#include "platform/text/code_page.h"

namespace {

// The ".wkt" path: everything from the last '.' replaced; empty for a path without one.
std::wstring WktPath(const std::wstring& path) {
    const size_t dot = path.find_last_of(L'.');
    return dot == std::wstring::npos ? std::wstring() : path.substr(0, dot) + L".wkt";
}

} // namespace

SurveyShapeFile::SurveyShapeFile(int geometryKind) : geometryKind_(geometryKind) {
    // The qualified call sets the map's WKT alone, without the search for a layer and the file
    // writes of the override below.
    Map::SetCoordinateSystem(L"");
}

int SurveyShapeFile::Open(const std::wstring& path) {
    InstallShapeFileMessages();
    auto layer = std::make_unique<SurveyShapeLayer>(path);
    if (layer->Storage().Open() != 1)
        return 0;
    layer->LoadDisplaySettings();
    // The unique_ptr frees the layer if AddLayer refuses it; release comes only after success,
    // when the map holds it.
    if (AddLayer(layer.get()) == -1)
        return 0;
    layer.release();
    const std::wstring wktPath = WktPath(path);
    std::wstring wkt;
    if (!wktPath.empty()) {
        files::UniqueFile file(files::OpenFile(wktPath, "r"));
        char line[2048];
        if (file && std::fgets(line, sizeof line, file.get()) != nullptr) {
            wkt = text::AnsiToWide(line);
            // Only a line break is dropped: a last line without one keeps all its text.
            if (!wkt.empty() && wkt.back() == L'\n')
                wkt.pop_back();
        }
    }
    // Qualified again, so that opening a job does not rewrite the files just read.
    Map::SetCoordinateSystem(wkt);
    return 1;
}

int SurveyShapeFile::SetCoordinateSystem(const std::wstring& wkt) {
    Map::SetCoordinateSystem(wkt);
    auto* layer = GetVectorLayerCount() > 0 ? dynamic_cast<SurveyShapeLayer*>(GetVectorLayer(0)) : nullptr;
    if (layer == nullptr)
        return 1;
    const std::wstring wktPath = WktPath(layer->GetFileName());
    const bool wktWritten =
        wktPath.empty() || files::WriteAnsiTextFile(wktPath, std::wstring(GetCoordinateSystem()) + L"\n");
    // The ".prj" write comes first in the condition, so it is tried even when the ".wkt" write
    // failed; 1 needs both.
    return layer->Storage().SetCoordinateSystem(GetCoordinateSystem()) == 1 && wktWritten ? 1 : 0;
}

int SurveyShapeFile::Save(const std::wstring& path) {
    // Creating the files again would replace the job's data with an empty layer.
    if (GetVectorLayerCount() > 0)
        return 1;
    InstallShapeFileMessages();
    auto layer = std::make_unique<SurveyShapeLayer>(path);
    // The 1 asks for heights: geometry kind 1 becomes shape type 11. A kind of 0 fails here.
    if (layer->Storage().Create(geometryKind_, 1) != 1)
        return 0;
    layer->Storage().SetCoordinateSystem(GetCoordinateSystem());
    if (AddLayer(layer.get()) == -1)
        return 0;
    layer.release();
    const std::wstring wktPath = WktPath(path);
    if (!wktPath.empty())
        files::WriteAnsiTextFile(wktPath, std::wstring(GetCoordinateSystem()) + L"\n");
    return 1;
}

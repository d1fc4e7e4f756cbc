/*
 * Maps a file extension to the functions that make, create and open a vector layer of that format.
 * A caller finds a row with FindVectorFormat, builds the layer with its make, and hands that same
 * layer to the row's create or open. The create and open functions defined here cast the layer to
 * the class their own row makes, without a check, so functions of different rows must not be
 * mixed.
 */
#include "app/map/vector_format.h"

#include <cwctype>

#include "app/map/csv_layer.h"
#include "app/map/shape_layer.h"
#include "app/storage/mif/mif_layer.h"
#include "app/storage/osm/osm_layer_imitation.h"
#include "platform/ui/message_box.h"

namespace {

std::unique_ptr<VectorLayer> MakeCsvLayer(const std::wstring& path) {
    return std::make_unique<CsvLayer>(path);
}

// The storage takes the map's system first: it writes it as the file's first line.
int CreateCsvLayer(VectorLayer& layer, int geometryKind, int hasZ, const wchar_t* wkt) {
    CsvGisStorage& storage = static_cast<CsvLayer&>(layer).Storage();
    if (storage.SetCoordinateSystem(wkt) != 1)
        return 0;
    return storage.Create(geometryKind, hasZ);
}

std::unique_ptr<VectorLayer> MakeOsmLayer(const std::wstring& path) {
    return std::make_unique<Osm::LayerImitation>(path);
}

// An OpenStreetMap file loads on its own thread; it is never created.
int StartOsmLayer(VectorLayer& layer) {
    return static_cast<Osm::LayerImitation&>(layer).StartLoading();
}

std::unique_ptr<VectorLayer> MakeShapeLayer(const std::wstring& path) {
    // The handler is in place before the layer exists, so a failure reported while the layer is
    // built already reaches the message box.
    InstallShapeFileMessages();
    return std::make_unique<ShapeLayer>(path);
}

// The new shapefile takes the map's system as its ".prj" (a layer without one still opens).
int CreateShapeLayer(VectorLayer& layer, int geometryKind, int hasZ, const wchar_t* wkt) {
    ShapeStorage& storage = static_cast<ShapeLayer&>(layer).Storage();
    if (storage.Create(geometryKind, hasZ) != 1)
        return 0;
    storage.SetCoordinateSystem(wkt);
    return 1;
}

void ShowMapViewFailure(const std::wstring& text, const std::wstring& title) {
    ui::MessageBox(text, ui::MbOk | ui::MbIconInformation, title);
}

// The ".osm" row has a null create, so a caller must test it before the call; the other rows leave
// open null.
const VectorFormat kFormats[] = {
    {L".shp", MakeShapeLayer, CreateShapeLayer},
    {L".csv", MakeCsvLayer, CreateCsvLayer},
    {L".mif", MifLayer::Make, MifLayer::CreateStorage},
    {L".osm", MakeOsmLayer, nullptr, StartOsmLayer},
};

bool SameText(const std::wstring& a, const wchar_t* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != L'\0'; ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    // Both texts must end together: ".shpx" agrees with ".shp" for four characters but is longer,
    // so it does not match.
    return i == a.size() && b[i] == L'\0';
}

} // namespace

void InstallShapeFileMessages() { SetMapViewFailureHandler(ShowMapViewFailure); }

// The result points into the static table and is not to be freed. The dot is part of the
// comparison, so "shp" finds nothing.
const VectorFormat* FindVectorFormat(const std::wstring& extension) {
    for (const VectorFormat& format : kFormats)
        if (SameText(extension, format.extension))
            return &format;
    return nullptr;
}

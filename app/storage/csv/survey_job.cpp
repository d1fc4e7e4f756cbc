/*
 * Opening and saving both clear the map, then build its layer through OpenLayer, which destroys
 * the layer again on any failure; later coordinate system changes go to the map first and from
 * there to the layer's storage.
 */
#include "app/storage/csv/survey_job.h"

#include "app/storage/csv/survey_layer.h"

#include <memory>

int SurveyJob::Open(const std::wstring& path) {
    CloseAll();
    MapLayer* layer = OpenLayer(path, false, kGeometryPoint, 1, true);
    if (layer == nullptr)
        return 0;
    // The base version is called because this class's override would write the text just read back
    // to the file.
    Map::SetCoordinateSystem(layer->GetCoordinateSystem());
    return 1;
}

int SurveyJob::Save(const std::wstring& path) {
    if (created_)
        return 0;
    CloseAll();
    if (GetLayerCount() != 0)
        return 0;
    if (OpenLayer(path, true, kGeometryPoint, 1, true) == nullptr)
        return 0;
    created_ = true;
    return 1;
}

MapLayer* SurveyJob::OpenLayer(const std::wstring& path, bool create, int geometryKind, int hasZ, bool add) {
    auto layer = std::make_unique<SurveyLayer>(path);
    SurveyStorage& storage = layer->Storage();
    if (!create && !storage.Open())
        return nullptr;
    if (create && (!storage.SetCoordinateSystem(GetCoordinateSystem()) || !storage.Create(geometryKind, hasZ)))
        return nullptr;
    // The map is handed a plain pointer while the unique_ptr still owns the layer, so a refusal
    // destroys it; release comes only after success.
    if (add && AddLayer(layer.get()) < 0)
        return nullptr; // no room: the layer goes, its file stays
    return layer.release();
}

int SurveyJob::SetCoordinateSystem(const std::wstring& wkt) {
    Map::SetCoordinateSystem(wkt);
    if (GetVectorLayerCount() != 1)
        return 0;
    auto* layer = dynamic_cast<SurveyLayer*>(GetVectorLayer(0));
    return layer != nullptr ? layer->Storage().SetCoordinateSystem(GetCoordinateSystem()) : 0;
}

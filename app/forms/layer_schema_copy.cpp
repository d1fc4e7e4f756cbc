/*
 * Rebuilds a layer under new field definitions in a second set of files. WriteSchemaCopy derives
 * the path, opens the new storage, adds the fields, then has `runCopy` carry the features across
 * through CopyFeatures. A field the storage refuses is reported and skipped, while a feature that
 * fails leaves the copy's name empty, which tells the caller not to use the copy.
 */
#include "app/forms/layer_schema_copy.h"

#include "app/map/map.h"
#include "app/map/vector_layer.h"
#include "app/storage/mif/mif_storage.h"

#include <algorithm>
#include <memory>

std::wstring SchemaCopyPath(const std::wstring& layerPath, const std::wstring& layerName) {
    const std::wstring key = layerName + L".";
    // The last match is taken because a folder may hold the same text: the name "a" in
    // "\a.b\a.shp" gives "\a.b\newa.shp".
    const size_t at = layerPath.rfind(key);
    // With an empty name the key would be a bare "." and would match the dot of the extension.
    if (layerName.empty() || at == std::wstring::npos)
        return {};
    std::wstring copy = layerPath;
    copy.replace(at, key.size(), L"new" + key);
    return copy;
}

namespace {

// Every feature of `source` into `target`, its values in the old fields and the new ones empty;
// false when one was not written.
bool CopyFeatures(VectorStorage& source, VectorStorage& target, int oldFields, int newFields) {
    AttributeValues values{};
    bool complete = true;
    for (int feature = 0; feature < source.GetFeatureCount(); ++feature) {
        // `values` is reused from feature to feature, so the slots past the old fields are emptied
        // each time: with 3 old and 5 new fields, slots 3 and 4.
        for (int slot = oldFields; slot < newFields; ++slot)
            values[slot] = AttributeValue{};
        GpsData gps{};
        source.ReadAttributes(feature, values, &gps);
        const int kind = source.GetFeatureKind(feature);
        if (kind == kGeometryNone || kind == kGeometryPoint) {
            MapPoint point;
            // `complete` stands last in the condition, so later features are still copied after
            // one has failed, yet the failure is not forgotten. The line branch does the same.
            complete = source.GetPoint(feature, point) == 1 && target.AddPoint(point, values, &gps) == 1 && complete;
        } else {
            std::unique_ptr<Line> line = source.NewLine();
            complete = line != nullptr && source.GetLine(feature, *line) == 1 && target.AddLine(*line, values) == 1 &&
                       complete;
        }
    }
    return complete;
}

} // namespace

SchemaCopyResult WriteSchemaCopy(Map& map, VectorLayer& old, const AttributeFieldDef* defs, int count,
                                 bool integerWidth, const std::function<void(int)>& refused,
                                 const std::function<void(const std::function<void()>&)>& runCopy) {
    SchemaCopyResult result;
    VectorStorage* source = old.GetStorage();
    const std::wstring path = SchemaCopyPath(old.GetFileName(), old.GetName());
    if (source == nullptr || path.empty())
        return result;
    // The map does not take this layer, so `opened` owns it and destroys it at each return below.
    std::unique_ptr<MapLayer> opened(map.OpenLayer(path, true, source->GetGeometryType(), source->HasZ(), false));
    auto* copy = dynamic_cast<VectorLayer*>(opened.get());
    VectorStorage* target = copy != nullptr ? copy->GetStorage() : nullptr;
    if (target == nullptr)
        return result;
    result.created = true;

    copy->ClearMandatoryFields();
    for (int i = 0; i < count; ++i) {
        const AttributeFieldDef& def = defs[i];
        if (target->AddField(def.type, def.name.c_str(), def.width, def.decimals) != 1) {
            refused(i);
            continue;
        }
        ++result.fieldsCreated;
        if (def.mandatory != 0)
            copy->AddMandatoryField(i);
    }

    if (integerWidth) {
        // The header's bounds are the old layer's, so coordinates keep their resolution.
        if (auto* mif = dynamic_cast<MifStorage*>(target)) {
            double extent[4] = {};
            source->GetExtent(extent);
            mif->SetExtent(extent[0], extent[1], extent[2], extent[3]);
        }
    }

    // Both counts mark positions in `values` in CopyFeatures, so neither may go past
    // kAttributeSlots.
    const int oldFields = std::min(source->GetFieldCount(), kAttributeSlots);
    const int newFields = std::min(result.fieldsCreated, kAttributeSlots);
    bool complete = true;
    // The lambda refers to locals of this function and `complete` is read soon after, so `runCopy`
    // must not return before the copy has run.
    runCopy([&] { complete = CopyFeatures(*source, *target, oldFields, newFields); });
    copy->SaveMandatoryFields();
    // A copy short of a feature must never replace the old files.
    if (complete)
        result.layerName = copy->GetName();
    return result;
}

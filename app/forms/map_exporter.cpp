/*
 * Copies the features of one map into another whose layers already exist, pairing layers by index.
 * Run walks layers and features, CopyFeature moves the geometry, and ExportValueText turns each
 * attribute value into text. The first failure ends the run; what was added by then stays in the
 * target.
 */
#include "app/forms/map_exporter.h"

#include "app/forms/form_ids.h"
#include "app/map/map.h"
#include "app/map/vector_layer.h"
#include "platform/ui/resources.h"

#include <algorithm>

// Only the date-with-time type gets the clock check; hour 24, for example, gives an empty text.
// Every other type goes straight to AttributeCellText.
std::wstring ExportValueText(int type, const AttributeValue& value, int decimals, const AttributeWords& words) {
    if (type == kFieldDateTime) {
        const int hour = value.dateTime[3], minute = value.dateTime[4], second = value.dateTime[5];
        // The locale's text needs a real clock time; the date checks alone do not give one.
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
            return {};
    }
    return AttributeCellText(type, value, decimals, TimeCellStyle::ZeroPadded, words);
}

// An empty resource string leaves the default word of AttributeWords in place.
MapExporter::MapExporter(Map& source, Map& target) : source_(source), target_(target) {
    const std::wstring yes = ui::LoadString(IDS_YES_WORD), no = ui::LoadString(IDS_NO_WORD);
    if (!yes.empty())
        words_.yes = yes;
    if (!no.empty())
        words_.no = no;
}

// Attributes are read before any geometry, so a feature with unreadable values adds nothing to the
// target.
bool MapExporter::CopyFeature(VectorStorage& from, VectorStorage& to, int feature) {
    AttributeValues values{};
    if (from.ReadAttributes(feature, values, nullptr) != 1)
        return false;
    AttributeValues texts{};
    // The slot arrays have a fixed size, so fields beyond kAttributeSlots are not copied.
    const int fields = std::min(from.GetFieldCount(), kAttributeSlots);
    for (int f = 0; f < fields; ++f)
        SetAttributeText(texts[f], ExportValueText(from.GetFieldType(f), values[f], from.GetFieldDecimals(f), words_));
    if (from.GetFeatureKind(feature) == kGeometryPoint) {
        MapPoint point{};
        return from.GetPoint(feature, point) == 1 && to.AddPoint(point, texts, nullptr) == 1;
    }
    // Anything that is not a point is treated as a line. Each storage creates its own line object,
    // so the vertices are copied one by one.
    std::unique_ptr<Line> line = from.NewLine();
    std::unique_ptr<Line> copy = to.NewLine();
    if (!line || !copy || from.GetLine(feature, *line) != 1)
        return false;
    for (int v = 0; v < line->GetPointCount(); ++v) {
        MapPoint vertex{};
        if (line->GetPoint(v, vertex) != 1 || copy->AddPoint(vertex) < 0)
            return false;
    }
    return to.AddLine(*copy, texts) == 1;
}

void MapExporter::Run() {
    // Success is withdrawn first and granted only after the last layer, so every early return
    // reports failure.
    succeeded_ = false;
    for (int k = 0; k < source_.GetVectorLayerCount(); ++k) {
        if (k >= target_.GetVectorLayerCount())
            return;
        auto* from = static_cast<VectorLayer*>(source_.GetVectorLayer(k))->GetStorage();
        auto* to = static_cast<VectorLayer*>(target_.GetVectorLayer(k))->GetStorage();
        if (from == nullptr || to == nullptr)
            return;
        for (int j = 0; j < from->GetFeatureCount(); ++j)
            if (!CopyFeature(*from, *to, j))
                return;
    }
    succeeded_ = true;
}

/*
 * Tells which fields hold photos, finds the position a feature's photos get, and stamps it into a
 * JPEG, keeping no state between calls.
 */
#include "app/frame/feature_photos.h"

#include "app/forms/attribute_text.h"
#include "app/frame/resource_ids.h"
#include "app/map/exif/jpeg_file.h"
#include "app/map/line.h"
#include "app/map/vector_storage.h"
#include "platform/ui/resources.h"
#include "platform/ui/wait_cursor.h"

bool IsPictureField(const std::wstring& fieldName) {
    return IsPictureName(fieldName, ui::LoadString(IDS_PICTURE));
}

bool GetFeatureGeotagPoint(VectorStorage& storage, int feature, MapPoint& point) {
    const int kind = storage.GetFeatureKind(feature);
    if (kind == 1) {
        return storage.GetPoint(feature, point) != 0;
    }
    if (kind != 2 && kind != 3) {
        return false;
    }
    // Lines and areas are both read through a Line.
    std::unique_ptr<Line> line = storage.NewLine();
    if (line == nullptr || !storage.GetLine(feature, *line) || line->GetPointCount() == 0) {
        return false;
    }
    // A line of 5 vertices gives vertex 4; the count of 0 refused above would give -1 here.
    return line->GetPoint(line->GetPointCount() - 1, point) != 0;
}

bool GeotagPhoto(const std::wstring& path, double latitude, double longitude, double height, double direction) {
    ui::WaitCursor wait;
    return Exif::GeotagJpegFile(path, latitude, longitude, height, direction) == 1;
}

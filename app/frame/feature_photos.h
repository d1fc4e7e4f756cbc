// The photos of a feature: which fields name them, the point they are stamped with, and the
// stamping itself under the wait cursor.
#pragma once

#include "app/map/map_point.h"

#include <string>

class VectorStorage;

// A picture field: its name is the text of string 352 ("Picture"), or that text followed by exactly
// two characters that read (as _wtol reads them) as 1 to 4 ("Picture01" .. "Picture04").
bool IsPictureField(const std::wstring& fieldName);

// The position a feature's photos are stamped with: a point's position, or a line's or an area's
// last vertex; false for an empty line or any other kind.
bool GetFeatureGeotagPoint(VectorStorage& storage, int feature, MapPoint& point);

// Writes a WGS 84 position and an image direction into the photo's EXIF block, under the
// application's wait cursor.
bool GeotagPhoto(const std::wstring& path, double latitude, double longitude, double height, double direction);

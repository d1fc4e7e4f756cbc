#include "app/map/vector_format.h"

#include <cwctype>

#include "app/map/vector_layer.h"

namespace {

// Shapefile, MIF and OpenStreetMap layers are vector formats whose storages are not part of this
// build yet: their files open as nothing rather than as rasters.
const VectorFormat kFormats[] = {
    {L".shp", nullptr, nullptr},
    {L".csv", nullptr, nullptr},
    {L".mif", nullptr, nullptr},
    {L".osm", nullptr, nullptr},
};

bool SameText(const std::wstring& a, const wchar_t* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != L'\0'; ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    return i == a.size() && b[i] == L'\0';
}

} // namespace

const VectorFormat* FindVectorFormat(const std::wstring& extension) {
    for (const VectorFormat& format : kFormats)
        if (SameText(extension, format.extension))
            return &format;
    return nullptr;
}

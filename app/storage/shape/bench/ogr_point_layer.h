// A new point layer written through GDAL's OGR: the peer our shapefile writes are timed against.
#pragma once

#include <ogr_api.h>

#include <string>
#include <vector>

struct OgrField {
    const char* name;
    OGRFieldType type;
    int width, precision;
};

// Creates the shapefile at `path` anew (an old one deleted) as a 3-D point layer with `fields`;
// its source (closed with OGR_DS_Destroy) and its layer in `layer`.
inline OGRDataSourceH CreateOgrPointLayer(const std::string& path, const std::vector<OgrField>& fields,
                                          OGRLayerH& layer) {
    OGRSFDriverH driver = OGRGetDriverByName("ESRI Shapefile");
    OGR_Dr_DeleteDataSource(driver, path.c_str());
    OGRDataSourceH source = OGR_Dr_CreateDataSource(driver, path.c_str(), nullptr);
    const std::string name = path.substr(path.find_last_of('/') + 1, path.rfind('.') - path.find_last_of('/') - 1);
    layer = OGR_DS_CreateLayer(source, name.c_str(), nullptr, wkbPoint25D, nullptr);
    for (const OgrField& f : fields) {
        OGRFieldDefnH d = OGR_Fld_Create(f.name, f.type);
        OGR_Fld_SetWidth(d, f.width);
        OGR_Fld_SetPrecision(d, f.precision);
        OGR_L_CreateField(layer, d, 1);
        OGR_Fld_Destroy(d);
    }
    return source;
}

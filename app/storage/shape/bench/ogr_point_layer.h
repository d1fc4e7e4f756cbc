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

// Appends a point with the fields id, name and height, and the day when the layer has a fourth
// field; false when OGR refuses it.
inline bool AddOgrPoint(OGRLayerH layer, double x, double y, double z, int id, double height) {
    OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
    OGR_F_SetFieldInteger(feature, 0, id);
    OGR_F_SetFieldString(feature, 1, "name");
    OGR_F_SetFieldDouble(feature, 2, height);
    if (OGR_F_GetFieldCount(feature) > 3)
        OGR_F_SetFieldDateTime(feature, 3, 2016, 3, 9, 0, 0, 0, 0);
    OGRGeometryH point = OGR_G_CreateGeometry(wkbPoint25D);
    OGR_G_SetPoint(point, 0, x, y, z);
    OGR_F_SetGeometryDirectly(feature, point);
    const bool added = OGR_L_CreateFeature(layer, feature) == OGRERR_NONE;
    OGR_F_Destroy(feature);
    return added;
}

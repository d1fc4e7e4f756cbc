// The fixed columns the CSV storages know by name: the 27 columns of a survey job (X, Y, Z and
// the 24 GPS data columns) and the 3 of a CSV GIS layer. Built once at start-up. A coordinate
// column reads its field into the point (the text in the ANSI code page, at most 250 bytes, as
// atof reads it: no number gives 0) and formats the point's member with "%.6lf"; GPS data
// columns have neither.
#pragma once

#include "app/map/map_point.h"

#include <string>
#include <vector>

struct CsvFieldDescriptor {
    enum Kind { Attribute = 0, Coordinate = 1, GpsDataColumn = 2 };

    std::wstring name;
    int fieldIndex = -1; // attribute slot fed by the column; -1 for schema columns
    int kind = Attribute;
    // Stores the field text into the point; always succeeds.
    bool (*pointReader)(MapPoint& point, const std::wstring& field) = nullptr;
    // The column's value of the point as text.
    std::wstring (*pointFormatter)(const MapPoint& point) = nullptr;
};

extern const std::vector<CsvFieldDescriptor> SurveyFieldSchema;
extern const std::vector<CsvFieldDescriptor> CsvGisFieldSchema;

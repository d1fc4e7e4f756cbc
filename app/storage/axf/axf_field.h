// The attribute fields of an AXF feature table, read from the catalog with their range constraints
// and coded-value domains. A coded field shows and takes descriptions while its column holds codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace SqlCompact {

class Model;

struct FieldInfo {
    std::wstring name; // the column name as the catalog gives it
    int decimals = 0;
    int width = 0;
    int type = -1; // 0 text, 1 numeric, 3 date, 4 date and time, 5 time, -1 other
    bool required = false;
    std::wstring domain; // the domain table; empty without coded values
    std::wstring codes;  // the domain table of a numeric field whose descriptions are no text: the
                         // column holds one of its codes, without a pick list
    double minimum = 0;
    double maximum = 0;
    bool hasRange = false;
};

// The field type of a catalog data_type (compared ignoring case).
int FieldTypeOfDataType(const std::wstring& dataType);
// Whether a column is an attribute field: its lower-cased name contains none of "axf_", the key
// column, the geometry column (when there is one) and "objectid".
bool IsAttributeColumn(const std::wstring& name, const std::wstring& keyColumn, const std::wstring& geometryColumn);

// The fields of a feature table in column order, at most `limit`.
std::vector<FieldInfo> ReadFields(Model& model, const std::wstring& featureTable, const std::wstring& geometryTable,
                                  const std::wstring& keyColumn, const std::wstring& geometryColumn, size_t limit);

// Lower case, character by character.
std::wstring LowerText(const std::wstring& text);

} // namespace SqlCompact

// Attribute fields the program fills by itself when a feature is logged: the quality of a point's
// fix (satellites, PDOP, status, HRMS, VRMS, as text through the CSV column tokens) and the size of
// a line or area (length, perimeter, area, numeric; measured by the logging code). A field is
// automatic when its name, its layer's geometry kind and its type match an entry of the table;
// look-ups return the first match in the table's order. Names come from the string table, so they
// follow the language of the interface; the fillers are bound to the English column names.
#pragma once

#include "app/map/attribute_value.h"
#include "app/storage/csv/csv_token.h"
#include "app/storage/gps_data.h"

#include <memory>
#include <string>
#include <vector>

class FillAttribute {
public:
    virtual void Fill(int field, AttributeValue* values, const GpsData* data) = 0;
    virtual ~FillAttribute() = default;
};

// Formats one member of the fix through the column token of its column name.
class GpsAttribute : public FillAttribute {
public:
    GpsAttribute(const std::wstring& column, const CsvToken::ColumnSet& columns) : token_(columns.Find(column)) {}
    // Slot `field` gets the token's text of `data` (at most 128 characters, terminated).
    void Fill(int field, AttributeValue* values, const GpsData* data) override;

private:
    CsvToken::Token& token_;
};

struct AutoAttributeField {
    std::wstring name;
    int kind;     // 1 point, 2 line, 3 area
    int type;     // 0 text, 1 numeric
    int width;
    int decimals;
    bool automatic; // filled from the fix; the add-field form takes width and decimals from here
    std::unique_ptr<FillAttribute> filler; // null for the size fields
};

// The display units the feature form shows HRMS and VRMS in.
struct AutoAttributeUnits {
    double linearUnitsPerMetre = 1; // of the job's coordinate system
    double distUnitsPerMetre = 1;   // of the user's display unit
    std::wstring shortName = L"m";
};

class AutoAttributeList {
public:
    AutoAttributeList();
    AutoAttributeList(const AutoAttributeList&) = delete;
    AutoAttributeList& operator=(const AutoAttributeList&) = delete;
    ~AutoAttributeList();

    // The first entry of that exact name whose kind is `kind` (any for 0) and whose type is `type`.
    const AutoAttributeField* FindField(const std::wstring& name, int kind, int type) const;
    bool HasField(const std::wstring& name, int kind, int type) const { return FindField(name, kind, type) != nullptr; }
    // The same whatever the type.
    const AutoAttributeField* FindFieldByName(const std::wstring& name, int kind) const;
    // The feature form's text of text slot `field`: a point's "HRMS" and "VRMS" (in the job's
    // linear unit) in the display unit with its name, anything else as stored.
    static std::wstring FormatForDisplay(const std::wstring& name, int kind, const AttributeValue* values, int field,
                                         const AutoAttributeUnits& units);
    const std::vector<AutoAttributeField>& Fields() const { return fields_; }

private:
    std::unique_ptr<CsvToken::ColumnSet> columns_;
    std::vector<AutoAttributeField> fields_;
};

/*
 * The constructor builds the table of self-filled fields, and look-ups walk it in order. A row
 * with a CSV column gets a filler that refers to a token inside columns_, so the column set has to
 * outlive the fillers. Fill turns a fix into slot text, and FormatForDisplay later converts stored
 * HRMS and VRMS text to the user's unit.
 */
#include "app/map/auto_attribute.h"

#include "platform/text/format.h"
#include "platform/ui/resources.h"

#include <cwchar>

void GpsAttribute::Fill(int field, AttributeValue* values, const GpsData* data) {
    // SetAttributeText takes the length from the terminator, hence the zeroed buffer and the
    // forced zero at its end.
    wchar_t buffer[128] = {};
    token_.Format(buffer, 128, nullptr, values, data);
    buffer[127] = L'\0';
    SetAttributeText(values[field], buffer);
}

AutoAttributeList::AutoAttributeList() : columns_(CsvToken::CreateGnssQualityTokens()) {
    struct Row {
        int id;
        const wchar_t* column; // null for the size fields
        int kind, type, width, decimals;
    };
    static const Row rows[] = {
        {149, L"Satellites", 1, 0, 3, 0}, {132, L"PDOP", 1, 0, 6, 0},  {648, L"Status", 1, 0, 10, 0},
        {532, L"HRMS", 1, 0, 8, 0},       {533, L"VRMS", 1, 0, 8, 0},  {371, nullptr, 2, 1, 15, 3},
        {370, nullptr, 3, 1, 15, 3},      {150, nullptr, 3, 1, 15, 6},
    };
    for (const Row& row : rows) {
        AutoAttributeField field{ui::LoadString(row.id), row.kind,         row.type, row.width, row.decimals,
                                 row.column != nullptr,  nullptr};
        if (row.column != nullptr)
            field.filler = std::make_unique<GpsAttribute>(row.column, *columns_);
        fields_.push_back(std::move(field));
    }
}

AutoAttributeList::~AutoAttributeList() {
    // The fillers point into the column set: they go first.
    for (AutoAttributeField& f : fields_)
        f.filler.reset();
}

const AutoAttributeField* AutoAttributeList::FindField(const std::wstring& name, int kind, int type) const {
    for (const AutoAttributeField& f : fields_)
        if (f.name == name && (kind == 0 || f.kind == kind) && f.type == type)
            return &f;
    return nullptr;
}

// With kind 0 a name that several rows share gives the earliest of them.
const AutoAttributeField* AutoAttributeList::FindFieldByName(const std::wstring& name, int kind) const {
    for (const AutoAttributeField& f : fields_)
        if (f.name == name && (kind == 0 || f.kind == kind))
            return &f;
    return nullptr;
}

std::wstring AutoAttributeList::FormatForDisplay(const std::wstring& name, int kind, const AttributeValue* values,
                                                 int field, const AutoAttributeUnits& units) {
    const wchar_t* stored = values[field].text;
    // The count stops at 250 even when the slot holds no terminator.
    std::wstring text(stored, wcsnlen(stored, kAttributeTextLength));
    if (kind != 1 || (name != L"HRMS" && name != L"VRMS"))
        return text;
    double value = 0;
    if (std::swscanf(text.c_str(), L"%lf", &value) != 1)
        value = 0;
    // With 3.28 job units and 100 display units per metre, "0.328" is 0.1 m and shows as 10.000. A
    // zero factor takes the value as metres already.
    const double metres = units.linearUnitsPerMetre != 0 ? value / units.linearUnitsPerMetre : value;
    return text::Format(L"%.3lf %ls", metres * units.distUnitsPerMetre, units.shortName.c_str());
}

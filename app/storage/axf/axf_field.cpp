/*
 * Turns the catalog rows of one feature table into FieldInfo records. ReadFields walks the table's
 * columns, drops those IsAttributeColumn rejects, derives type, width and decimals from the
 * catalog data, then lets ReadRange and ReadDomain complete the record through further catalog
 * queries. Those two follow constraint names from one catalog table to the next and leave the
 * record as it was when a link is absent. ReadDomain goes last because it replaces the type and
 * width with those of the description column.
 */
#include "app/storage/axf/axf_field.h"

#include <cwctype>

#include "app/storage/axf/axf_model.h"
#include "app/storage/axf/statement.h"
#include "platform/text/scan.h"

namespace SqlCompact {

namespace {

// The first row's text in column 0, when there is one and it is not NULL.
bool FirstText(Model& model, const Statement& sql, std::wstring& text) {
    // Next must answer 1 before the binder is asked, and && keeps that order. A null query, an
    // empty result and a NULL column all give false, so callers treat them alike as no constraint.
    std::unique_ptr<Query> query = model.CreateQuery(sql.GetSql());
    return query && query->Next() == 1 && query->GetRowBinder()->GetText(0, text);
}

// A range bound stored as text ("%lf") or as a number.
bool ReadBound(RowBinder& row, int column, double& value) {
    std::wstring text;
    // Text decides alone when it can be read: "12.5" gives 12.5, and text that does not scan gives
    // false without a try as a number.
    if (row.GetText(column, text))
        return text::Scan(text.c_str(), L"%lf", &value) == 1;
    return row.GetNumber(column, value);
}

// Takes two steps: the column's RANGE constraint gives a name, and that name finds the row of
// bounds. The constraint is looked up under the geometry table, while ReadDomain looks under the
// feature table.
void ReadRange(Model& model, const std::wstring& geometryTable, FieldInfo& field) {
    Statement find(L"select constraint_name from axf_table_constraints where table_name=? and column_name=? and "
                   L"constraint_type='RANGE'");
    find.BindText(geometryTable);
    find.BindText(field.name);
    std::wstring constraint;
    if (!FirstText(model, find, constraint))
        return;
    Statement range(L"select minimum_value, maximum_value from axf_range_constraints where constraint_name=?");
    range.BindText(constraint);
    std::unique_ptr<Query> query = model.CreateQuery(range.GetSql());
    if (!query || query->Next() != 1)
        return;
    RowBinder& row = *query->GetRowBinder();
    double value = 0;
    // A bound is copied out only after a successful read, so a failed second read cannot carry the
    // minimum over into the maximum.
    if (ReadBound(row, 0, value))
        field.minimum = value;
    if (ReadBound(row, 1, value))
        field.maximum = value;
    field.hasRange = true;
}

// Follows the column's foreign key: key_column_usage names the constraint, referential_constraints
// the table it points to, and that table is the domain. A column without a foreign key keeps its
// own type and width.
void ReadDomain(Model& model, const std::wstring& featureTable, FieldInfo& field) {
    Statement key(L"select constraint_name from information_schema.key_column_usage where table_name=? and "
                  L"column_name=?");
    key.BindText(featureTable);
    key.BindText(field.name);
    std::wstring constraint, domain;
    if (!FirstText(model, key, constraint))
        return;
    Statement reference(L"select unique_constraint_table_name from information_schema.referential_constraints "
                        L"where constraint_name=?");
    reference.BindText(constraint);
    if (!FirstText(model, reference, domain))
        return;
    Statement description(L"select data_type, character_maximum_length from information_schema.columns where "
                          L"table_name=? and column_name='description'");
    description.BindText(domain);
    std::unique_ptr<Query> query = model.CreateQuery(description.GetSql());
    if (!query || query->Next() != 1)
        return;
    RowBinder& row = *query->GetRowBinder();
    std::wstring dataType;
    row.GetText(0, dataType);
    // From here the field is typed by its descriptions, not its column: a smallint column whose
    // domain has nvarchar descriptions of length 50 becomes type 0 with width 50.
    field.type = FieldTypeOfDataType(dataType);
    int32_t length = 0;
    if (row.GetInt(1, length))
        field.width = length;
    // Reading attributes replaces a code by its description only for fields with a domain; a field
    // with codes alone gives its raw column value.
    if (field.type == 0)
        field.domain = domain;
    else
        field.codes = domain;
}

} // namespace

std::wstring LowerText(const std::wstring& text) {
    std::wstring out(text);
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

int FieldTypeOfDataType(const std::wstring& dataType) {
    const std::wstring type = LowerText(dataType);
    if (type == L"int" || type == L"smallint" || type == L"float")
        return 1;
    if (type == L"nvarchar")
        return 0;
    if (type == L"date")
        return 3;
    if (type == L"datetime")
        return 4;
    if (type == L"time")
        return 5;
    return -1;
}

bool IsAttributeColumn(const std::wstring& name, const std::wstring& keyColumn, const std::wstring& geometryColumn) {
    const std::wstring lower = LowerText(name);
    auto contains = [&](const std::wstring& part) { return lower.find(part) != std::wstring::npos; };
    // These are substring tests, so with "shape" as the geometry column, shape_x and shape_xmin
    // are rejected too. geometryColumn is searched as given and must come in lower case; an empty
    // one is skipped because an empty string is found in every name.
    return !contains(L"axf_") && !contains(LowerText(keyColumn)) &&
           (geometryColumn.empty() || !contains(geometryColumn)) && !contains(L"objectid");
}

std::vector<FieldInfo> ReadFields(Model& model, const std::wstring& featureTable, const std::wstring& geometryTable,
                                  const std::wstring& keyColumn, const std::wstring& geometryColumn, size_t limit) {
    std::vector<FieldInfo> fields;
    Statement sql(L"select column_name, data_type, character_maximum_length, numeric_precision, is_nullable from "
                  L"information_schema.columns where table_name=?");
    sql.BindText(featureTable);
    std::unique_ptr<Query> query = model.CreateQuery(sql.GetSql());
    // The limit counts accepted fields, not columns, and is tested before Next so that no row is
    // fetched beyond it.
    while (query && fields.size() < limit && query->Next() == 1) {
        RowBinder& row = *query->GetRowBinder();
        FieldInfo field;
        if (!row.GetText(0, field.name) || !IsAttributeColumn(field.name, keyColumn, geometryColumn))
            continue;
        std::wstring dataType, nullable;
        row.GetText(1, dataType);
        row.GetText(4, nullable);
        field.required = LowerText(nullable) == L"no";
        field.type = FieldTypeOfDataType(dataType);
        int32_t length = 0, precision = 0;
        const bool hasLength = row.GetInt(2, length);
        const bool hasPrecision = row.GetInt(3, precision);
        const std::wstring type = LowerText(dataType);
        if (field.type == 0 && hasLength)
            field.width = length;
        if (field.type == 1) {
            if (type == L"int") {
                field.decimals = 0;
                field.width = hasPrecision ? precision : 0;
            } else if (type == L"float") {
                // A float's precision counts mantissa bits: 24 bits carry about 7 decimal digits,
                // 53 about 15. Without a precision, or above 53, decimals stays 0.
                if (hasPrecision && precision <= 24)
                    field.decimals = 7;
                else if (hasPrecision && precision <= 53)
                    field.decimals = 15;
                field.width = 10;
            }
            ReadRange(model, geometryTable, field);
        }
        if (hasLength)
            field.width = length;
        // Must follow the range and width steps: they go by the column's own type, and after this
        // call a coded numeric column may have type 0 and the width of its descriptions.
        ReadDomain(model, featureTable, field);
        fields.push_back(std::move(field));
    }
    return fields;
}

} // namespace SqlCompact

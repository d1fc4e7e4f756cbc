// Column information from a column's declared type, as the provider reports it: the type names of
// the AXF databases (int, smallint, tinyint, bit, real, float, nvarchar(n), nchar(n), ntext, image,
// varbinary, datetime, date, time) map to their row-buffer types; any other name goes by SQLite's
// type affinity. A column without a declared type (an expression) goes by its value's storage class.
#pragma once

#include <string>
#include <string_view>

#include "platform/sqlce/sqlce_types.h"

namespace sqlce {

// The parts of a declared type: the lower-case base name ("integer" reads as "int") and the size
// in parentheses, -1 when none is given and -2 for "max".
struct DeclaredType {
    std::string base;
    long long size = -1;
};
DeclaredType ParseDeclaredType(std::string_view declared);

// Fills type, size, flags and precision of `column` from its declared type.
void DescribeDeclaredType(std::string_view declared, ColumnInfo& column);
// Fills them from an SQLite storage class (SQLITE_INTEGER ... SQLITE_NULL).
void DescribeStorageClass(int storageClass, ColumnInfo& column);

// The numeric precision the catalog lists for a base name (int 10, smallint 5, tinyint 3, real 24,
// float 53); -1 for names without one.
int NumericPrecision(const std::string& base);

} // namespace sqlce

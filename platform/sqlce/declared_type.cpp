/*
 * Reads a declared type into a base name and a size, and turns those into a row-buffer column
 * description. DescribeDeclaredType tries exact names first and then parts of names, and hands a
 * column without a name to DescribeStorageClass; the branches end in Set, which writes the
 * description's fields together. The catalog uses ParseDeclaredType and NumericPrecision too, so a
 * change to either shows both there and in the column descriptions or their agreement.
 */
#include "platform/sqlce/declared_type.h"

#include <sqlite3.h>

#include <cctype>

namespace sqlce {

namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Each of these fields is overwritten, so nothing stays from an earlier description. The
// precisions must agree with NumericPrecision, except that a type without one gets 0 here and -1
// there.
void Set(ColumnInfo& column, uint16_t type, uint32_t size, uint32_t flags = 0) {
    column.type = type;
    column.size = size;
    column.flags = flags;
    const int precision = type == kTypeI4 ? 10 : type == kTypeI2 ? 5 : type == kTypeUI1 ? 3 : type == kTypeR4 ? 24
                          : type == kTypeR8 ? 53 : 0;
    column.precision = static_cast<uint8_t>(precision);
    column.scale = 0;
}

} // namespace

// Does not fail: what it cannot read leaves the defaults. " NVARCHAR ( 50 )" gives "nvarchar" and
// 50.
DeclaredType ParseDeclaredType(std::string_view declared) {
    DeclaredType out;
    size_t i = 0;
    while (i < declared.size() && std::isspace(static_cast<unsigned char>(declared[i])))
        ++i;
    // The base name: words up to a parenthesis, blanks between them kept as one.
    std::string base;
    while (i < declared.size() && declared[i] != '(') {
        // The cast matters because the cctype functions are undefined for negative char values,
        // which non-ASCII bytes can be.
        const unsigned char c = static_cast<unsigned char>(declared[i++]);
        if (std::isspace(c)) {
            if (!base.empty() && base.back() != ' ')
                base += ' ';
        } else {
            base += static_cast<char>(std::tolower(c));
        }
    }
    // Removes the blank kept before a parenthesis or at the end, which would defeat the exact
    // comparisons.
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    if (base == "integer")
        base = "int";
    out.base = base;
    if (i < declared.size() && declared[i] == '(') {
        ++i;
        while (i < declared.size() && std::isspace(static_cast<unsigned char>(declared[i])))
            ++i;
        // The word ends at the first character that is no letter or digit, and the rest is
        // ignored: "decimal(10,2)" gives 10, and "nvarchar(-1)" gives an empty word and keeps -1.
        std::string word;
        while (i < declared.size() && std::isalnum(static_cast<unsigned char>(declared[i])))
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(declared[i++])));
        // The limit of nine digits keeps std::stoll from throwing on a huge number; a longer one
        // leaves the size at -1.
        if (word == "max") {
            out.size = -2;
        } else if (!word.empty() && word.size() <= 9 &&
                   word.find_first_not_of("0123456789") == std::string::npos) {
            out.size = std::stoll(word);
        }
    }
    return out;
}

// Expects a base name from ParseDeclaredType, since the comparison is exact and lower-case.
int NumericPrecision(const std::string& base) {
    if (base == "int")
        return 10;
    if (base == "smallint")
        return 5;
    if (base == "tinyint")
        return 3;
    if (base == "real")
        return 24;
    if (base == "float")
        return 53;
    return -1;
}

void DescribeDeclaredType(std::string_view declared, ColumnInfo& column) {
    const DeclaredType type = ParseDeclaredType(declared);
    const std::string& base = type.base;
    // The exact names must come before the substring tests below: "smallint" and "tinyint" contain
    // "int" and would otherwise be described as four bytes.
    if (base == "int") {
        Set(column, kTypeI4, 4);
    } else if (base == "smallint") {
        Set(column, kTypeI2, 2);
    } else if (base == "tinyint") {
        Set(column, kTypeUI1, 1);
    } else if (base == "bit") {
        Set(column, kTypeBool, 2);
    } else if (base == "real") {
        Set(column, kTypeR4, 4);
    } else if (base == "float") {
        Set(column, kTypeR8, 8);
    } else if (base == "nvarchar" || base == "nchar") {
        // nvarchar(50) gets size 50 and a bare nvarchar gets 1. What remains, such as "max", 0 or
        // 5000, becomes a long column.
        if (type.size > 0 && type.size <= 4000)
            Set(column, kTypeWStr, static_cast<uint32_t>(type.size));
        else if (type.size == -1)
            Set(column, kTypeWStr, 1);
        else
            Set(column, kTypeWStr, kLongSize, kColumnIsLong);
    } else if (base == "ntext") {
        Set(column, kTypeWStr, kLongSize, kColumnIsLong);
    } else if (base == "image" || base == "varbinary") {
        Set(column, kTypeBytes, kLongSize, kColumnIsLong);
    } else if (base == "datetime") {
        Set(column, kTypeDbTimestamp, 16);
    } else if (base == "date") {
        Set(column, kTypeDbDate, 6);
    } else if (base == "time") {
        Set(column, kTypeDbTime, 6);
    } else if (base.empty()) {
        // Without a name there is no value to judge by either, so SQLITE_NULL selects the text
        // default.
        DescribeStorageClass(SQLITE_NULL, column);
    } else if (Contains(base, "int")) {
        // SQLite's affinity rules, for names the AXF schema does not use.
        Set(column, kTypeI4, 4);
    } else if (Contains(base, "char") || Contains(base, "clob") || Contains(base, "text")) {
        // The size is not used here, so varchar(20) is a long column as well.
        Set(column, kTypeWStr, kLongSize, kColumnIsLong);
    } else if (Contains(base, "blob")) {
        Set(column, kTypeBytes, kLongSize, kColumnIsLong);
    } else {
        // SQLite's REAL and NUMERIC affinities both end here, so "decimal(10,2)" is described as a
        // double.
        Set(column, kTypeR8, 8);
    }
}

void DescribeStorageClass(int storageClass, ColumnInfo& column) {
    switch (storageClass) {
    case SQLITE_INTEGER:
        Set(column, kTypeI4, 4);
        break;
    case SQLITE_FLOAT:
        Set(column, kTypeR8, 8);
        break;
    case SQLITE_BLOB:
        Set(column, kTypeBytes, kLongSize, kColumnIsLong);
        break;
    // SQLITE_TEXT has no case of its own and lands here. 4000 is also the largest size a declared
    // nvarchar can have without becoming long.
    default:
        // Text, or a NULL that tells nothing: text read in one piece.
        Set(column, kTypeWStr, 4000);
        break;
    }
}

} // namespace sqlce

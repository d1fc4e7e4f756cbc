// Commands whose texts differ only in the literal a comparison gives (the access layer composes
// keys into its queries) share one prepared statement: the literal standing right after =, ==,
// <>, !=, <, <=, > or >= becomes a parameter bound to its value, so SQLite compares exactly as it
// would with the literal. Only queries (text starting with SELECT) are changed, and only after
// their first FROM outside parentheses: the result columns' names are the texts of their
// expressions, and a sub-query may name an outer query's columns. Anything else stays as written:
// literals elsewhere (ORDER BY 1, LIMIT, function arguments, IN lists), signed numbers, blobs,
// hexadecimal and out-of-range integers, and every command that already holds parameters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sqlce {

struct SqlParameter {
    std::variant<int64_t, double, std::string> value; // text without its quotes, '' undoubled
    std::string literal;                              // as written
    size_t position = 0;                              // of its "?" in the normalised text
};

struct NormalizedSql {
    std::string text;
    std::vector<SqlParameter> parameters;
};

NormalizedSql NormalizeSql(std::string_view sql);

} // namespace sqlce

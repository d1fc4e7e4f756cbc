/*
 * Runs a table of commands through NormalizeSql and checks the new text, the values bound and the
 * way back to the original. Describe turns the parameters into one comparable string, and PutBack
 * rebuilds the command from the normalised text, the positions and the literals. Cases that must
 * stay untouched expect the same text and an empty parameter string.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/sqlce/sql_normalizer.h"

namespace {

using namespace sqlce;

// "i:5", "r:2.5" or "t:text" per parameter, blank-separated.
std::string Describe(const std::vector<SqlParameter>& parameters) {
    // No parameters give an empty string, which is what the unchanged cases expect.
    std::string out;
    for (const SqlParameter& p : parameters) {
        if (!out.empty())
            out += ' ';
        if (const auto* i = std::get_if<int64_t>(&p.value)) {
            out += "i:" + std::to_string(*i);
        } else if (const auto* r = std::get_if<double>(&p.value)) {
            char buffer[40];
            // Seventeen significant digits tell any two doubles apart, and %g drops needless
            // zeros, so 1.5e3 reads r:1500 and 0.0 reads r:0.
            std::snprintf(buffer, sizeof buffer, "r:%.17g", *r);
            out += buffer;
        } else {
            out += "t:" + std::get<std::string>(p.value);
        }
    }
    return out;
}

// The text with every parameter's literal put back where its "?" stands.
std::string PutBack(const NormalizedSql& normalized) {
    std::string out = normalized.text;
    // Last to first, because a literal may be longer than its "?". In "b = ? and c = ?" of the
    // number case the marks stand at 26 and 36; putting 1.5e3 back first would move the second
    // mark to 40 and make its stored position wrong.
    for (auto p = normalized.parameters.rbegin(); p != normalized.parameters.rend(); ++p)
        out.replace(p->position, 1, p->literal);
    return out;
}

// Each row holds the command, its expected text and its expected parameters. The limits come in
// pairs: 9223372036854775807 is the largest 64-bit signed integer and is bound, while the next
// number up stays in the text. Malformed pieces such as 1e, 2x or an unclosed quote also stay,
// which leaves SQLite to judge them.
TEST(SqlNormalizer, binds_only_literals_compared_after_the_from_clause) {
    const struct {
        const char* sql;
        const char* text;
        const char* parameters;
    } cases[] = {
        // The access layer's key query.
        {R"(select "shape_x", "shape_y" from "Trees" where "axf_objectid"='12')",
         R"(select "shape_x", "shape_y" from "Trees" where "axf_objectid"=?)", "t:12"},
        {"select a from t where k = 5 and b <> 2.5 order by 1 limit 3",
         "select a from t where k = ? and b <> ? order by 1 limit 3", "i:5 r:2.5"},
        {"SELECT a FROM t WHERE k==1 OR k!=2 OR k<3 OR k<=4 OR k>5 OR k>=6;",
         "SELECT a FROM t WHERE k==? OR k!=? OR k<? OR k<=? OR k>? OR k>=?;", "i:1 i:2 i:3 i:4 i:5 i:6"},
        // Result columns are named by their text; sub-queries and IN lists stay.
        {"select a = 1, b from t where c >= 7", "select a = 1, b from t where c >= ?", "i:7"},
        {"select a is distinct from b, c = 1 from t where d = 2",
         "select a is distinct from b, c = 1 from t where d = ?", "i:2"},
        {"select * from (select k = 1 from t) where k in (1, 2) and w < 'x''y'",
         "select * from (select k = 1 from t) where k in (1, 2) and w < ?", "t:x'y"},
        {"select a from t where k in (select k from u where v = 1) and f(a, 3) != 4",
         "select a from t where k in (select k from u where v = 1) and f(a, 3) != ?", "i:4"},
        // Comments, quoted names and operators that hold a comparison's characters.
        {"select a from t /* where k = 1 */ where \"k = 2\" = 3 -- and j = 4",
         "select a from t /* where k = 1 */ where \"k = 2\" = ? -- and j = 4", "i:3"},
        {"select a from [t=1] where `b`=[c] and x << 2 = 8 and y ->> 'k' = 'v' and z || 'a' = 'ab'",
         "select a from [t=1] where `b`=[c] and x << 2 = ? and y ->> 'k' = ? and z || 'a' = ?", "i:8 t:v t:ab"},
        // A comment between the comparison and its literal is a blank to SQLite.
        {"select a from t where k > -->8\n 5 and j = /* c */ 6", "select a from t where k > -->8\n ? and j = /* c */ ?",
         "i:5 i:6"},
        // Numbers as SQLite reads them.
        {"select a from t where b = 1.5e3 and c = .5 and d = 5. and e = 007 and f = 0.0",
         "select a from t where b = ? and c = ? and d = ? and e = ? and f = ?", "r:1500 r:0.5 r:5 i:7 r:0"},
        {"select a from t where c = 9223372036854775807 and d = 9223372036854775808",
         "select a from t where c = ? and d = 9223372036854775808", "i:9223372036854775807"},
        {"select a from t where b = -5 and c = +3 and d = 0x10 and e = 1e and f = 1.2345678901234567 and g = 2x",
         "select a from t where b = -5 and c = +3 and d = 0x10 and e = 1e and f = 1.2345678901234567 and g = 2x", ""},
        {"select a from t where b = x'00' and c = 'open", "select a from t where b = x'00' and c = 'open", ""},
        // Not a query, no FROM, or parameters of its own: as written.
        {"update t set a = 1 where k = 2", "update t set a = 1 where k = 2", ""},
        {"with q as (select 1 from t) select * from q where a = 1",
         "with q as (select 1 from t) select * from q where a = 1", ""},
        {"select 1 = 1", "select 1 = 1", ""},
        {"select a from t where k = 1 and j = ?", "select a from t where k = 1 and j = ?", ""},
        {"select a from t where k = 1 and j = :j", "select a from t where k = 1 and j = :j", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const NormalizedSql normalized = NormalizeSql(c.sql);
        // Checks position and literal together: a mark off by one character or a literal not kept
        // as written would not rebuild the command.
        EXPECT_EQ(PutBack(normalized), c.sql);
        EXPECT_EQ(normalized.text, c.text) << c.sql;
        EXPECT_EQ(Describe(normalized.parameters), c.parameters) << c.sql;
    }
    // A zero byte ends the text for SQLite, even inside a literal.
    const std::string zero("select a from t where b = 'x\0y'", 31);
    // The length 31 is given because a string built from the bare literal would stop at the zero
    // byte, after 28 characters. The whole text, zero byte and tail included, must come back
    // unchanged.
    EXPECT_EQ(NormalizeSql(zero).text, zero);
    EXPECT_TRUE(NormalizeSql(zero).parameters.empty());
}

} // namespace

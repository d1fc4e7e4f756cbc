// Reads arbitrary text as a System 34 coefficient table of every degree the tables use: a table
// taken holds exactly the count its degree gives, starts with that degree and has only finite
// numbers, so no transformation can turn out a NaN or an infinity from it.
#include "coordinates/transform/projections/system34_transform.h"
#include "tests/support/fuzz_check.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<double> table;
    for (int degree = 0; degree <= 15; ++degree) {
        if (!krav::ParseSystem34Table(text, degree, table))
            continue;
        const std::size_t n = static_cast<std::size_t>((degree + 1) * (degree + 2) / 2);
        Check(table.size() == 2 * n + 3 && table[0] == degree);
        for (double value : table)
            Check(std::isfinite(value));
    }
    return 0;
}

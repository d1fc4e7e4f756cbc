// The one assertion of the fuzz targets: a broken property aborts, so libFuzzer keeps the input.
#pragma once

#include <cstdlib>

namespace fuzz_support {

inline void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace fuzz_support

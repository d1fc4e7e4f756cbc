// The access layer's error: raised by its checks, caught again at its own entry points, so callers
// see only no query, no row, a result of 0 or a value left unset.
#pragma once

#include <stdexcept>

#include "platform/sqlce/sqlce_types.h"

namespace SqlCompact {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raises "Bad HRESULT" for a failed result; the provider's error record is read and dropped first.
void CheckResult(sqlce::Result result);
// 0 for a failed result (its error record dropped), else 1.
int TestResult(sqlce::Result result);

} // namespace SqlCompact

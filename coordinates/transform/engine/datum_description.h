// The shift description a datum name may carry after "=": "ITRF00,2005.0,EURA" names a
// reference-frame chain, "NTV2,file.gsb" an NTv2 grid. And the datum-grid kind read from keywords
// of the name (NAD27, NAD83, GR3DF97A).
#pragma once

#include "krav_export.h"

#include <string>
#include <vector>

namespace krav {

// The comma-separated tokens between the first "=" and the first "~" after it. Empty tokens
// between two commas count; a trailing comma ends the list.
KRAV_API std::vector<std::string> ShiftDescriptionTokens(const std::string& ansiName);

// 1 for a known reference frame first, 2 for "NTV2", 255 for another first token, 0 for none.
KRAV_API int ShiftMethodOf(const std::string& ansiName);

// KRAVDatumGridKind of the (upper-cased inside) name.
KRAV_API int DatumGridKindOf(const std::string& ansiName);

} // namespace krav

// The test systems, converted from their EPSG definitions into the library's own WKT dialect (its
// projection and parameter names), keyed as in data/peer_projections.txt.
#pragma once

#include <string>

namespace projection_test {

// The WKT of a keyed system; empty for an unknown key.
std::wstring SystemWkt(const std::string& key);

} // namespace projection_test

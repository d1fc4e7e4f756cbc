// The example systems a new definition starts from when the user picks a projection class: one
// compound system per class with its own parameters in the class's order (19 of them), four more
// derived from these by text (Hotine_Oblique_Mercator, Krovak and Oblique_Mercator_HD72 from
// Oblique_Mercator_83, Lambert_Conformal_Conic_2SP_Belgium from Lambert_Conformal_Conic_2SP), and
// the default WGS 84 system for "Latitude/Longitude".
#pragma once

#include <string>

namespace coordsys {

// The stored template of a class; empty for a class without one.
std::wstring ProjectionTemplate(const std::wstring& className);
// The example system of any of the 24 classes; empty for an unknown class.
std::wstring BuildProjectionTemplate(const std::wstring& className);

} // namespace coordsys

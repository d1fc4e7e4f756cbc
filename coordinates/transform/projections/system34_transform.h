// The Danish System 34 (Jylland, Sjaelland) and System 45 (Bornholm) polynomial transformation:
// plane coordinates of the transverse Mercator grid of Denmark (first coordinate northing-like,
// second easting-like, metres) to the local systems and back by fixed two-dimensional polynomials,
// one pair per area and direction, with an area box, a validity polygon and a back-transformation
// check. Area 4 maps the grid onto UTM zone 32 (centimetres to a metre from the identity).
//
// The ten coefficient tables are data of the library, read once from
// LibraryDataFolder() + "\Projection\System34\" (see LoadSystem34Tables); the polygons are built in.
#pragma once

#include "krav_export.h"

#include <string>
#include <vector>

class CKRAVGeoPos;
class CKRAVProjection;

// Transforms (first, second) by the tables of an area: area 1, 'J' or 'j' Jylland; 2, 'S' or 's'
// Sjaelland; 3, 'B' or 'b' Bornholm; 4, 'U' or 'u' the grid to UTM 32. direction +1 goes from the
// grid, -1 back to it. Returns 0 on success, -1 outside the validity polygon, -2 when the
// back-transformation misses the input by more than 4 cm, -3 outside the area's box (outputs then
// untouched) or an unknown area; on -1 and -2 the outputs hold the transformed values. For area 4 a
// point outside its box or polygon is passed through unchanged with 0. With an upper-case letter
// as area and a block of eight doubles, the block receives the two evaluations' Jacobians
// (d first/d N, d first/d E, d second/d N, d second/d E each). The two integers are unused (0).
KRAV_API int System34Transform(double first, double second, double& firstOut, double& secondOut, int area,
                               int direction, int reserved1 = 0, int reserved2 = 0, double* derivatives = nullptr);

// 1 inside, 0 on the boundary, -1 outside a polygon table: [0] the vertex count m, then m pairs
// (first, second); a last vertex equal to the first is ignored.
KRAV_API int PointInPolygon(const double* polygon, double first, double second);

namespace krav {

// Reads the ten tables once (later calls answer from memory; a failed read is tried again next
// time). 1 when every table is present and has the layout of its degree, else 0.
KRAV_API int LoadSystem34Tables();
// One table's text: the degree d, then 2 n + 2 numbers for n = (d + 1)(d + 2) / 2, separated by
// white space. False (the table holding what was read) when a value is not a finite number, the
// count does not fit or the table is of another degree.
KRAV_API bool ParseSystem34Table(const std::string& text, int degree, std::vector<double>& table);
// The folder the tables are read from, a device path ending in a backslash.
KRAV_API std::wstring System34TableFolder();

// The step of the "Transverse_Mercator_34" projection after the transverse Mercator: the grid's
// (easting x, northing y) become System 34/45 coordinates, the easting negated when
// negativeEasting is not 0, and result 22 of the projection is 0.0; outside the area the grid
// coordinates stay and result 22 is 1.0.
KRAV_API void System34FromGrid(CKRAVProjection& projection, int area, int negativeEasting, CKRAVGeoPos& grid);
// The step before its inverse: System 34/45 coordinates (the easting negated first when
// negativeEasting is not 0) become grid coordinates; outside the area they stay unchanged.
KRAV_API void System34IntoGrid(int area, int negativeEasting, CKRAVGeoPos& position);

} // namespace krav

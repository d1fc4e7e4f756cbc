// The plain geometry each entity type hands out: points, and for meshes vertex indices.
#include "app/storage/dxf/dxf_lwpolyline_entity.h"
#include "app/storage/dxf/dxf_polyline_entity.h"
#include "app/storage/dxf/dxf_simple_entities.h"
#include "app/storage/dxf/dxf_text_entity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kCircleStep = 0.39269908169748624; // a sixteenth of the full turn
// Arc angles are held in degrees, while std::cos and std::sin take radians.
constexpr double kRadiansPerDegree = 0.017453292519888277;
constexpr int kCircleSegments = 16;
constexpr int kMaxArcSegments = 20;

} // namespace

// Appends without clearing, as the line, circle, text and lightweight polyline versions do, so
// points already in the array stay. The arc, face and polyline versions clear it first.
DxfGeometryKind DxfPointEntity::ExtractGeometry(DxfArray<DxfVector3>& points, DxfArray<std::int32_t>&,
                                                DxfVector3& extrusion, double& thickness) {
    extrusion = GetExtrusion();
    thickness = GetThickness();
    points.Append(location);
    return kDxfGeometryPoints;
}

DxfGeometryKind DxfLineEntity::ExtractGeometry(DxfArray<DxfVector3>& points, DxfArray<std::int32_t>&,
                                               DxfVector3& extrusion, double& thickness) {
    extrusion = GetExtrusion();
    thickness = GetThickness();
    points.Append(start);
    points.Append(end);
    return kDxfGeometryLines;
}

// Approximates the circle by 16 points and then repeats the first, which makes 17. The start index
// is remembered because the array may already hold other points.
DxfGeometryKind DxfCircleEntity::ExtractGeometry(DxfArray<DxfVector3>& points, DxfArray<std::int32_t>&,
                                                 DxfVector3& extrusion, double& thickness) {
    extrusion = GetExtrusion();
    thickness = GetThickness();
    int first = points.Count();
    for (int k = 0; k < kCircleSegments; ++k) {
        double angle = k * kCircleStep;
        points.Append({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), centre.z});
    }
    // Copying the first point closes the outline exactly; computing it again at a full turn could
    // differ by a rounding error.
    points.Append(points.Get(first));
    // The points are the same either way; only a thickness other than zero turns the outline into
    // a polygon.
    return thickness == 0 ? kDxfGeometryLines : kDxfGeometryPolygons;
}

// Turns the arc into chords, with more of them for a longer sweep. An arc from 350 to 10 degrees
// becomes 350 to 370, a sweep of 20; that is 18th part of a turn, so it gets 20 / 18 + 1 = 2
// segments and 3 points.
DxfGeometryKind DxfArcEntity::ExtractGeometry(DxfArray<DxfVector3>& points, DxfArray<std::int32_t>& indices,
                                              DxfVector3& extrusion, double& thickness) {
    points.Clear();
    indices.Clear();
    extrusion = GetExtrusion();
    thickness = GetThickness();
    double end = endAngle;
    if (end < startAngle)
        end += 360;
    // An arc that ends where it starts is a full circle.
    if (end == startAngle)
        end += 360;
    double sweep = (end - startAngle) * kRadiansPerDegree;
    // A sweep of more than one turn (or no number at all) gets the most segments; a tiny one the fewest.
    double turns = std::fabs(kDxfFullTurn / sweep);
    // This default stands when both tests below fail, which covers a ratio under one and a NaN,
    // since comparisons with NaN are false.
    int segments = kMaxArcSegments;
    // Tested before the cast below, because converting a double beyond the int range is undefined.
    if (turns >= 2147483647.0)
        segments = 1;
    else if (turns >= 1)
        segments = std::min(kMaxArcSegments / static_cast<int>(turns) + 1, kMaxArcSegments);
    // The loop places the start of each segment only, so the end of the last one is added after
    // it.
    double start = startAngle * kRadiansPerDegree;
    for (int k = 0; k < segments; ++k) {
        double angle = start + k * sweep / segments;
        points.Append({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), centre.z});
    }
    // Taken from the end angle itself and not from the accumulated steps, so the arc finishes on
    // its own end point.
    double last = end * kRadiansPerDegree;
    points.Append({centre.x + radius * std::cos(last), centre.y + radius * std::sin(last), centre.z});
    return kDxfGeometryLines;
}

// Hands out the text's box instead of its glyphs: from the first point right by the width, up by
// the height, back left and down to the start, five points in all. The sides run along the x and y
// axes.
DxfGeometryKind DxfTextEntity::ExtractGeometry(DxfArray<DxfVector3>& points, DxfArray<std::int32_t>&,
                                               DxfVector3& extrusion, double& thickness) {
    extrusion = GetExtrusion();
    thickness = GetThickness();
    const DxfVector3& p = firstPoint;
    double width = GetWidth();
    points.Append(p);
    points.Append({p.x + width, p.y, 0});
    points.Append({p.x + width, p.y + height, 0});
    points.Append({p.x, p.y + height, 0});
    points.Append(p);
    return thickness == 0 ? kDxfGeometryLines : kDxfGeometryPolygons;
}

// Vertices carry only x and y here; z comes from the one elevation shared by the whole polyline.
DxfGeometryKind DxfLwPolylineEntity::ExtractGeometry(DxfArray<DxfVector3>& points, DxfArray<std::int32_t>&,
                                                     DxfVector3& extrusion, double& thickness) {
    extrusion = GetExtrusion();
    thickness = GetThickness();
    int first = points.Count();
    const int count = GetVertexCount();
    for (int i = 0; i < count; ++i)
        points.Append({GetVertexValue(kX, i), GetVertexValue(kY, i), elevation});
    // Bit 1 marks a closed polyline. The count is tested too, because with no vertex appended
    // there is no point at the index first.
    if ((flags & 1) && count > 0)
        points.Append(points.Get(first));
    return kDxfGeometryLines;
}

// Gives the outline of a three- or four-cornered face as points alone, leaving the index array
// empty.
DxfGeometryKind DxfFaceEntity::ExtractGeometry(DxfArray<DxfVector3>& points, DxfArray<std::int32_t>& indices,
                                               DxfVector3& extrusion, double& thickness) {
    points.Clear();
    indices.Clear();
    extrusion = Extrusion();
    thickness = Thickness();
    points.Append(corners[0]);
    points.Append(corners[1]);
    // A fourth corner equal to the third marks a triangle, so the repeated point is left out.
    if (corners[2] == corners[3]) {
        points.Append(corners[2]);
    } else if (CrossedCorners()) {
        // Swapping the last two corners keeps the outline from crossing itself: corners stored as
        // (0,0) (1,0) (0,1) (1,1) come out as (0,0) (1,0) (1,1) (0,1).
        points.Append(corners[3]);
        points.Append(corners[2]);
    } else {
        points.Append(corners[2]);
        points.Append(corners[3]);
    }
    return kDxfGeometryPolygons;
}

// One class covers three shapes: a line through the vertices, a grid mesh handled by MeshGeometry,
// and a polyface mesh whose faces index the vertices. The flags and the counts pick the path.
DxfGeometryKind DxfPolylineEntity::ExtractGeometry(DxfArray<DxfVector3>& points, DxfArray<std::int32_t>& indices,
                                                   DxfVector3& extrusion, double& thickness) {
    points.Clear();
    indices.Clear();
    extrusion = GetExtrusion();
    thickness = GetThickness();
    int count = coordinates_.Count();
    // No shape flag at all means a plain polyline, and the 3D flag wins even when a mesh flag is
    // set beside it.
    bool polyline = !(flags & (k3DPolyline | kPolygonMesh | kPolyfaceMesh)) || (flags & k3DPolyline);
    if (polyline && count >= 2) {
        for (DxfVertexEntity* vertex : coordinates_)
            points.Append(vertex->location);
        if (flags & kClosed)
            points.Append(coordinates_.Get(0)->location);
        return kDxfGeometryLines;
    }
    // A polyline with fewer than two vertices also gets here; having no faces, it then ends as no
    // geometry below.
    for (DxfVertexEntity* vertex : coordinates_)
        points.Append(vertex->location);
    if ((flags & kPolygonMesh) && count >= 2)
        return MeshGeometry(points, indices);
    if (faces_.Count() == 0 || count == 0) {
        points.Clear();
        return kDxfGeometryNone;
    }
    // Face indices count from one, and a negative sign marks an invisible edge. The sign is
    // dropped, the index made zero-based and -1 ends the face: 1, -2, 3 becomes 0, 1, 2, -1.
    for (DxfVertexEntity* face : faces_) {
        for (int i = 0; i < face->GetIndexCount(); ++i)
            indices.Append(std::abs(static_cast<int>(face->GetIndex(i))) - 1);
        indices.Append(-1);
    }
    return kDxfGeometryPolygons;
}

namespace {

// Quads over an m x n grid at the offset, closing back to row or column 0 where the flags ask.
void AppendQuads(DxfArray<std::int32_t>& indices, int offset, int m, int n, bool closedM, bool closedN) {
    // An open direction has one quad fewer than it has vertices, a closed one as many. A 3 x 4
    // grid gives 2 * 3 = 6 quads when open and 3 * 4 = 12 when closed both ways.
    for (int i = 0; i < (closedM ? m : m - 1); ++i) {
        int i1 = i + 1 == m ? 0 : i + 1;
        for (int j = 0; j < (closedN ? n : n - 1); ++j) {
            int j1 = j + 1 == n ? 0 : j + 1;
            // Vertices lie row by row, n to a row, so row i and column j is at i * n + j; -1 ends
            // each quad.
            indices.Append(offset + i * n + j);
            indices.Append(offset + i * n + j1);
            indices.Append(offset + i1 * n + j1);
            indices.Append(offset + i1 * n + j);
            indices.Append(-1);
        }
    }
}

} // namespace

// Expects points to hold all the vertices already and adds only indices. The repairs change local
// copies of the counts, so the entity keeps what was read.
DxfGeometryKind DxfPolylineEntity::MeshGeometry(DxfArray<DxfVector3>& points, DxfArray<std::int32_t>& indices) {
    int m = meshM;
    int n = meshN;
    int sm = 0;
    int sn = 0;
    // The smooth grid counts only with a surface type and both of its sizes set; otherwise the
    // vertices are taken as one m x n grid.
    if (surfaceType != 0 && smoothM != 0 && smoothN != 0) {
        sm = smoothM;
        sn = smoothN;
    }
    int count = coordinates_.Count();
    // Writers disagree on which counts describe the vertices; repair the usual mismatches.
    if (m * n + sm * sn != count) {
        // The m count is one too high: with m 4, n 3 and a 5 x 5 smooth grid, 37 vertices are
        // expected, and 34 = 25 + 3 * 3 makes m 3.
        if (sm * sn + (m - 1) * n == count) {
            m -= 1;
        } else if (m * n == count) {
            // The vertices are just the control grid, without smooth ones.
            sm = sn = 0;
        } else if (sm * sn == count) {
            // The vertices are just the smooth grid, without control ones.
            m = n = 0;
        } else {
            std::fprintf(stderr, "vertices and faces do no add up: %d * %d + %d * %d != %d.\n", m, n, sm, sn, count);
            std::fprintf(stderr, "polyline: %d %d\n", flags, surfaceType);
            // The caller has filled the points already, so they are dropped to match the result of
            // no geometry.
            points.Clear();
            return kDxfGeometryNone;
        }
    }
    bool closedM = flags & kClosed;
    bool closedN = flags & kClosedN;
    // The smooth vertices come first in the list, so the control grid starts at sm * sn, which is
    // 0 when there is no smooth grid.
    if (m > 0 && n > 0)
        AppendQuads(indices, sm * sn, m, n, closedM, closedN);
    if (sm > 0 && sn > 0)
        AppendQuads(indices, 0, sm, sn, closedM, closedN);
    return kDxfGeometryPolygons;
}

/*
 * Maps the groups of simple drawing entities to their members and writes them back. DoubleField
 * returns the address of the member that a group code fills, trying the entity's own codes before
 * the base class. Each Write puts out the header, then the claimed groups, and the kept records
 * last. A code claimed in DoubleField must also be written, because it no longer exists as a kept
 * record.
 */
#include "app/storage/dxf/dxf_simple_entities.h"

#include "app/storage/dxf/dxf_output.h"

#include <cstring>

namespace {

// The coordinates of a point lie ten codes apart: base 11 gives 11, 21 and 31, and base 210 gives
// 210, 220 and 230.
int WritePoint(DxfOutput& output, int base, const DxfVector3& point) {
    return output.WriteDoubleGroup(base, point.x) && output.WriteDoubleGroup(base + 10, point.y) &&
                   output.WriteDoubleGroup(base + 20, point.z)
               ? 1
               : 0;
}

} // namespace

// Start and end differ only in the last digit of their codes: 10, 20, 30 against 11, 21, 31.
double* DxfLineEntity::DoubleField(int code) {
    if (double* field = DxfPointField(code, 10, start))
        return field;
    if (double* field = DxfPointField(code, 11, end))
        return field;
    return DxfExtrudedEntity::DoubleField(code);
}

int DxfLineEntity::Write(DxfOutput& output) {
    return WriteHeader(output) && WritePoint(output, 10, start) && WritePoint(output, 11, end) &&
                   WriteExtrusion(output) && WriteRecords(output)
               ? 1
               : 0;
}

double* DxfPointEntity::DoubleField(int code) {
    if (double* field = DxfPointField(code, 10, location))
        return field;
    return DxfExtrudedEntity::DoubleField(code);
}

int DxfPointEntity::Write(DxfOutput& output) {
    return WriteHeader(output) && WritePoint(output, 10, location) && WriteExtrusion(output) && WriteRecords(output)
               ? 1
               : 0;
}

double* DxfCircleEntity::DoubleField(int code) {
    if (double* field = DxfPointField(code, 10, centre))
        return field;
    if (code == 40)
        return &radius;
    return DxfExtrudedEntity::DoubleField(code);
}

int DxfCircleEntity::Write(DxfOutput& output) {
    return WriteHeader(output) && WritePoint(output, 10, centre) && output.WriteDoubleGroup(40, radius) &&
                   WriteExtrusion(output) && WriteRecords(output)
               ? 1
               : 0;
}

// Only the angles are the arc's own; centre and radius are found by the circle.
double* DxfArcEntity::DoubleField(int code) {
    if (code == 50)
        return &startAngle;
    if (code == 51)
        return &endAngle;
    return DxfCircleEntity::DoubleField(code);
}

int DxfArcEntity::HandleRecord(int code, const DxfValue& value, DxfMemoryPool* pool) {
    // The ARC writes its own subclass marker, so the one read is not kept.
    if (code == 100 && std::strcmp(value.string, "AcDbArc") == 0)
        return 1;
    return DxfCircleEntity::HandleRecord(code, value, pool);
}

// Repeats the circle's groups instead of calling its Write, which would put the extrusion and the
// kept records before the marker and the angles.
int DxfArcEntity::Write(DxfOutput& output) {
    return WriteHeader(output) && WritePoint(output, 10, centre) && output.WriteDoubleGroup(40, radius) &&
                   output.WriteStringGroup(100, "AcDbArc") && output.WriteDoubleGroup(50, startAngle) &&
                   output.WriteDoubleGroup(51, endAngle) && WriteExtrusion(output) && WriteRecords(output)
               ? 1
               : 0;
}

double* DxfEllipseEntity::DoubleField(int code) {
    if (double* field = DxfPointField(code, 10, centre))
        return field;
    if (double* field = DxfPointField(code, 11, majorAxis))
        return field;
    // Code 40 is the ratio here, while the circle uses it for its radius. The meaning of a code
    // depends on the entity.
    if (code == 40)
        return &ratio;
    if (code == 41)
        return &startParameter;
    if (code == 42)
        return &endParameter;
    return DxfExtrudedEntity::DoubleField(code);
}

int DxfEllipseEntity::Write(DxfOutput& output) {
    return WriteHeader(output) && WritePoint(output, 10, centre) && WritePoint(output, 11, majorAxis) &&
                   output.WriteDoubleGroup(40, ratio) && output.WriteDoubleGroup(41, startParameter) &&
                   output.WriteDoubleGroup(42, endParameter) && WriteExtrusion(output) && WriteRecords(output)
               ? 1
               : 0;
}

double* DxfFaceEntity::DoubleField(int code) {
    // Corner k uses base code 10 + k, so corner 2 is filled by 12, 22 and 32. WriteCorners relies
    // on the same numbering.
    for (int k = 0; k < 4; ++k)
        if (double* field = DxfPointField(code, 10 + k, corners[k]))
            return field;
    return nullptr;
}

int DxfFaceEntity::WriteCorners(DxfOutput& output) {
    for (int k = 0; k < 4; ++k)
        if (!WritePoint(output, 10 + k, corners[k]))
            return 0;
    return 1;
}

int Dxf3DFaceEntity::Write(DxfOutput& output) {
    if (!WriteHeader(output) || !WriteCorners(output))
        return 0;
    // Zero is the member's plain state and is left out; a value of 5 is written as group 70.
    if (invisibleEdges != 0 && !output.WriteIntGroup(70, invisibleEdges))
        return 0;
    return WriteRecords(output);
}

// The face base knows only corners, so thickness and extrusion are looked up here, one code per
// coordinate.
double* DxfSolidEntity::DoubleField(int code) {
    if (code == 39)
        return &thickness_;
    if (code == 210)
        return &extrusion_.x;
    if (code == 220)
        return &extrusion_.y;
    if (code == 230)
        return &extrusion_.z;
    return DxfFaceEntity::DoubleField(code);
}

int DxfSolidEntity::Write(DxfOutput& output) {
    if (!WriteHeader(output) || !WriteCorners(output))
        return 0;
    if (thickness_ != 0 && !output.WriteDoubleGroup(39, thickness_))
        return 0;
    // The extrusion 0, 0, 1 is the DXF default and is omitted. The comparison covers the whole
    // vector, so one differing coordinate writes all three groups.
    if (!(extrusion_ == DxfVector3{0, 0, 1}) && !WritePoint(output, 210, extrusion_))
        return 0;
    return WriteRecords(output);
}

/*
 * Reads, answers and writes the groups of a TEXT entity, passing codes it does not handle to
 * DxfExtrudedEntity. Text, height and width factor may arrive in any order, so whichever comes
 * later brings the derived width up to date. Zero stands for "not given" in the width factor,
 * rotation and justifications, and Write leaves such groups out.
 */
#include "app/storage/dxf/dxf_text_entity.h"

#include "app/storage/dxf/dxf_output.h"

#include <cstring>

namespace {
// The average character width of the drawing fonts as a share of the height.
constexpr double kCharacterWidth = 0.82;
} // namespace

double* DxfTextEntity::DoubleField(int code) {
    if (double* field = DxfPointField(code, 10, firstPoint))
        return field;
    if (code == 50)
        return &rotation;
    return DxfExtrudedEntity::DoubleField(code);
}

std::int16_t* DxfTextEntity::Int16Field(int code) {
    if (code == 72)
        return &horizontalJustification;
    if (code == 73)
        return &verticalJustification;
    return nullptr;
}

// Ten characters of height 2 give 10 x 2 x 0.82 = 16.4, and a width factor of 0.5 makes that 8.2.
// The length is counted in bytes of the stored text.
void DxfTextEntity::DeriveWidth() {
    width_ = static_cast<double>(std::strlen(text_.Get())) * height * kCharacterWidth;
    if (widthFactor_ != 0)
        width_ *= widthFactor_;
}

void DxfTextEntity::SetTextCopy(const char* text, DxfMemoryPool* pool) {
    text_.Set(text, pool);
    // Without a height the width cannot be derived yet; group 40 does it when it arrives after the
    // text.
    if (height != 0)
        DeriveWidth();
}

void DxfTextEntity::SetText(const char* text) {
    SetTextCopy(text, nullptr);
}

int DxfTextEntity::HandleRecord(int code, const DxfValue& value, DxfMemoryPool* pool) {
    switch (code) {
    case 1:
        SetTextCopy(value.string, pool);
        return 1;
    case 40:
        height = value.d;
        if (!text_.Empty())
            DeriveWidth();
        return 1;
    case 41:
        widthFactor_ = value.d;
        // When text and height came first, the width was derived without the factor and is scaled
        // here. When the factor comes first, the width is still 0 and DeriveWidth applies the
        // factor later.
        if (width_ != 0)
            width_ *= widthFactor_;
        return 1;
    case 11:
    case 21:
    case 31:
        *DxfPointField(code, 11, secondPoint) = value.d;
        // Any one of the three coordinates sets the flag, and Write then puts out all three.
        secondPointGiven = true;
        return 1;
    case 100:
        // TEXT writes its own subclass markers.
        if (std::strcmp(value.string, "AcDbText") == 0)
            return 1;
        break;
    default:
        break;
    }
    return DxfExtrudedEntity::HandleRecord(code, value, pool);
}

// Only index 0 is answered from the fields; other indexes go to the base class. The string
// returned for code 1 is the entity's own and is valid only until the text changes.
int DxfTextEntity::GetRecord(int code, DxfValue& value, int index) {
    if (index == 0) {
        switch (code) {
        case 1:
            if (text_.Empty())
                return 0;
            value.string = text_.Get();
            return 1;
        case 40:
            value.d = height;
            return 1;
        case 41:
            if (widthFactor_ == 0)
                return 0;
            value.d = widthFactor_;
            return 1;
        case 11:
        case 21:
        case 31:
            value.d = *DxfPointField(code, 11, secondPoint);
            return 1;
        default:
            break;
        }
    }
    return DxfExtrudedEntity::GetRecord(code, value, index);
}

int DxfTextEntity::Write(DxfOutput& output) {
    bool ok = WriteHeader(output) && output.WriteStringGroup(100, "AcDbText") &&
              output.WriteStringGroup(1, text_.Empty() ? "" : text_.Get()) &&
              output.WriteDoubleGroup(10, firstPoint.x) && output.WriteDoubleGroup(20, firstPoint.y) &&
              output.WriteDoubleGroup(30, firstPoint.z) && output.WriteDoubleGroup(40, height);
    ok = ok && (widthFactor_ == 0 || output.WriteDoubleGroup(41, widthFactor_));
    ok = ok && (rotation == 0 || output.WriteDoubleGroup(50, rotation));
    ok = ok && (horizontalJustification == 0 || output.WriteIntGroup(72, horizontalJustification));
    ok = ok && (!secondPointGiven ||
                (output.WriteDoubleGroup(11, secondPoint.x) && output.WriteDoubleGroup(21, secondPoint.y) &&
                 output.WriteDoubleGroup(31, secondPoint.z)));
    // The marker is written a second time because the TEXT layout puts the vertical justification
    // in a second AcDbText part. It is written even when group 73 is left out.
    ok = ok && output.WriteStringGroup(100, "AcDbText");
    ok = ok && (verticalJustification == 0 || output.WriteIntGroup(73, verticalJustification));
    return ok && WriteExtrusion(output) && WriteRecords(output) ? 1 : 0;
}

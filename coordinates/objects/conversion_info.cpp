/*
 * Implements two wrappers of the same pattern, one around the seven datum shift parameters and one
 * around a pair of file names. Plain records enter through the shared Copy functions and are
 * compared through the shared Equal functions, while wrapper to wrapper copies take the whole
 * record directly. Each inequality operator is the negated equality operator, so the two cannot
 * disagree.
 */
#include "coordinates/objects/conversion_info.h"

#include "coordinates/objects/info_base.h"

// The empty braces at the end clear the area of use, so it reads as an empty text until SetName or
// a copied record fills it.
CTULMWGS84ConversionInfo::CTULMWGS84ConversionInfo() : m_Info{0, 0, 0, 0, 0, 0, 0, {}} {}

// The seven values have one type, so a swapped pair compiles without a word. Keep the order:
// shifts, rotations, then the scale in ppm.
CTULMWGS84ConversionInfo::CTULMWGS84ConversionInfo(double dx, double dy, double dz, double ex, double ey, double ez,
                                                   double ppm)
    : m_Info{dx, dy, dz, ex, ey, ez, ppm, {}} {}

// The default constructor zeroes the record before the copy, so no field is left undefined
// whatever the copy function does.
CTULMWGS84ConversionInfo::CTULMWGS84ConversionInfo(const CS_WGS84ConversionInfo& source) : CTULMWGS84ConversionInfo() {
    CopyWGS84ConversionInfo(&m_Info, &source);
}

CTULMWGS84ConversionInfo::CTULMWGS84ConversionInfo(const CS_WGS84ConversionInfo* source) : CTULMWGS84ConversionInfo() {
    CopyWGS84ConversionInfo(&m_Info, source);
}

CTULMWGS84ConversionInfo::CTULMWGS84ConversionInfo(const CTULMWGS84ConversionInfo& other) : m_Info(other.m_Info) {}

CTULMWGS84ConversionInfo::~CTULMWGS84ConversionInfo() = default;

void CTULMWGS84ConversionInfo::SetName(const wchar_t* areaOfUse) {
    TULMCopyText(m_Info.AreaOfUse, areaOfUse);
}

// A plain record assignment, which is harmless when an object is assigned to itself.
CTULMWGS84ConversionInfo& CTULMWGS84ConversionInfo::operator=(const CTULMWGS84ConversionInfo& other) {
    m_Info = other.m_Info;
    return *this;
}

CTULMWGS84ConversionInfo& CTULMWGS84ConversionInfo::operator=(const CS_WGS84ConversionInfo& source) {
    CopyWGS84ConversionInfo(&m_Info, &source);
    return *this;
}

// The pointer goes on unchecked, so the answer to null is that of CopyWGS84ConversionInfo.
CTULMWGS84ConversionInfo& CTULMWGS84ConversionInfo::operator=(const CS_WGS84ConversionInfo* source) {
    CopyWGS84ConversionInfo(&m_Info, source);
    return *this;
}

unsigned char CTULMWGS84ConversionInfo::operator==(const CTULMWGS84ConversionInfo& other) const {
    return EqualWGS84ConversionInfo(&m_Info, &other.m_Info) ? 1 : 0;
}

unsigned char CTULMWGS84ConversionInfo::operator==(const CS_WGS84ConversionInfo& other) const {
    return EqualWGS84ConversionInfo(&m_Info, &other) ? 1 : 0;
}

unsigned char CTULMWGS84ConversionInfo::operator==(const CS_WGS84ConversionInfo* other) const {
    return EqualWGS84ConversionInfo(&m_Info, other) ? 1 : 0;
}

unsigned char CTULMWGS84ConversionInfo::operator!=(const CTULMWGS84ConversionInfo& other) const {
    return *this == other ? 0 : 1;
}

unsigned char CTULMWGS84ConversionInfo::operator!=(const CS_WGS84ConversionInfo& other) const {
    return *this == other ? 0 : 1;
}

// The pointer selects the pointer form of operator==, which compares the record behind it and not
// the addresses.
unsigned char CTULMWGS84ConversionInfo::operator!=(const CS_WGS84ConversionInfo* other) const {
    return *this == other ? 0 : 1;
}

CTULM3DIMInfo::CTULM3DIMInfo() : m_Info{{}, {}} {}

// Both names are empty texts before the copies, since the default constructor has run.
CTULM3DIMInfo::CTULM3DIMInfo(const wchar_t* lbfFileName, const wchar_t* copFileName) : CTULM3DIMInfo() {
    TULMCopyText(m_Info.LBFFileName, lbfFileName);
    TULMCopyText(m_Info.COPFileName, copFileName);
}

CTULM3DIMInfo::CTULM3DIMInfo(const CS_3DIMInfo& source) : CTULM3DIMInfo() {
    Copy3DIMInfo(&m_Info, &source);
}

CTULM3DIMInfo::CTULM3DIMInfo(const CS_3DIMInfo* source) : CTULM3DIMInfo() {
    Copy3DIMInfo(&m_Info, source);
}

CTULM3DIMInfo::CTULM3DIMInfo(const CTULM3DIMInfo& other) : m_Info(other.m_Info) {}

CTULM3DIMInfo::~CTULM3DIMInfo() = default;

void CTULM3DIMInfo::SetLBFFileName(const wchar_t* name) {
    TULMCopyText(m_Info.LBFFileName, name);
}

void CTULM3DIMInfo::SetCOPFileName(const wchar_t* name) {
    TULMCopyText(m_Info.COPFileName, name);
}

CTULM3DIMInfo& CTULM3DIMInfo::operator=(const CTULM3DIMInfo& other) {
    m_Info = other.m_Info;
    return *this;
}

CTULM3DIMInfo& CTULM3DIMInfo::operator=(const CS_3DIMInfo& source) {
    Copy3DIMInfo(&m_Info, &source);
    return *this;
}

// As in the other wrapper, a null pointer is left to the copy function to answer.
CTULM3DIMInfo& CTULM3DIMInfo::operator=(const CS_3DIMInfo* source) {
    Copy3DIMInfo(&m_Info, source);
    return *this;
}

unsigned char CTULM3DIMInfo::operator==(const CTULM3DIMInfo& other) const {
    return Equal3DIMInfo(&m_Info, &other.m_Info) ? 1 : 0;
}

unsigned char CTULM3DIMInfo::operator==(const CS_3DIMInfo& other) const {
    return Equal3DIMInfo(&m_Info, &other) ? 1 : 0;
}

// Compares the contents of the two records, so two separate records with equal names can be equal.
unsigned char CTULM3DIMInfo::operator==(const CS_3DIMInfo* other) const {
    return Equal3DIMInfo(&m_Info, other) ? 1 : 0;
}

unsigned char CTULM3DIMInfo::operator!=(const CTULM3DIMInfo& other) const {
    return *this == other ? 0 : 1;
}

unsigned char CTULM3DIMInfo::operator!=(const CS_3DIMInfo& other) const {
    return *this == other ? 0 : 1;
}

unsigned char CTULM3DIMInfo::operator!=(const CS_3DIMInfo* other) const {
    return *this == other ? 0 : 1;
}

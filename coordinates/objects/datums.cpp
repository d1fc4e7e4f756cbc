/*
 * Assigns, compares and writes as WKT the three kinds of datum. GetWKT formats into a static
 * buffer that all objects of its class share, while FormatWKT composes the text in a local array
 * and delivers it to the caller's buffer. Both run under the library mutex, which is taken again
 * at each nested level, so it has to be one that the same thread can lock repeatedly. Text
 * obtained from GetWKT lasts until the next GetWKT on a datum of the same class; copy it to keep
 * it longer.
 */
#include "coordinates/objects/datums.h"

#include <cwchar>

#include "coordinates/objects/tulm_internal.h"

namespace {
// One buffer per class lets a caller hold the text of a horizontal, a vertical and a local datum
// at the same time.
wchar_t s_HorizontalWKT[tulm::WktBufferSize];
wchar_t s_VerticalWKT[tulm::WktBufferSize];
wchar_t s_LocalWKT[tulm::WktBufferSize];

// Shared by the vertical and local datums, whose texts differ only in the keyword. Keyword
// VERT_DATUM, name Geoid and type 2005 give VERT_DATUM["Geoid",2005].
wchar_t* FormatTypedDatum(const wchar_t* keyword, const wchar_t* name, int type, wchar_t* buffer, int limit) {
    tulm::Guard guard(tulm::LibraryMutex());
    wchar_t scratch[tulm::WktBufferSize];
    tulm::WktComposer wkt(scratch);
    wkt.Text(keyword).Text(L"[\"").Text(name).Text(L"\",").Integer(type).Text(L"]");
    return wkt.Finish(buffer, limit);
}
} // namespace

CTULMHorizontalDatum::CTULMHorizontalDatum() = default;

// Unlike assignment, the copy constructor takes over the 3DIM record too. The ellipsoid pointer is
// shared, not cloned, so the ellipsoid must outlive both datums.
CTULMHorizontalDatum::CTULMHorizontalDatum(const CTULMHorizontalDatum& other) = default;

CTULMHorizontalDatum::~CTULMHorizontalDatum() = default;

CTULMHorizontalDatum& CTULMHorizontalDatum::operator=(const CTULMHorizontalDatum& other) {
    AssignInfo(other);
    m_DatumType = other.GetDatumType();
    m_Ellipsoid = other.GetEllipsoid();
    CopyWGS84ConversionInfo(m_ToWGS84, other.GetWGS84Parameters());
    return *this;
}

// Ellipsoids are compared by address, so two separately created ones with identical values still
// make their datums unequal.
unsigned char CTULMHorizontalDatum::operator==(const CTULMHorizontalDatum& other) const {
    return tulm::CompareNames(m_Name, other.m_Name) == 0 && m_DatumType == other.m_DatumType &&
                   m_Ellipsoid == other.m_Ellipsoid && m_ToWGS84 == other.m_ToWGS84
               ? 1
               : 0;
}

unsigned char CTULMHorizontalDatum::operator!=(const CTULMHorizontalDatum& other) const {
    return *this == other ? 0 : 1;
}

void CTULMHorizontalDatum::SetWGS84Parameters(const CTULMWGS84ConversionInfo* parameters) {
    if (parameters != nullptr)
        m_ToWGS84 = *parameters;
}

void CTULMHorizontalDatum::Set3DIMParameters(const CTULM3DIMInfo* parameters) {
    if (parameters != nullptr)
        m_3DIM = *parameters;
}

void CTULMHorizontalDatum::Set3DIMParameters(const CS_3DIMInfo* parameters) {
    // No null test is needed here, because Copy3DIMInfo returns 0 for a null source without
    // writing anything.
    Copy3DIMInfo(m_3DIM, parameters);
}

// The unit argument is ignored: the text is the same for any unit. The lock is taken before
// formatting because the target buffer is shared by all horizontal datums.
const wchar_t* CTULMHorizontalDatum::GetWKT(const CS_Unit*) const {
    tulm::Guard guard(tulm::LibraryMutex());
    return FormatWKT(s_HorizontalWKT, tulm::WktBufferSize);
}

wchar_t* CTULMHorizontalDatum::FormatWKT(wchar_t* buffer, int limit) const {
    // The lock also covers the ellipsoid's text, which CTULMEllipsoid keeps in a static buffer of
    // its own. Without it another thread could overwrite that text between GetWKT returning and
    // the composer reading it.
    tulm::Guard guard(tulm::LibraryMutex());
    wchar_t scratch[tulm::WktBufferSize];
    tulm::WktComposer wkt(scratch);
    wkt.Text(L"DATUM[\"").Text(m_Name).Text(L"\",");
    if (m_Ellipsoid != nullptr)
        wkt.Text(m_Ellipsoid->GetWKT());
    // The rotations are held with the opposite sign of the written numbers.
    const CS_WGS84ConversionInfo& p = *static_cast<const CS_WGS84ConversionInfo*>(m_ToWGS84);
    wkt.Text(L" ,TOWGS84[").Number(p.Dx).Text(L", ").Number(p.Dy).Text(L", ").Number(p.Dz).Text(L", ");
    // An Ex held as -0.15 is written as 0.15, while the shifts and Ppm go out as held. The element
    // is written for every datum, even when all seven numbers are zero.
    wkt.Number(-p.Ex).Text(L", ").Number(-p.Ey).Text(L", ").Number(-p.Ez).Text(L", ").Number(p.Ppm).Text(L"]");
    // The search is case-sensitive and matches anywhere in the name. Filling the 3DIM record alone
    // does not change the text; the name decides.
    if (std::wcsstr(m_Name, L"3DIM") != nullptr) {
        wkt.Text(L",THREEDIM[\"").Text(m_3DIM.GetLBFFileName()).Text(L"\",\"");
        wkt.Text(m_3DIM.GetCOPFileName()).Text(L"\"]");
    }
    wkt.Text(L"]");
    return wkt.Finish(buffer, limit);
}

CTULMVerticalDatum::CTULMVerticalDatum() = default;

CTULMVerticalDatum::CTULMVerticalDatum(const CTULMVerticalDatum& other) = default;

CTULMVerticalDatum::~CTULMVerticalDatum() = default;

CTULMVerticalDatum& CTULMVerticalDatum::operator=(const CTULMVerticalDatum& other) {
    AssignInfo(other);
    m_DatumType = other.GetDatumType();
    return *this;
}

unsigned char CTULMVerticalDatum::operator==(const CTULMVerticalDatum& other) const {
    // The types are known to be equal after this test, so looking at this datum's type below is
    // enough and the result does not depend on operand order. Two datums of type 2002 named A and
    // B are equal; two of type 2005 with those names are not.
    if (m_DatumType != other.m_DatumType)
        return 0;
    // Ellipsoidal heights are the same whatever the datum is called.
    if (m_DatumType == TULM_DT_VERTICAL_ELLIPSOIDAL)
        return 1;
    return tulm::CompareNames(m_Name, other.m_Name) == 0 ? 1 : 0;
}

unsigned char CTULMVerticalDatum::operator!=(const CTULMVerticalDatum& other) const {
    return *this == other ? 0 : 1;
}

const wchar_t* CTULMVerticalDatum::GetWKT(const CS_Unit*) const {
    tulm::Guard guard(tulm::LibraryMutex());
    return FormatWKT(s_VerticalWKT, tulm::WktBufferSize);
}

wchar_t* CTULMVerticalDatum::FormatWKT(wchar_t* buffer, int limit) const {
    // No lock is taken here, since FormatTypedDatum takes it and touches no static buffer itself.
    return FormatTypedDatum(L"VERT_DATUM", m_Name, m_DatumType, buffer, limit);
}

CTULMLocalDatum::CTULMLocalDatum() = default;

CTULMLocalDatum::CTULMLocalDatum(const CTULMLocalDatum& other) = default;

CTULMLocalDatum::~CTULMLocalDatum() = default;

CTULMLocalDatum& CTULMLocalDatum::operator=(const CTULMLocalDatum& other) {
    AssignInfo(other);
    m_DatumType = other.GetDatumType();
    return *this;
}

unsigned char CTULMLocalDatum::operator==(const CTULMLocalDatum& other) const {
    // Local datums have no type that waives the name test, unlike vertical ones.
    return tulm::CompareNames(m_Name, other.m_Name) == 0 && m_DatumType == other.m_DatumType ? 1 : 0;
}

unsigned char CTULMLocalDatum::operator!=(const CTULMLocalDatum& other) const {
    return *this == other ? 0 : 1;
}

const wchar_t* CTULMLocalDatum::GetWKT(const CS_Unit*) const {
    tulm::Guard guard(tulm::LibraryMutex());
    return FormatWKT(s_LocalWKT, tulm::WktBufferSize);
}

wchar_t* CTULMLocalDatum::FormatWKT(wchar_t* buffer, int limit) const {
    return FormatTypedDatum(L"LOCAL_DATUM", m_Name, m_DatumType, buffer, limit);
}

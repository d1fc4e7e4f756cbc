/*
 * Describes coordinate systems fitted onto a base system by a small set of correction parameters.
 * Dimension, envelope, axes and units are answered by the base, which is held by pointer and
 * shared on assignment, so it must outlive the fitted system. The WKT is built in two steps: the
 * parameters become a PARAM_MT element, which is then wrapped with the name and the base's own
 * text in FITTED_CS. Angles are held in radians and turned into degrees only when written. GetWKT
 * uses one static buffer per class, and nested calls lock the library mutex repeatedly.
 */
#include "coordinates/objects/fitted_coordinate_systems.h"

#include "coordinates/objects/tulm_internal.h"

namespace {
// Internal linkage keeps these apart from the buffers of the same names used for datums, so the
// text of a datum and that of a fitted system do not overwrite each other.
wchar_t s_HorizontalWKT[tulm::WktBufferSize];
wchar_t s_VerticalWKT[tulm::WktBufferSize];

// Radians to degrees in the two multiplications the stored texts were made with.
double ToDegrees(double radians) {
    // The last factor is 1/pi. The products are taken left to right, and folding them into one
    // constant could change the final digits: pi/2 gives about 282.743 and then 90.
    return radians * 180.0 * 0.3183098861837907;
}

// PARAM_MT["classification",<TAB x4>PARAMETER["n",v],...]; each parameter is preceded by four TABs.
wchar_t* FormatParamMT(const wchar_t* classification, const wchar_t* const* names, const double* values, int count,
                       wchar_t* buffer, int limit) {
    // names and values are parallel arrays and must each hold at least count entries, as nothing
    // here checks their length.
    tulm::Guard guard(tulm::LibraryMutex());
    wchar_t scratch[tulm::WktBufferSize];
    tulm::WktComposer wkt(scratch);
    wkt.Text(L"PARAM_MT[\"").Text(classification).Text(L"\"");
    // The comma leads each parameter, so none trails before the closing bracket and a count of
    // zero still leaves a well-formed element.
    for (int i = 0; i < count; ++i)
        wkt.Text(L",\t\t\t\tPARAMETER[\"").Text(names[i]).Text(L"\",").Number(values[i]).Text(L"]");
    wkt.Text(L"]");
    return wkt.Finish(buffer, limit);
}

wchar_t* FormatFitted(const wchar_t* name, const wchar_t* paramMT, const CS_CoordinateSystem* base, wchar_t* buffer,
                      int limit) {
    tulm::Guard guard(tulm::LibraryMutex());
    // Composing in a local array matters when the base formats into the same static buffer that
    // the caller passed as the target. The base's text is taken into scratch first, and the target
    // is written only at the end.
    wchar_t scratch[tulm::WktBufferSize];
    tulm::WktComposer wkt(scratch);
    wkt.Text(L"FITTED_CS[\"").Text(name).Text(L"\",").Text(paramMT).Text(L",");
    if (base != nullptr)
        wkt.Text(base->GetWKT());
    wkt.Text(L"]");
    return wkt.Finish(buffer, limit);
}

const CS_AxisInfo* BaseAxis(const CS_CoordinateSystem* base, int index) {
    return base != nullptr ? base->GetAxis(index) : nullptr;
}
} // namespace

CTULMFittedHorizontalCoordinateSystem::CTULMFittedHorizontalCoordinateSystem() = default;

CTULMFittedHorizontalCoordinateSystem::CTULMFittedHorizontalCoordinateSystem(
    const CTULMFittedHorizontalCoordinateSystem& other) = default;

CTULMFittedHorizontalCoordinateSystem::~CTULMFittedHorizontalCoordinateSystem() = default;

CTULMFittedHorizontalCoordinateSystem&
CTULMFittedHorizontalCoordinateSystem::operator=(const CTULMFittedHorizontalCoordinateSystem& other) {
    AssignInfo(other);
    // Only the pointer is taken over, so both systems refer to the same base afterwards.
    m_Base = other.GetBaseCoordinateSystem();
    m_E0 = other.m_E0;
    m_N0 = other.m_N0;
    m_K = other.m_K;
    m_DE = other.m_DE;
    m_DN = other.m_DN;
    m_Beta = other.m_Beta;
    return *this;
}

unsigned char
CTULMFittedHorizontalCoordinateSystem::operator==(const CTULMFittedHorizontalCoordinateSystem& other) const {
    using tulm::Near;
    // The name takes no part: two fits with different names are equal if they share the same base
    // object and their parameters agree. An equal but separate base object makes them unequal.
    // Beta is compared in radians, as held.
    return m_Base == other.m_Base && Near(m_E0, other.m_E0) && Near(m_N0, other.m_N0) && Near(m_K, other.m_K) &&
                   Near(m_DE, other.m_DE) && Near(m_DN, other.m_DN) && Near(m_Beta, other.m_Beta)
               ? 1
               : 0;
}

unsigned char
CTULMFittedHorizontalCoordinateSystem::operator!=(const CTULMFittedHorizontalCoordinateSystem& other) const {
    return *this == other ? 0 : 1;
}

int CTULMFittedHorizontalCoordinateSystem::GetDimension() const {
    // Without a base the dimension is 0, and the envelope, axis and units getters return null, so
    // callers must be ready for both.
    return m_Base != nullptr ? m_Base->GetDimension() : 0;
}

const PT_Envelope* CTULMFittedHorizontalCoordinateSystem::GetDefaultEnvelope() const {
    return m_Base != nullptr ? m_Base->GetDefaultEnvelope() : nullptr;
}

const CS_AxisInfo* CTULMFittedHorizontalCoordinateSystem::GetAxis(int index) const {
    return BaseAxis(m_Base, index);
}

const CS_Unit* CTULMFittedHorizontalCoordinateSystem::GetUnits(int index) const {
    return m_Base != nullptr ? m_Base->GetUnits(index) : nullptr;
}

double CTULMFittedHorizontalCoordinateSystem::GetAzimuth() const {
    // Beta is in radians, so the base's azimuth must be too. A missing base counts as 0, and the
    // sum is not wrapped: 6.2 plus 0.2 gives 6.4, which is above a full turn.
    return (m_Base != nullptr ? m_Base->GetAzimuth() : 0.0) + m_Beta;
}

void CTULMFittedHorizontalCoordinateSystem::SetAxis(int index, const CS_AxisInfo* axis) {
    // Any index other than 0 is ignored without a report, and a null axis leaves the stored one
    // unchanged because CopyAxisInfo refuses it.
    if (index == 0)
        CopyAxisInfo(m_Axis, axis);
}

const wchar_t* CTULMFittedHorizontalCoordinateSystem::GetWKT(const CS_Unit*) const {
    tulm::Guard guard(tulm::LibraryMutex());
    return FormatWKT(s_HorizontalWKT, tulm::WktBufferSize);
}

wchar_t* CTULMFittedHorizontalCoordinateSystem::GetLocalGridTransformation(wchar_t* buffer, int limit) const {
    static const wchar_t* const names[] = {L"E0", L"N0", L"K", L"DE", L"DN", L"Beta"};
    // The order must match names, since the two are paired by position. Only Beta is converted:
    // 0.01 radians is written as about 0.573 degrees. Adding a parameter means extending both
    // arrays and the count passed below.
    const double values[] = {m_E0, m_N0, m_K, m_DE, m_DN, ToDegrees(m_Beta)};
    return FormatParamMT(L"Local_Grid", names, values, 6, buffer, limit);
}

wchar_t* CTULMFittedHorizontalCoordinateSystem::FormatWKT(wchar_t* buffer, int limit) const {
    tulm::Guard guard(tulm::LibraryMutex());
    // The parameter element gets its own array because FormatFitted reads it while filling a
    // second one. Both are on the stack together, and the base adds its own while it formats, so
    // deep nesting of fitted systems costs stack space.
    wchar_t paramMT[tulm::WktBufferSize];
    GetLocalGridTransformation(paramMT, tulm::WktBufferSize);
    return FormatFitted(m_Name, paramMT, m_Base, buffer, limit);
}

CTULMFittedVerticalCoordinateSystem::CTULMFittedVerticalCoordinateSystem() = default;

CTULMFittedVerticalCoordinateSystem::CTULMFittedVerticalCoordinateSystem(
    const CTULMFittedVerticalCoordinateSystem& other) = default;

CTULMFittedVerticalCoordinateSystem::~CTULMFittedVerticalCoordinateSystem() = default;

CTULMFittedVerticalCoordinateSystem&
CTULMFittedVerticalCoordinateSystem::operator=(const CTULMFittedVerticalCoordinateSystem& other) {
    AssignInfo(other);
    m_Base = other.GetBaseCoordinateSystem();
    m_dH = other.m_dH;
    m_Gl = other.m_Gl;
    m_Gg = other.m_Gg;
    m_L0 = other.m_L0;
    m_G0 = other.m_G0;
    return *this;
}

unsigned char CTULMFittedVerticalCoordinateSystem::operator==(const CTULMFittedVerticalCoordinateSystem& other) const {
    using tulm::Near;
    // As with the horizontal fit, the base is compared by address and the name is left out. L0 and
    // G0 are compared in radians.
    return m_Base == other.m_Base && Near(m_dH, other.m_dH) && Near(m_Gl, other.m_Gl) && Near(m_Gg, other.m_Gg) &&
                   Near(m_L0, other.m_L0) && Near(m_G0, other.m_G0)
               ? 1
               : 0;
}

unsigned char CTULMFittedVerticalCoordinateSystem::operator!=(const CTULMFittedVerticalCoordinateSystem& other) const {
    return *this == other ? 0 : 1;
}

int CTULMFittedVerticalCoordinateSystem::GetDimension() const {
    return m_Base != nullptr ? m_Base->GetDimension() : 0;
}

const PT_Envelope* CTULMFittedVerticalCoordinateSystem::GetDefaultEnvelope() const {
    return m_Base != nullptr ? m_Base->GetDefaultEnvelope() : nullptr;
}

const CS_AxisInfo* CTULMFittedVerticalCoordinateSystem::GetAxis(int index) const {
    return BaseAxis(m_Base, index);
}

const CS_Unit* CTULMFittedVerticalCoordinateSystem::GetUnits(int index) const {
    // The index is passed on unchanged, so the base decides which indices are valid.
    return m_Base != nullptr ? m_Base->GetUnits(index) : nullptr;
}

void CTULMFittedVerticalCoordinateSystem::SetAxis(int index, const CS_AxisInfo* axis) {
    if (index == 0)
        CopyAxisInfo(m_Axis, axis);
}

const wchar_t* CTULMFittedVerticalCoordinateSystem::GetWKT(const CS_Unit*) const {
    // The lock is held from here through the whole formatting, because every fitted vertical
    // system writes to the same buffer.
    tulm::Guard guard(tulm::LibraryMutex());
    return FormatWKT(s_VerticalWKT, tulm::WktBufferSize);
}

wchar_t* CTULMFittedVerticalCoordinateSystem::GetLinearCorrectionTransformation(wchar_t* buffer, int limit) const {
    static const wchar_t* const names[] = {L"dH", L"Gl", L"Gg", L"L0", L"G0"};
    // L0 and G0 are angles and are written in degrees; dH, Gl and Gg go out as held. The count of
    // 5 below must stay equal to the length of both arrays.
    const double values[] = {m_dH, m_Gl, m_Gg, ToDegrees(m_L0), ToDegrees(m_G0)};
    return FormatParamMT(L"Linear_Correction", names, values, 5, buffer, limit);
}

wchar_t* CTULMFittedVerticalCoordinateSystem::FormatWKT(wchar_t* buffer, int limit) const {
    tulm::Guard guard(tulm::LibraryMutex());
    wchar_t paramMT[tulm::WktBufferSize];
    // The parameter element has to be complete before FormatFitted runs, which inserts it between
    // the name and the base's text.
    GetLinearCorrectionTransformation(paramMT, tulm::WktBufferSize);
    return FormatFitted(m_Name, paramMT, m_Base, buffer, limit);
}

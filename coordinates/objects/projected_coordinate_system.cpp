/*
 * Ties a geographic system, a projection and a linear unit into one projected system, answers for
 * its axes, unit, datum and ground azimuth, and writes its text form. The three parts are held by
 * bare pointers that this code neither copies nor frees, so they must outlive the system and may
 * be shared with others. In projection-file mode the setters depend on order: projection and
 * geographic system go in before the first linear unit, because setting that unit converts the
 * projection's stored parameters to metres and degrees. Writing the text asks each part for its
 * own text under the library lock.
 */
#include "coordinates/objects/projected_coordinate_system.h"

#include <cmath>
#include <cwchar>

#include "coordinates/objects/tulm_internal.h"
#include "coordinates/objects/tulm_library.h"

namespace {
// One buffer serves GetWKT of all projected systems, so a returned text lasts until the next such
// call and has to be copied to be kept.
wchar_t s_WKT[tulm::WktBufferSize];

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kPi = 3.141592653589793;

// Azimuth of a ground system from its origin to its target on the sphere where one arc minute is
// 1852 m, in [0, 2 pi); -1 when one of the four angles is missing.
double GroundSystemAzimuth(const CS_Projection& projection) {
    // The position in this list is the index into angle and found: 0 and 1 are the origin's
    // latitude and longitude, 2 and 3 the target's.
    static const wchar_t* const names[4] = {L"latitude_of_origin", L"longitude_of_origin", L"latitude_of_target",
                                            L"longitude_of_target"};
    double angle[4];
    bool found[4] = {false, false, false, false};
    for (int i = 0; i < projection.GetNumParameters(); ++i) {
        const CS_ProjectionParameter* parameter = projection.GetParameter(i);
        for (int k = 0; k < 4; ++k)
            if (tulm::EqualNoCase(parameter->Name, names[k])) {
                angle[k] = parameter->Value * kDegreesToRadians;
                found[k] = true;
            }
    }
    // An entry of angle has no value until its name is found, so this test must stay ahead of the
    // arithmetic.
    if (!(found[0] && found[1] && found[2] && found[3]))
        return -1.0;
    const double R = 6366707.019493707;
    // The sphere is flattened around the origin, where an east-west degree shrinks with the cosine
    // of the latitude. At latitude 60 one degree of longitude gives about 55560 m, half of the
    // 111120 m for one degree of latitude.
    const double dE = (angle[3] - angle[1]) * std::cos(angle[0]) * R;
    const double dN = (angle[2] - angle[0]) * R;
    // Settled before the division: due north gives 0, due south pi, and a target equal to the
    // origin gives 0 instead of the NaN of 0 / 0.
    if (dE == 0.0)
        return dN >= 0.0 ? 0.0 : kPi;
    if (dN == 0.0)
        return dE > 0.0 ? 1.5707963267948966 : 4.71238898038469;
    // atan covers only -pi/2 to pi/2, so the signs pick the quadrant. With dE = 1 and dN = -1 it
    // gives -pi/4, and adding pi makes 3 pi/4 (south-east); with dE = -1 and dN = 1 it gives -pi/4
    // again, and adding 2 pi makes 7 pi/4 (north-west).
    const double t = std::atan(dE / dN);
    if (dN < 0.0)
        return t + kPi;
    if (dE < 0.0)
        return t + 6.283185307179586;
    return t;
}
} // namespace

CTULMProjectedCoordinateSystem::CTULMProjectedCoordinateSystem() = default;

CTULMProjectedCoordinateSystem::CTULMProjectedCoordinateSystem(const CTULMProjectedCoordinateSystem& other) = default;

CTULMProjectedCoordinateSystem::~CTULMProjectedCoordinateSystem() = default;

CTULMProjectedCoordinateSystem& CTULMProjectedCoordinateSystem::operator=(const CTULMProjectedCoordinateSystem& other) {
    AssignInfo(other);
    CopyEnvelope(m_Envelope, other.GetDefaultEnvelope());
    for (int i = 0; i < 2; ++i)
        CopyAxisInfo(m_Axes[i], other.GetAxis(i));
    // From here on both systems point at the same parts, so a later change inside a shared
    // projection shows in both.
    m_LinearUnit = other.GetLinearUnit();
    m_Geographic = other.GetGeographicCoordinateSystem();
    m_Projection = other.GetProjection();
    return *this;
}

// The parts are compared by address, so two systems built on separate but equal units come out
// different. The comparison suits parts that were made one beforehand, as the factory does by
// sharing equal objects. The envelope is left out too.
unsigned char CTULMProjectedCoordinateSystem::operator==(const CTULMProjectedCoordinateSystem& other) const {
    return EqualAxisInfo(m_Axes[0], other.m_Axes[0]) && EqualAxisInfo(m_Axes[1], other.m_Axes[1]) &&
                   m_LinearUnit == other.m_LinearUnit && m_Geographic == other.m_Geographic &&
                   m_Projection == other.m_Projection
               ? 1
               : 0;
}

unsigned char CTULMProjectedCoordinateSystem::operator!=(const CTULMProjectedCoordinateSystem& other) const {
    return *this == other ? 0 : 1;
}

const CS_AxisInfo* CTULMProjectedCoordinateSystem::GetAxis(int index) const {
    return index >= 0 && index < 2 ? static_cast<const CS_AxisInfo*>(m_Axes[index]) : nullptr;
}

const CS_Unit* CTULMProjectedCoordinateSystem::GetUnits(int) const {
    return m_LinearUnit;
}

const CS_HorizontalDatum* CTULMProjectedCoordinateSystem::GetHorizontalDatum() const {
    return m_Geographic != nullptr ? m_Geographic->GetHorizontalDatum() : nullptr;
}

double CTULMProjectedCoordinateSystem::GetAzimuth() const {
    if (m_Projection == nullptr)
        return 0.0;
    const wchar_t* className = m_Projection->GetClassNameW();
    if (tulm::EqualNoCase(className, L"Ground_System")) {
        // A missing origin or target angle gives -1; control then falls through and ends at 0, as
        // it does for a class name that is neither ground system.
        const double azimuth = GroundSystemAzimuth(*m_Projection);
        if (azimuth >= 0.0)
            return azimuth;
    }
    // This one name is matched exactly, case included.
    if (std::wcscmp(className, L"Ground_System_Azimuth") == 0) {
        for (int i = 0; i < m_Projection->GetNumParameters(); ++i) {
            const CS_ProjectionParameter* parameter = m_Projection->GetParameter(i);
            if (std::wcscmp(parameter->Name, L"azimuth_of_target") == 0)
                return parameter->Value * kDegreesToRadians;
        }
    }
    return 0.0;
}

namespace {

// The angles of a projection, which projection files give in the geographic system's angular unit.
bool IsAngularParameter(const wchar_t* name) {
    static const wchar_t* const kAngles[] = {
        L"latitude_of_origin",   L"central_meridian",    L"standard_parallel_1",        L"standard_parallel_2",
        L"latitude_of_center",   L"longitude_of_center", L"longitude_of_origin",        L"azimuth",
        L"rectified_grid_angle", L"xy_plane_rotation",   L"pseudo_standard_parallel_1",
    };
    for (const wchar_t* angle : kAngles)
        if (tulm::EqualNoCase(name, angle))
            return true;
    return false;
}

} // namespace

void CTULMProjectedCoordinateSystem::SetLinearUnit(const CS_LinearUnit* unit) {
    // A unit already held means the values were converted or set without a file, so they are not
    // multiplied again. If the unit came before the projection, the file's values would stay as
    // read. Example: 6561666.667 with a unit of 0.3048006096012192 m becomes 2000000.0001016.
    if (IsPrjLoading() && m_Projection != nullptr && m_LinearUnit == nullptr && unit != nullptr) {
        // Projection files give false easting and northing in their UNIT and the angles in the
        // geographic system's; the objects keep metres and degrees.
        const double metersPerUnit = unit->GetMetersPerUnit();
        const CS_AngularUnit* angular = m_Geographic != nullptr ? m_Geographic->GetAngularUnit() : nullptr;
        // Grads give 0.015707963267948967 / 0.017453292519943295 = 0.9, so an angle of 50 is
        // stored as 45. Without an angular unit the factor is 1 and the angles are kept.
        const double degreesPerUnit = angular != nullptr ? angular->GetRadiansPerUnit() / kDegreesToRadians : 1.0;
        // Degree units as the files write them (0.0174532925199433) stay exactly as given.
        const bool degrees = std::fabs(degreesPerUnit - 1.0) < 1e-12;
        for (int i = 0; i < m_Projection->GetNumParameters(); ++i) {
            auto* parameter = const_cast<CS_ProjectionParameter*>(m_Projection->GetParameter(i));
            if (tulm::EqualNoCase(parameter->Name, L"false_easting") ||
                tulm::EqualNoCase(parameter->Name, L"false_northing"))
                parameter->Value *= metersPerUnit;
            else if (!degrees && IsAngularParameter(parameter->Name))
                parameter->Value *= degreesPerUnit;
        }
    }
    m_LinearUnit = unit;
}

void CTULMProjectedCoordinateSystem::SetUnits(int, const CS_LinearUnit* unit) {
    SetLinearUnit(unit);
}

void CTULMProjectedCoordinateSystem::SetAxis(int index, const CTULMAxisInfo* axis) {
    if (index >= 0 && index < 2 && axis != nullptr)
        m_Axes[index] = *axis;
}

void CTULMProjectedCoordinateSystem::SetDefaultEnvelope(const PT_Envelope* envelope) {
    CopyEnvelope(m_Envelope, envelope);
}

const wchar_t* CTULMProjectedCoordinateSystem::GetWKT(const CS_Unit*) const {
    // FormatWKT takes the same lock again on this thread, so the library mutex has to allow
    // re-entry.
    tulm::Guard guard(tulm::LibraryMutex());
    return FormatWKT(s_WKT, tulm::WktBufferSize);
}

wchar_t* CTULMProjectedCoordinateSystem::FormatWKT(wchar_t* buffer, int limit) const {
    tulm::Guard guard(tulm::LibraryMutex());
    // The three part texts are alive at the same time, so each part's GetWKT must write to a
    // buffer of its own. A part that is not set goes in as a null text.
    return tulm::ComposeSystem(L"PROJCS", m_Name,
                               {m_Geographic != nullptr ? m_Geographic->GetWKT() : nullptr,
                                m_Projection != nullptr ? m_Projection->GetWKT() : nullptr,
                                m_LinearUnit != nullptr ? m_LinearUnit->GetWKT() : nullptr},
                               m_Axes, 2, buffer, limit);
}

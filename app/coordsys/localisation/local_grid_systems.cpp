// The coordinate-system side of the local-grid computation: the bases chosen from the job's
// system, the stereographic base of jobs without a projection, and the fitted result.
#include "app/coordsys/localisation/compute_local_grid.h"

#include <cwchar>

namespace {
const wchar_t kWgs84Radians[] = L"GEOGCS[\"WGS 84\",DATUM[\"WGS 84\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
                                L"PRIMEM[\"Greenwich\",0],UNIT[\"Radians\",1.0]]";
// Radians to degrees, as the stored systems were made with it.
constexpr double kDegreesPerRadian = 57.29577951308232;

void CopyName(wchar_t* destination, const wchar_t* name) {
    std::wcsncpy(destination, name, 254);
    destination[254] = L'\0';
}

CS_ProjectionParameter Parameter(const wchar_t* name, double value) {
    CS_ProjectionParameter parameter;
    CopyName(parameter.Name, name);
    parameter.Value = value;
    return parameter;
}

const CS_CoordinateSystem* FittedBase(const CS_CoordinateSystem* fitted) {
    return static_cast<const CS_FittedCoordinateSystem*>(fitted)->GetBaseCoordinateSystem();
}
} // namespace

int CKLGRComputeLocalGrid::MakeBaseSystem(const CKLGRLoggedReferenceArray& horizontal) {
    const CS_CoordinateSystem* head = m_jobCopy->GetHeadCS();
    const CS_CoordinateSystem* tail = m_jobCopy->GetTailCS();
    const CS_ProjectedCoordinateSystem* stereographic = nullptr;
    switch (head != nullptr ? head->GetObjectType() : -1) {
    case TULM_FITTED_HORIZONTAL_CS:
        // A new fit replaces the earlier one instead of stacking on it.
        m_horizontalBase = FittedBase(head);
        break;
    case TULM_PROJECTED_CS:
        m_horizontalBase = head;
        break;
    case TULM_GEOGRAPHIC_CS:
        if (MakeStereographicBase(horizontal, static_cast<const CS_GeographicCoordinateSystem*>(head), stereographic) ==
            0)
            return 0;
        // The creator of a system may name its axes; a geographic job's axes are latitude and longitude.
        CopyName(const_cast<CS_AxisInfo*>(stereographic->GetAxis(0))->Name, L"Eastings");
        CopyName(const_cast<CS_AxisInfo*>(stereographic->GetAxis(1))->Name, L"Northings");
        m_horizontalBase = stereographic;
        break;
    case TULM_LOCAL_CS:
        if (MakeStereographicBase(horizontal, nullptr, stereographic) == 0)
            return 0;
        m_horizontalBase = stereographic;
        break;
    default:
        return 0;
    }
    switch (tail != nullptr ? tail->GetObjectType() : -1) {
    case TULM_FITTED_VERTICAL_CS:
        m_verticalBase = FittedBase(tail);
        break;
    case TULM_VERTICAL_CS:
        m_verticalBase = tail;
        break;
    default:
        return 0;
    }
    if (m_horizontalBase == nullptr || m_verticalBase == nullptr)
        return 0;
    m_base = m_factory.CreateCompoundCoordinateSystem(L"Base CS", m_horizontalBase, m_verticalBase);
    return m_base != nullptr ? 1 : 0;
}

int CKLGRComputeLocalGrid::MakeStereographicBase(const CKLGRLoggedReferenceArray& points,
                                                 const CS_GeographicCoordinateSystem* geographic,
                                                 const CS_ProjectedCoordinateSystem*& base) {
    base = nullptr;
    if (geographic == nullptr) {
        const CS_CoordinateSystem* wgs84 = m_factory.CreateFromWKT(kWgs84Radians);
        if (wgs84 != nullptr && wgs84->GetObjectType() == TULM_GEOGRAPHIC_CS)
            geographic = static_cast<const CS_GeographicCoordinateSystem*>(wgs84);
    }
    if (geographic == nullptr || points.GetSize() == 0 || m_jobSystem == nullptr)
        return 0;
    const CKLGRLoggedReference& first = *points[0];
    CBASEParameterSequence parameters;
    for (const CS_ProjectionParameter& parameter :
         {Parameter(L"false_easting", first.m_local.x), Parameter(L"false_northing", first.m_local.y),
          Parameter(L"central_meridian", first.m_gnss.y * kDegreesPerRadian),
          Parameter(L"latitude_of_origin", first.m_gnss.x * kDegreesPerRadian), Parameter(L"scale_factor", 1.0)})
        parameters.Add(parameter);
    const CS_Projection* projection = m_factory.CreateProjection(L"", L"Oblique_Stereographic", parameters);
    if (projection == nullptr)
        return 0;
    // The base takes the unit of the job's first axis. A geographic job hands its angular unit,
    // which the base then carries as a linear unit of the same size; it is made as a linear
    // unit here because the projected system holds only linear ones.
    const CS_Unit* unit = m_jobSystem->GetUnits(0);
    const CS_AxisInfo* axis0 = m_jobSystem->GetAxis(0);
    const CS_AxisInfo* axis1 = m_jobSystem->GetAxis(1);
    if (unit == nullptr || axis0 == nullptr || axis1 == nullptr)
        return 0;
    const CS_LinearUnit* linear = unit->GetObjectType() == TULM_LINEAR_UNIT
                                      ? static_cast<const CS_LinearUnit*>(unit)
                                      : m_factory.CreateLinearUnit(unit->GetName(), unit->GetIUnitsPerUnit());
    if (linear == nullptr)
        return 0;
    base = m_factory.CreateProjectedCoordinateSystem(L"Stereographic", geographic, projection, linear, *axis0, *axis1);
    return base != nullptr ? 1 : 0;
}

int CKLGRComputeLocalGrid::AssembleResult(bool horizontal, bool vertical) {
    const CS_CoordinateSystem* head = m_jobCopy->GetHeadCS();
    const CS_CoordinateSystem* tail = m_jobCopy->GetTailCS();
    if (horizontal)
        head = m_factory.CreateFittedHorizontalCoordinateSystem(L"Fitted Horizontal", m_horizontalBase, m_grid.E0,
                                                                m_grid.N0, m_grid.K, m_grid.DE, m_grid.DN, m_grid.Beta);
    if (vertical)
        tail =
            m_factory.CreateFittedVerticalCoordinateSystem(L"Fitted Vertical", m_verticalBase, m_vertical.dH,
                                                           m_vertical.Gl, m_vertical.Gg, m_vertical.L0, m_vertical.G0);
    if (head == nullptr || tail == nullptr)
        return 0;
    m_result = m_factory.CreateCompoundCoordinateSystem(L"Fitted", head, tail);
    return m_result != nullptr ? 1 : 0;
}

// Projected coordinate system: a geographic system, a projection, a linear unit and two axes.
#pragma once

#include "coordinates/objects/axis_info.h"
#include "coordinates/objects/info_base.h"
#include "coordinates/values/envelope.h"

// Equal when both axes have equal orientations and both point to the same linear unit,
// geographic system and projection; names are not compared. System type 2002, dimension 2.
class TULM_API CTULMProjectedCoordinateSystem : public CTULMInfoBase<CS_ProjectedCoordinateSystem> {
public:
    CTULMProjectedCoordinateSystem();
    CTULMProjectedCoordinateSystem(const CTULMProjectedCoordinateSystem& other);
    virtual ~CTULMProjectedCoordinateSystem();
    CTULMProjectedCoordinateSystem& operator=(const CTULMProjectedCoordinateSystem& other);
    unsigned char operator==(const CTULMProjectedCoordinateSystem& other) const;
    unsigned char operator!=(const CTULMProjectedCoordinateSystem& other) const;

    const wchar_t* GetWKT(const CS_Unit* unit = nullptr) const override;
    int GetObjectType() const override { return TULM_PROJECTED_CS; }
    int GetDimension() const override { return 2; }
    const PT_Envelope* GetDefaultEnvelope() const override { return m_Envelope; }
    const CS_AxisInfo* GetAxis(int index) const override;
    const CS_Unit* GetUnits(int index) const override; // the linear unit
    int GetSystemType() const override { return TULM_ST_PROJECTED; }
    int GetHeightType() const override { return TULM_HT_NONE; }
    // Ground systems: the grid azimuth from the projection's origin and target (Ground_System) or
    // its azimuth_of_target (Ground_System_Azimuth), in radians; 0 otherwise.
    double GetAzimuth() const override;
    const CS_HorizontalDatum* GetHorizontalDatum() const override; // the geographic system's
    const CS_GeographicCoordinateSystem* GetGeographicCoordinateSystem() const override { return m_Geographic; }
    const CS_Projection* GetProjection() const override { return m_Projection; }
    const CS_LinearUnit* GetLinearUnit() const override { return m_LinearUnit; }

    void SetGeographicCoordinateSystem(const CS_GeographicCoordinateSystem* geographic) { m_Geographic = geographic; }
    void SetProjection(const CS_Projection* projection) { m_Projection = projection; }
    // In projection-file mode, the first unit set on a system with a projection multiplies the
    // projection's false_easting and false_northing by the unit's metres per unit, in place in the
    // (shared) projection object. Otherwise the unit is only replaced.
    void SetLinearUnit(const CS_LinearUnit* unit);
    void SetUnits(int index, const CS_LinearUnit* unit); // the index is ignored
    // Index 0 or 1: the whole record. Other indexes and a null record change nothing.
    void SetAxis(int index, const CTULMAxisInfo* axis);
    void SetDefaultEnvelope(const PT_Envelope* envelope);

    // PROJCS["name",GEOGCS,PROJECTION,UNIT,AXIS,AXIS].
    wchar_t* FormatWKT(wchar_t* buffer, int limit) const;

private:
    CWOSPEnvelope m_Envelope;
    CTULMAxisInfo m_Axes[2];
    const CS_LinearUnit* m_LinearUnit = nullptr;
    const CS_GeographicCoordinateSystem* m_Geographic = nullptr;
    const CS_Projection* m_Projection = nullptr;
};

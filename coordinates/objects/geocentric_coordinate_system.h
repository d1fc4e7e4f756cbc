// Geocentric coordinate system: horizontal datum, prime meridian, linear unit and three axes.
#pragma once

#include "coordinates/objects/axis_info.h"
#include "coordinates/objects/info_base.h"
#include "coordinates/values/envelope.h"

// Equal when the names are equal (up to a "~" suffix), all three axes have equal orientations and
// both point to the same prime meridian, linear unit and datum. System type 3001, dimension 3.
class TULM_API CTULMGeocentricCoordinateSystem : public CTULMInfoBase<CS_GeocentricCoordinateSystem> {
public:
    CTULMGeocentricCoordinateSystem();
    CTULMGeocentricCoordinateSystem(const CTULMGeocentricCoordinateSystem& other);
    virtual ~CTULMGeocentricCoordinateSystem();
    CTULMGeocentricCoordinateSystem& operator=(const CTULMGeocentricCoordinateSystem& other);
    unsigned char operator==(const CTULMGeocentricCoordinateSystem& other) const;
    unsigned char operator!=(const CTULMGeocentricCoordinateSystem& other) const;

    const wchar_t* GetWKT(const CS_Unit* unit = nullptr) const override;
    int GetObjectType() const override { return TULM_GEOCENTRIC_CS; }
    int GetDimension() const override { return 3; }
    const PT_Envelope* GetDefaultEnvelope() const override { return m_Envelope; }
    const CS_AxisInfo* GetAxis(int index) const override;
    const CS_Unit* GetUnits(int index) const override; // the linear unit
    int GetSystemType() const override { return TULM_ST_GEOCENTRIC; }
    int GetHeightType() const override { return TULM_HT_NONE; }
    const CS_HorizontalDatum* GetHorizontalDatum() const override { return m_Datum; }
    const CS_LinearUnit* GetLinearUnit() const override { return m_LinearUnit; }
    const CS_PrimeMeridian* GetPrimeMeridian() const override { return m_PrimeMeridian; }

    void SetHorizontalDatum(const CS_HorizontalDatum* datum) { m_Datum = datum; }
    void SetLinearUnit(const CS_LinearUnit* unit) { m_LinearUnit = unit; }
    void SetPrimeMeridian(const CS_PrimeMeridian* primeMeridian) { m_PrimeMeridian = primeMeridian; }
    // Index 0 to 2; other indexes and a null record change nothing.
    void SetAxis(int index, const CS_AxisInfo* axis);
    void SetDefaultEnvelope(const PT_Envelope* envelope);

    // GEOCCS["name",DATUM,PRIMEM (degrees),UNIT,AXIS,AXIS,AXIS].
    wchar_t* FormatWKT(wchar_t* buffer, int limit) const;

private:
    CWOSPEnvelope m_Envelope;
    CTULMAxisInfo m_Axes[3];
    const CS_PrimeMeridian* m_PrimeMeridian = nullptr;
    const CS_LinearUnit* m_LinearUnit = nullptr;
    const CS_HorizontalDatum* m_Datum = nullptr;
};

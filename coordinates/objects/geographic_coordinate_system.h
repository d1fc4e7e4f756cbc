// Geographic coordinate system: angular unit, horizontal datum, prime meridian and two axes.
#pragma once

#include "coordinates/objects/axis_info.h"
#include "coordinates/objects/info_base.h"
#include "coordinates/values/envelope.h"

// Equal when both point to the same prime meridian, angular unit and datum and both axes have
// equal orientations; names are not compared. System type 2001, height type 0, dimension 2.
class TULM_API CTULMGeographicCoordinateSystem : public CTULMInfoBase<CS_GeographicCoordinateSystem> {
public:
    CTULMGeographicCoordinateSystem();
    CTULMGeographicCoordinateSystem(const CTULMGeographicCoordinateSystem& other);
    virtual ~CTULMGeographicCoordinateSystem();
    CTULMGeographicCoordinateSystem& operator=(const CTULMGeographicCoordinateSystem& other);
    unsigned char operator==(const CTULMGeographicCoordinateSystem& other) const;
    unsigned char operator!=(const CTULMGeographicCoordinateSystem& other) const;

    const wchar_t* GetWKT(const CS_Unit* unit = nullptr) const override;
    int GetObjectType() const override { return TULM_GEOGRAPHIC_CS; }
    int GetDimension() const override { return 2; }
    const PT_Envelope* GetDefaultEnvelope() const override { return m_Envelope; }
    const CS_AxisInfo* GetAxis(int index) const override;
    const CS_Unit* GetUnits(int index) const override; // the angular unit
    int GetSystemType() const override { return TULM_ST_GEOGRAPHIC; }
    int GetHeightType() const override { return TULM_HT_NONE; }
    const CS_HorizontalDatum* GetHorizontalDatum() const override { return m_Datum; }
    const CS_AngularUnit* GetAngularUnit() const override { return m_AngularUnit; }
    const CS_PrimeMeridian* GetPrimeMeridian() const override { return m_PrimeMeridian; }
    int GetNumConversionToWGS84() const override { return 1; }
    const CS_WGS84ConversionInfo* GetWGS84ConversionInfo(int index) const override;

    void SetHorizontalDatum(const CS_HorizontalDatum* datum) { m_Datum = datum; }
    void SetPrimeMeridian(const CS_PrimeMeridian* primeMeridian) { m_PrimeMeridian = primeMeridian; }
    void SetAngularUnit(const CS_AngularUnit* unit) { m_AngularUnit = unit; }
    // Index 0 or 1; other indexes and a null record change nothing.
    void SetAxis(int index, const CS_AxisInfo* axis);
    void SetDefaultEnvelope(const PT_Envelope* envelope);

    // GEOGCS["name",DATUM,PRIMEM,UNIT,AXIS,AXIS].
    wchar_t* FormatWKT(wchar_t* buffer, int limit) const;

private:
    CWOSPEnvelope m_Envelope;
    CTULMAxisInfo m_Axes[2];
    const CS_PrimeMeridian* m_PrimeMeridian = nullptr;
    const CS_AngularUnit* m_AngularUnit = nullptr;
    const CS_HorizontalDatum* m_Datum = nullptr;
};

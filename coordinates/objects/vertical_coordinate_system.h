// Vertical coordinate system: vertical datum, linear unit and one axis.
#pragma once

#include "coordinates/objects/axis_info.h"
#include "coordinates/objects/info_base.h"
#include "coordinates/values/envelope.h"

// Equal when both point to the same unit and datum and the axes have equal orientations; names
// are not compared. System type 1000; height type 1 over a datum of type 2002, else 2.
class TULM_API CTULMVerticalCoordinateSystem : public CTULMInfoBase<CS_VerticalCoordinateSystem> {
public:
    CTULMVerticalCoordinateSystem();
    CTULMVerticalCoordinateSystem(const CTULMVerticalCoordinateSystem& other);
    virtual ~CTULMVerticalCoordinateSystem();
    CTULMVerticalCoordinateSystem& operator=(const CTULMVerticalCoordinateSystem& other);
    unsigned char operator==(const CTULMVerticalCoordinateSystem& other) const;
    unsigned char operator!=(const CTULMVerticalCoordinateSystem& other) const;

    const wchar_t* GetWKT(const CS_Unit* unit = nullptr) const override;
    int GetObjectType() const override { return TULM_VERTICAL_CS; }
    int GetDimension() const override { return 1; }
    const PT_Envelope* GetDefaultEnvelope() const override { return m_Envelope; }
    const CS_AxisInfo* GetAxis(int index) const override;
    const CS_Unit* GetUnits(int index) const override; // the vertical unit
    int GetSystemType() const override { return TULM_ST_VERTICAL; }
    int GetHeightType() const override;
    const CS_VerticalDatum* GetVerticalDatum() const override { return m_Datum; }
    const CS_LinearUnit* GetVerticalUnit() const override { return m_Unit; }

    void SetVerticalDatum(const CS_VerticalDatum* datum) { m_Datum = datum; }
    void SetVerticalUnit(const CS_LinearUnit* unit) { m_Unit = unit; }
    void SetUnits(int index, const CS_LinearUnit* unit) { (void)index, m_Unit = unit; }
    // Index 0: the whole record; other indexes and a null record change nothing.
    void SetAxis(int index, const CTULMAxisInfo* axis);

    // VERT_CS["name",VERT_DATUM,UNIT,AXIS].
    wchar_t* FormatWKT(wchar_t* buffer, int limit) const;

private:
    CWOSPEnvelope m_Envelope;
    CTULMAxisInfo m_Axis;
    const CS_LinearUnit* m_Unit = nullptr;
    const CS_VerticalDatum* m_Datum = nullptr;
};

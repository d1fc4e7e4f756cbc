// Local coordinate system: local datum, linear unit and one to three axes.
#pragma once

#include "coordinates/objects/axis_info.h"
#include "coordinates/objects/info_base.h"
#include "coordinates/values/envelope.h"

// Equal when both point to the same unit and datum, the dimensions are equal and the axes in use
// have equal orientations; names are not compared. System type 1000 x dimension; height type 3 in
// three dimensions, else 0.
class TULM_API CTULMLocalCoordinateSystem : public CTULMInfoBase<CS_LocalCoordinateSystem> {
public:
    CTULMLocalCoordinateSystem();
    CTULMLocalCoordinateSystem(const CTULMLocalCoordinateSystem& other);
    virtual ~CTULMLocalCoordinateSystem();
    CTULMLocalCoordinateSystem& operator=(const CTULMLocalCoordinateSystem& other);
    unsigned char operator==(const CTULMLocalCoordinateSystem& other) const;
    unsigned char operator!=(const CTULMLocalCoordinateSystem& other) const;

    const wchar_t* GetWKT(const CS_Unit* unit = nullptr) const override;
    int GetObjectType() const override { return TULM_LOCAL_CS; }
    int GetDimension() const override { return m_Dimension; }
    const PT_Envelope* GetDefaultEnvelope() const override { return m_Envelope; }
    const CS_AxisInfo* GetAxis(int index) const override;
    const CS_Unit* GetUnits(int index) const override; // the linear unit
    int GetSystemType() const override { return 1000 * m_Dimension; }
    int GetHeightType() const override { return m_Dimension == 3 ? TULM_HT_FITTED : TULM_HT_NONE; }
    const CS_LocalDatum* GetLocalDatum() const override { return m_Datum; }

    // 1 to 3; other values are refused and leave the dimension unchanged.
    void SetDimension(int dimension);
    void SetLinearUnit(const CS_LinearUnit* unit) { m_Unit = unit; }
    void SetLocalDatum(const CS_LocalDatum* datum) { m_Datum = datum; }
    // Index 0 to 2; other indexes and a null record change nothing.
    void SetAxis(int index, const CS_AxisInfo* axis);
    void SetDefaultEnvelope(const PT_Envelope* envelope);

    // LOCAL_CS["name",LOCAL_DATUM,UNIT,AXIS...] with one AXIS per dimension.
    wchar_t* FormatWKT(wchar_t* buffer, int limit) const;

private:
    CWOSPEnvelope m_Envelope;
    int m_Dimension = 2;
    CTULMAxisInfo m_Axes[3];
    const CS_LinearUnit* m_Unit = nullptr;
    const CS_LocalDatum* m_Datum = nullptr;
};

// Compound coordinate system: a horizontal head and a vertical tail.
#pragma once

#include "coordinates/objects/info_base.h"

// Equal when the names are equal (up to a "~" suffix) and both point to the same head and tail.
// Dimension 3; system type 3002; GetSystemTypeEx is the head's system type plus 1002; the
// envelope, axes 0 and 1, units 0 and 1 and the azimuth are the head's, axis 2, unit 2 and the
// height type the tail's.
class TULM_API CTULMCompoundCoordinateSystem : public CTULMInfoBase<CS_CompoundCoordinateSystem> {
public:
    CTULMCompoundCoordinateSystem();
    CTULMCompoundCoordinateSystem(const CTULMCompoundCoordinateSystem& other);
    virtual ~CTULMCompoundCoordinateSystem();
    CTULMCompoundCoordinateSystem& operator=(const CTULMCompoundCoordinateSystem& other);
    unsigned char operator==(const CTULMCompoundCoordinateSystem& other) const;
    unsigned char operator!=(const CTULMCompoundCoordinateSystem& other) const;

    const wchar_t* GetWKT(const CS_Unit* unit = nullptr) const override;
    int GetObjectType() const override { return TULM_COMPOUND_CS; }
    int GetDimension() const override { return 3; }
    const PT_Envelope* GetDefaultEnvelope() const override;
    const CS_AxisInfo* GetAxis(int index) const override;
    // Index 0 and 1 (and any other but 2): the head's unit of that index; 2: the tail's unit 0.
    const CS_Unit* GetUnits(int index) const override;
    int GetSystemType() const override { return TULM_ST_COMPOUND; }
    int GetHeightType() const override;
    double GetAzimuth() const override;
    int GetSystemTypeEx() const override;
    const CS_CoordinateSystem* GetHeadCS() const override { return m_Head; }
    const CS_CoordinateSystem* GetTailCS() const override { return m_Tail; }

    void SetHeadCS(const CS_CoordinateSystem* head) { m_Head = head; }
    void SetTailCS(const CS_CoordinateSystem* tail) { m_Tail = tail; }

    // COMPD_CS["name",head,tail]. A text that does not fit also shows "WKT length: %d > 2048"
    // through the message sink.
    wchar_t* FormatWKT(wchar_t* buffer, int limit) const;

private:
    const CS_CoordinateSystem* m_Head = nullptr;
    const CS_CoordinateSystem* m_Tail = nullptr;
};

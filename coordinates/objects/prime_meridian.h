// The zero meridian of a geographic or geocentric system, stored in radians east of Greenwich.
// It holds no unit: the unit is supplied only when the text form is written.
//
// Equal when the names are equal (up to a "~" suffix) and the longitudes agree within 1e-12.
#pragma once

#include "coordinates/objects/info_base.h"

class TULM_API CTULMPrimeMeridian : public CTULMInfoBase<CS_PrimeMeridian> {
public:
    CTULMPrimeMeridian();
    CTULMPrimeMeridian(const CTULMPrimeMeridian& other);
    virtual ~CTULMPrimeMeridian();
    CTULMPrimeMeridian& operator=(const CTULMPrimeMeridian& other);
    unsigned char operator==(const CTULMPrimeMeridian& other) const;
    unsigned char operator!=(const CTULMPrimeMeridian& other) const;

    // PRIMEM in the given unit, in degrees without one.
    const wchar_t* GetWKT(const CS_Unit* unit = nullptr) const override;
    int GetObjectType() const override { return TULM_PRIME_MERIDIAN; }
    double GetLongitude() const override { return m_Longitude; }
    void SetLongitude(double radians) { m_Longitude = radians; }
    // PRIMEM["name",longitude]: the longitude divided by the unit's GetIUnitsPerUnit, or in degrees
    // when the unit is null.
    wchar_t* FormatWKT(wchar_t* buffer, int limit, const CS_Unit* unit) const;

private:
    double m_Longitude = 0.0;
};

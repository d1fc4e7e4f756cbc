// The reference ellipsoid of a horizontal datum: semi-major axis in metres and inverse flattening.
//
// Equal when the names are equal (up to a "~" suffix) and both values agree within 1e-12.
#pragma once

#include "coordinates/objects/info_base.h"

class TULM_API CTULMEllipsoid : public CTULMInfoBase<CS_Ellipsoid> {
public:
    CTULMEllipsoid();
    CTULMEllipsoid(const CTULMEllipsoid& other);
    virtual ~CTULMEllipsoid();
    CTULMEllipsoid& operator=(const CTULMEllipsoid& other);
    unsigned char operator==(const CTULMEllipsoid& other) const;
    unsigned char operator!=(const CTULMEllipsoid& other) const;

    const wchar_t* GetWKT(const CS_Unit* unit = nullptr) const override;
    int GetObjectType() const override { return TULM_ELLIPSOID; }
    double GetSemiMajorAxis() const override { return m_SemiMajorAxis; }
    double GetInverseFlattening() const override { return m_InverseFlattening; }
    void SetSemiMajorAxis(double semiMajorAxis) { m_SemiMajorAxis = semiMajorAxis; }
    void SetInverseFlattening(double inverseFlattening) { m_InverseFlattening = inverseFlattening; }
    // SPHEROID["name",semi-major axis,inverse flattening].
    wchar_t* FormatWKT(wchar_t* buffer, int limit) const;

private:
    double m_SemiMajorAxis = 0.0;
    double m_InverseFlattening = 0.0;
};

// Linear and angular units: a factor to metres or to radians.
//
// Two units are equal when their factors differ by at most 1e-12; names are not compared.
#pragma once

#include "coordinates/objects/info_base.h"

class TULM_API CTULMLinearUnit : public CTULMInfoBase<CS_LinearUnit> {
public:
    CTULMLinearUnit();
    CTULMLinearUnit(const CTULMLinearUnit& other);
    virtual ~CTULMLinearUnit();
    CTULMLinearUnit& operator=(const CTULMLinearUnit& other);
    unsigned char operator==(const CTULMLinearUnit& other) const;
    unsigned char operator!=(const CTULMLinearUnit& other) const;

    const wchar_t* GetWKT(const CS_Unit* unit = nullptr) const override;
    int GetObjectType() const override { return TULM_LINEAR_UNIT; }
    double GetMetersPerUnit() const override { return m_MetersPerUnit; }
    void SetMetersPerUnit(double metersPerUnit) { m_MetersPerUnit = metersPerUnit; }
    // UNIT["name",metres per unit]; the empty text when it would not be shorter than limit.
    wchar_t* FormatWKT(wchar_t* buffer, int limit) const;

private:
    double m_MetersPerUnit = 0.0;
};

class TULM_API CTULMAngularUnit : public CTULMInfoBase<CS_AngularUnit> {
public:
    CTULMAngularUnit();
    CTULMAngularUnit(const CTULMAngularUnit& other);
    virtual ~CTULMAngularUnit();
    CTULMAngularUnit& operator=(const CTULMAngularUnit& other);
    unsigned char operator==(const CTULMAngularUnit& other) const;
    unsigned char operator!=(const CTULMAngularUnit& other) const;

    const wchar_t* GetWKT(const CS_Unit* unit = nullptr) const override;
    int GetObjectType() const override { return TULM_ANGULAR_UNIT; }
    double GetRadiansPerUnit() const override { return m_RadiansPerUnit; }
    void SetRadiansPerUnit(double radiansPerUnit) { m_RadiansPerUnit = radiansPerUnit; }
    // UNIT["name",radians per unit].
    wchar_t* FormatWKT(wchar_t* buffer, int limit) const;

private:
    double m_RadiansPerUnit = 0.0;
};

// Horizontal, vertical and local datums.
#pragma once

#include "coordinates/objects/conversion_info.h"
#include "coordinates/objects/info_base.h"

// Datum type codes as the objects store them.
enum TULMDatumType : int {
    TULM_DT_HORIZONTAL_CLASSIC = 1001, // also the default of a vertical datum
    TULM_DT_VERTICAL_ELLIPSOIDAL = 2002,
    TULM_DT_VERTICAL_GEOID = 2005,
    TULM_DT_LOCAL = 10000,
};

// Ellipsoid (not owned), TOWGS84 record and 3DIM record. Equal when the names are equal (up to a
// "~" suffix), the types are equal, both point to the same ellipsoid object and the TOWGS84
// records are equal; the 3DIM records are not compared. A datum whose name contains "3DIM" writes
// its 3DIM file names in a THREEDIM element.
class TULM_API CTULMHorizontalDatum : public CTULMInfoBase<CS_HorizontalDatum> {
public:
    CTULMHorizontalDatum();
    CTULMHorizontalDatum(const CTULMHorizontalDatum& other);
    virtual ~CTULMHorizontalDatum();
    // Leaves the target's own 3DIM record as it was.
    CTULMHorizontalDatum& operator=(const CTULMHorizontalDatum& other);
    unsigned char operator==(const CTULMHorizontalDatum& other) const;
    unsigned char operator!=(const CTULMHorizontalDatum& other) const;

    const wchar_t* GetWKT(const CS_Unit* unit = nullptr) const override;
    int GetObjectType() const override { return TULM_HORIZONTAL_DATUM; }
    int GetDatumType() const override { return m_DatumType; }
    void SetDatumType(int datumType) { m_DatumType = datumType; }
    const CS_Ellipsoid* GetEllipsoid() const override { return m_Ellipsoid; }
    void SetEllipsoid(const CS_Ellipsoid* ellipsoid) { m_Ellipsoid = ellipsoid; }
    const CS_WGS84ConversionInfo* GetWGS84Parameters() const override { return m_ToWGS84; }
    // The whole record, area of use included; a null pointer changes nothing.
    void SetWGS84Parameters(const CTULMWGS84ConversionInfo* parameters);
    const CS_3DIMInfo* Get3DIMParameters() const override { return m_3DIM; }
    // A null pointer changes nothing.
    void Set3DIMParameters(const CTULM3DIMInfo* parameters);
    void Set3DIMParameters(const CS_3DIMInfo* parameters);
    // DATUM["name",SPHEROID[...] ,TOWGS84[...]] (and THREEDIM[...] for a 3DIM datum).
    wchar_t* FormatWKT(wchar_t* buffer, int limit) const;

private:
    int m_DatumType = TULM_DT_HORIZONTAL_CLASSIC;
    const CS_Ellipsoid* m_Ellipsoid = nullptr;
    CTULMWGS84ConversionInfo m_ToWGS84;
    CTULM3DIMInfo m_3DIM;
};

// Equal when the types are equal and, unless this datum's type is 2002 (ellipsoidal heights), the
// names are equal.
class TULM_API CTULMVerticalDatum : public CTULMInfoBase<CS_VerticalDatum> {
public:
    CTULMVerticalDatum();
    CTULMVerticalDatum(const CTULMVerticalDatum& other);
    virtual ~CTULMVerticalDatum();
    CTULMVerticalDatum& operator=(const CTULMVerticalDatum& other);
    unsigned char operator==(const CTULMVerticalDatum& other) const;
    unsigned char operator!=(const CTULMVerticalDatum& other) const;

    const wchar_t* GetWKT(const CS_Unit* unit = nullptr) const override;
    int GetObjectType() const override { return TULM_VERTICAL_DATUM; }
    int GetDatumType() const override { return m_DatumType; }
    void SetDatumType(int datumType) { m_DatumType = datumType; }
    // VERT_DATUM["name",type].
    wchar_t* FormatWKT(wchar_t* buffer, int limit) const;

private:
    int m_DatumType = TULM_DT_HORIZONTAL_CLASSIC;
};

// Equal when the names and the types are equal.
class TULM_API CTULMLocalDatum : public CTULMInfoBase<CS_LocalDatum> {
public:
    CTULMLocalDatum();
    CTULMLocalDatum(const CTULMLocalDatum& other);
    virtual ~CTULMLocalDatum();
    CTULMLocalDatum& operator=(const CTULMLocalDatum& other);
    unsigned char operator==(const CTULMLocalDatum& other) const;
    unsigned char operator!=(const CTULMLocalDatum& other) const;

    const wchar_t* GetWKT(const CS_Unit* unit = nullptr) const override;
    int GetObjectType() const override { return TULM_LOCAL_DATUM; }
    int GetDatumType() const override { return m_DatumType; }
    void SetDatumType(int datumType) { m_DatumType = datumType; }
    // LOCAL_DATUM["name",type].
    wchar_t* FormatWKT(wchar_t* buffer, int limit) const;

private:
    int m_DatumType = TULM_DT_LOCAL;
};

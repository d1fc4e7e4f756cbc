// The interface tree of the coordinate-system object model, with the names of the OGC coordinate
// transformation services. Virtual operations are declared in the order the objects' tables keep
// them; each interface appends its own after those of its base.
//
// Objects come only from a CTULMCoordinateSystemFactory, refer to each other by plain const
// pointers and are freed only by that factory. The interfaces have no virtual destructor: nothing
// may delete an object through them (their destructors are protected).
#pragma once

#include "coordinates/objects/cs_records.h"
#include "coordinates/values/envelope.h"
#include "tulm_export.h"

class CS_Unit;

// Object type codes (GetObjectType); they also index the factory's per-kind lists.
enum TULMObjectType : int {
    TULM_COMPOUND_CS = 0,
    TULM_FITTED_HORIZONTAL_CS = 1,
    TULM_FITTED_VERTICAL_CS = 2,
    TULM_PROJECTED_CS = 3,
    TULM_GEOGRAPHIC_CS = 4,
    TULM_GEOCENTRIC_CS = 5,
    TULM_VERTICAL_CS = 6,
    TULM_LOCAL_CS = 7,
    TULM_PRIME_MERIDIAN = 8,
    TULM_ELLIPSOID = 9,
    TULM_PROJECTION = 10,
    TULM_HORIZONTAL_DATUM = 11,
    TULM_VERTICAL_DATUM = 12,
    TULM_LOCAL_DATUM = 13,
    TULM_LINEAR_UNIT = 14,
    TULM_ANGULAR_UNIT = 15,
    TULM_OBJECT_TYPE_COUNT = 16,
};

// System type codes (GetSystemType, GetSystemTypeEx). A local system is 1000 times its dimension.
enum TULMSystemType : int {
    TULM_ST_VERTICAL = 1000,
    TULM_ST_FITTED_VERTICAL = 1001,
    TULM_ST_GEOGRAPHIC = 2001,
    TULM_ST_PROJECTED = 2002,
    TULM_ST_FITTED_HORIZONTAL = 2003,
    TULM_ST_GEOCENTRIC = 3001,
    TULM_ST_COMPOUND = 3002,
};

// Height type codes (GetHeightType).
enum TULMHeightType : int {
    TULM_HT_NONE = 0,        // horizontal systems, local systems below three dimensions
    TULM_HT_ELLIPSOIDAL = 1, // vertical system over a datum of type 2002
    TULM_HT_OTHER = 2,       // vertical system over any other datum type
    TULM_HT_FITTED = 3,      // fitted vertical systems, three-dimensional local systems
};

// Projection kinds (CS_Projection::GetType), by class name compared without regard to case.
enum EProjectionType : int {
    EPT_UNKNOWN = 0, // any class name not listed below
    EPT_LAMBERT_CONFORMAL_CONIC_1SP = 3,
    EPT_LAMBERT_CONFORMAL_CONIC_2SP = 4,
    EPT_OBLIQUE_MERCATOR_83 = 5,
    EPT_OBLIQUE_STEREOGRAPHIC = 6,
    EPT_HOTINE_OBLIQUE_MERCATOR = 7,
    EPT_TRANSVERSE_MERCATOR = 8,
    EPT_STEREOGRAPHIC = 9,
    EPT_LAMBERT_CONFORMAL_CONIC_27 = 10,
    EPT_TRANSVERSE_MERCATOR_27 = 11,
    EPT_TRANSVERSE_MERCATOR_ALASKA_27 = 12,
    EPT_OBLIQUE_MERCATOR_27 = 13,
    EPT_GROUND_SYSTEM = 14,
    EPT_GROUND_SYSTEM_AZIMUTH = 15,
    EPT_TRANSVERSE_MERCATOR_OSTN02 = 16,
    EPT_OBLIQUE_STEREOGRAPHIC_RD2000 = 17,
    EPT_OBLIQUE_STEREOGRAPHIC_RD2004 = 18,
    EPT_OBLIQUE_MERCATOR = 19,
    EPT_LAMBERT_CONFORMAL_CONIC_2SP_BELGIUM = 20,
    EPT_CASSINI_SOLDNER = 21,
    EPT_TRANSVERSE_MERCATOR_34 = 22,
    EPT_OBLIQUE_MERCATOR_HD72 = 23,
    EPT_KROVAK = 24,
    EPT_TRANSVERSE_MERCATOR_GGRS87 = 25,
    EPT_OBLIQUE_STEREOGRAPHIC_SP1930 = 26,
    EPT_OBLIQUE_STEREOGRAPHIC_SP1970 = 27,
};

// Common base: names, WKT, the object type and a reference count that never frees anything.
class TULM_API CS_Info {
public:
    virtual const wchar_t* GetName() const = 0;
    virtual const wchar_t* GetAuthority() const = 0;
    virtual const wchar_t* GetAuthorityCode() const = 0;
    virtual const wchar_t* GetAlias() const = 0;        // always null
    virtual const wchar_t* GetAbbreviation() const = 0; // always null
    virtual const wchar_t* GetRemarks() const = 0;      // always null
    // The object's WKT in the class-wide buffer, valid until the next GetWKT or FormatWKT on any
    // object of the same class. The unit is used by the prime meridian only.
    virtual const wchar_t* GetWKT(const CS_Unit* unit = nullptr) const = 0;
    virtual const wchar_t* GetXML() const = 0; // always null
    virtual int GetObjectType() const = 0;     // TULMObjectType
    // AddRef and Release return the count as it was before the call; nothing is ever freed.
    virtual int AddRef() const;
    virtual int AddRef();
    virtual int Release() const;
    virtual int Release();
    virtual int GetRefCount() const;
    // Keeps the first 254 characters.
    virtual void SetName(const wchar_t* name) = 0;

protected:
    CS_Info() = default;
    CS_Info(const CS_Info&) = default;
    CS_Info& operator=(const CS_Info&) = default;
    ~CS_Info() = default;

    int m_RefCount = 0;
};

class TULM_API CS_Unit : public CS_Info {
public:
    // Metres per unit for a linear unit, radians per unit for an angular one.
    virtual double GetIUnitsPerUnit() const = 0;

protected:
    ~CS_Unit() = default;
};

class TULM_API CS_LinearUnit : public CS_Unit {
public:
    double GetIUnitsPerUnit() const override;
    virtual double GetMetersPerUnit() const = 0;

protected:
    ~CS_LinearUnit() = default;
};

class TULM_API CS_AngularUnit : public CS_Unit {
public:
    double GetIUnitsPerUnit() const override;
    virtual double GetRadiansPerUnit() const = 0;

protected:
    ~CS_AngularUnit() = default;
};

class TULM_API CS_Ellipsoid : public CS_Info {
public:
    virtual double GetSemiMajorAxis() const = 0; // metres
    virtual double GetInverseFlattening() const = 0;

protected:
    ~CS_Ellipsoid() = default;
};

class TULM_API CS_PrimeMeridian : public CS_Info {
public:
    virtual double GetLongitude() const = 0; // radians east of Greenwich

protected:
    ~CS_PrimeMeridian() = default;
};

class TULM_API CS_Datum : public CS_Info {
public:
    virtual int GetDatumType() const = 0;

protected:
    ~CS_Datum() = default;
};

class TULM_API CS_HorizontalDatum : public CS_Datum {
public:
    virtual const CS_Ellipsoid* GetEllipsoid() const = 0;
    // The datum's own records, never null.
    virtual const CS_WGS84ConversionInfo* GetWGS84Parameters() const = 0;
    virtual const CS_3DIMInfo* Get3DIMParameters() const = 0;

protected:
    ~CS_HorizontalDatum() = default;
};

class TULM_API CS_VerticalDatum : public CS_Datum {
protected:
    ~CS_VerticalDatum() = default;
};

class TULM_API CS_LocalDatum : public CS_Datum {
protected:
    ~CS_LocalDatum() = default;
};

class TULM_API CS_Projection : public CS_Info {
public:
    virtual const wchar_t* GetClassNameW() const = 0;
    virtual int GetNumParameters() const = 0;
    // The first parameter in use whose name matches without regard to case; null when none.
    virtual const CS_ProjectionParameter* GetParameter(const wchar_t* name) const = 0;
    // Slot 0 to 10, in use or not; null outside that range.
    virtual const CS_ProjectionParameter* GetParameter(int index) const = 0;
    // In projection-file mode some class names are normalised (see CTULMProjection).
    virtual void SetClassName(const wchar_t* className) = 0;
    virtual EProjectionType GetType() const = 0;

protected:
    ~CS_Projection() = default;
};

class TULM_API CS_CoordinateSystem : public CS_Info {
public:
    virtual int GetDimension() const = 0;
    virtual const PT_Envelope* GetDefaultEnvelope() const = 0;
    // Null outside the system's axes.
    virtual const CS_AxisInfo* GetAxis(int index) const = 0;
    virtual const CS_Unit* GetUnits(int index) const = 0;
    virtual int GetSystemType() const = 0; // TULMSystemType, or 1000 x dimension for a local system
    virtual int GetHeightType() const = 0; // TULMHeightType
    // Radians; 0 unless the system turns its grid (ground systems, fitted horizontal systems).
    virtual double GetAzimuth() const;
    // GetSystemType, except for the compound system (its head's type plus 1002).
    virtual int GetSystemTypeEx() const;

    // These accept a null system and then return 0. They are static so that a null pointer is
    // never used as an object.
    static int GetSafeSystemType(const CS_CoordinateSystem* system);
    static int GetSafeHeightType(const CS_CoordinateSystem* system);
    static int GetSafeSystemTypeEx(const CS_CoordinateSystem* system);

protected:
    ~CS_CoordinateSystem() = default;
};

class TULM_API CS_HorizontalCoordinateSystem : public CS_CoordinateSystem {
public:
    virtual const CS_HorizontalDatum* GetHorizontalDatum() const = 0;

protected:
    ~CS_HorizontalCoordinateSystem() = default;
};

class TULM_API CS_GeographicCoordinateSystem : public CS_HorizontalCoordinateSystem {
public:
    virtual const CS_AngularUnit* GetAngularUnit() const = 0;
    virtual const CS_PrimeMeridian* GetPrimeMeridian() const = 0;
    virtual int GetNumConversionToWGS84() const = 0; // always 1
    // Any index gives the datum's TOWGS84 record.
    virtual const CS_WGS84ConversionInfo* GetWGS84ConversionInfo(int index) const = 0;

protected:
    ~CS_GeographicCoordinateSystem() = default;
};

class TULM_API CS_ProjectedCoordinateSystem : public CS_HorizontalCoordinateSystem {
public:
    virtual const CS_GeographicCoordinateSystem* GetGeographicCoordinateSystem() const = 0;
    virtual const CS_Projection* GetProjection() const = 0;
    virtual const CS_LinearUnit* GetLinearUnit() const = 0;

protected:
    ~CS_ProjectedCoordinateSystem() = default;
};

class TULM_API CS_GeocentricCoordinateSystem : public CS_CoordinateSystem {
public:
    virtual const CS_HorizontalDatum* GetHorizontalDatum() const = 0;
    virtual const CS_LinearUnit* GetLinearUnit() const = 0;
    virtual const CS_PrimeMeridian* GetPrimeMeridian() const = 0;

protected:
    ~CS_GeocentricCoordinateSystem() = default;
};

class TULM_API CS_VerticalCoordinateSystem : public CS_CoordinateSystem {
public:
    virtual const CS_VerticalDatum* GetVerticalDatum() const = 0;
    virtual const CS_LinearUnit* GetVerticalUnit() const = 0;

protected:
    ~CS_VerticalCoordinateSystem() = default;
};

class TULM_API CS_FittedCoordinateSystem : public CS_CoordinateSystem {
public:
    virtual const CS_CoordinateSystem* GetBaseCoordinateSystem() const = 0;
    virtual const wchar_t* GetToBase() const = 0; // always null

protected:
    ~CS_FittedCoordinateSystem() = default;
};

class TULM_API CS_CompoundCoordinateSystem : public CS_CoordinateSystem {
public:
    virtual const CS_CoordinateSystem* GetHeadCS() const = 0; // the horizontal part
    virtual const CS_CoordinateSystem* GetTailCS() const = 0; // the vertical part

protected:
    ~CS_CompoundCoordinateSystem() = default;
};

class TULM_API CS_LocalCoordinateSystem : public CS_CoordinateSystem {
public:
    virtual const CS_LocalDatum* GetLocalDatum() const = 0;

protected:
    ~CS_LocalCoordinateSystem() = default;
};

// The OGC creation interface; CTULMCoordinateSystemFactory implements it. Each Create operation
// returns the object, an equal one the factory already held, or null when it cannot be allocated.
class TULM_API CS_CoordinateSystemFactory {
public:
    virtual const CS_CoordinateSystem* CreateFromXML(const wchar_t* xml) = 0; // always null
    virtual const CS_CoordinateSystem* CreateFromWKT(const wchar_t* wkt) = 0;
    virtual const CS_CompoundCoordinateSystem* CreateCompoundCoordinateSystem(const wchar_t* name,
                                                                              const CS_CoordinateSystem* head,
                                                                              const CS_CoordinateSystem* tail) = 0;
    virtual const CS_FittedCoordinateSystem* CreateFittedCoordinateSystem(const wchar_t* name,
                                                                          const CS_CoordinateSystem* base,
                                                                          const wchar_t* toBase,
                                                                          const CBASEAxisSequence& axes) = 0;
    virtual const CS_LocalCoordinateSystem* CreateLocalCoordinateSystem(const wchar_t* name, const CS_LocalDatum* datum,
                                                                        const CS_LinearUnit* unit,
                                                                        const CBASEAxisSequence& axes) = 0;
    virtual const CS_Ellipsoid* CreateEllipsoid(const wchar_t* name, double semiMajorAxis, double semiMinorAxis,
                                                const CS_LinearUnit* unit) = 0;
    virtual const CS_Ellipsoid* CreateFlattenedSphere(const wchar_t* name, double semiMajorAxis,
                                                      double inverseFlattening, const CS_LinearUnit* unit) = 0;
    virtual const CS_ProjectedCoordinateSystem*
    CreateProjectedCoordinateSystem(const wchar_t* name, const CS_GeographicCoordinateSystem* geographic,
                                    const CS_Projection* projection, const CS_LinearUnit* unit,
                                    const CS_AxisInfo& axis0, const CS_AxisInfo& axis1) = 0;
    virtual const CS_Projection* CreateProjection(const wchar_t* name, const wchar_t* className,
                                                  const CBASEParameterSequence& parameters) = 0;
    virtual const CS_HorizontalDatum* CreateHorizontalDatum(const wchar_t* name, int datumType,
                                                            const CS_Ellipsoid* ellipsoid,
                                                            const CS_WGS84ConversionInfo& toWGS84,
                                                            const CS_3DIMInfo& threeDim) = 0;
    virtual const CS_PrimeMeridian* CreatePrimeMeridian(const wchar_t* name, const CS_AngularUnit* unit,
                                                        double longitude) = 0;
    virtual const CS_GeographicCoordinateSystem*
    CreateGeographicCoordinateSystem(const wchar_t* name, const CS_AngularUnit* unit, const CS_HorizontalDatum* datum,
                                     const CS_PrimeMeridian* primeMeridian, const CS_AxisInfo& axis0,
                                     const CS_AxisInfo& axis1) = 0;
    virtual const CS_LocalDatum* CreateLocalDatum(const wchar_t* name, int datumType) = 0;
    virtual const CS_VerticalDatum* CreateVerticalDatum(const wchar_t* name, int datumType) = 0;
    virtual const CS_VerticalCoordinateSystem* CreateVerticalCoordinateSystem(const wchar_t* name,
                                                                              const CS_VerticalDatum* datum,
                                                                              const CS_LinearUnit* unit,
                                                                              const CS_AxisInfo& axis) = 0;

protected:
    CS_CoordinateSystemFactory() = default;
    ~CS_CoordinateSystemFactory() = default;
};

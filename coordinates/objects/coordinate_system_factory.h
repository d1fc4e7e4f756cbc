// The coordinate-system factory: the only way objects come into being. It owns every object it
// creates until DeleteItem, RemoveAll or its own destruction; hands back an existing equal object
// instead of a second copy; makes names unique within each kind with a "~n" suffix; and reads WKT.
#pragma once

#include <cstddef>
#include <vector>

#include "coordinates/objects/cs_interfaces.h"
#include "tulm_export.h"

class CTULMWktReader;

// A growable list of objects of one kind. It never frees the objects it lists.
class TULM_API CTULMInfoArray {
public:
    CTULMInfoArray();
    CTULMInfoArray(const CTULMInfoArray&) = delete;
    CTULMInfoArray& operator=(const CTULMInfoArray&) = delete;
    virtual ~CTULMInfoArray();

    int GetSize() const { return static_cast<int>(m_Items.size()); }
    // Entry i, not validated: callers keep i below GetSize().
    CS_Info* GetAt(int i) const { return m_Items[static_cast<std::size_t>(i)]; }
    // Appends and returns the new entry's index.
    int Add(CS_Info* object);
    void RemoveAt(int i);
    void RemoveAll() { m_Items.clear(); }

    // The first object whose name equals the argument without regard to case; null for an empty
    // name or when none.
    CS_Info* Find(const wchar_t* name) const;
    // A name no listed object bears: the name itself when free, else its part before the first
    // "~" followed by "~1", "~2", ... The result lives in one buffer shared by the whole library,
    // valid until the next call (see tulm_library.h on threads); callers copy it at once.
    const wchar_t* GetUniqueName(const wchar_t* name) const;

private:
    std::vector<CS_Info*> m_Items;
};

class TULM_API CTULMCoordinateSystemFactory : public CS_CoordinateSystemFactory {
public:
    CTULMCoordinateSystemFactory();
    CTULMCoordinateSystemFactory(const CTULMCoordinateSystemFactory&) = delete;
    CTULMCoordinateSystemFactory& operator=(const CTULMCoordinateSystemFactory&) = delete;

    // Always null: the XML form is not supported.
    const CS_CoordinateSystem* CreateFromXML(const wchar_t* xml) override;
    // The system the text describes, or null (null text, syntax error, or an outermost element that
    // comes out null). Objects the parse built stay in this factory even when it fails.
    const CS_CoordinateSystem* CreateFromWKT(const wchar_t* wkt) override;
    const CS_CompoundCoordinateSystem* CreateCompoundCoordinateSystem(const wchar_t* name,
                                                                      const CS_CoordinateSystem* head,
                                                                      const CS_CoordinateSystem* tail) override;
    // A fitted vertical system (object type 2) over the base with the axes given; toBase is unused.
    const CS_FittedCoordinateSystem* CreateFittedCoordinateSystem(const wchar_t* name, const CS_CoordinateSystem* base,
                                                                  const wchar_t* toBase,
                                                                  const CBASEAxisSequence& axes) override;
    // Dimension = the number of axes given (at most 3).
    const CS_LocalCoordinateSystem* CreateLocalCoordinateSystem(const wchar_t* name, const CS_LocalDatum* datum,
                                                                const CS_LinearUnit* unit,
                                                                const CBASEAxisSequence& axes) override;
    // With a unit both axes are first converted to metres; stores a / (a - b) as inverse flattening.
    const CS_Ellipsoid* CreateEllipsoid(const wchar_t* name, double semiMajorAxis, double semiMinorAxis,
                                        const CS_LinearUnit* unit) override;
    // With a unit the semi-major axis is first converted to metres.
    const CS_Ellipsoid* CreateFlattenedSphere(const wchar_t* name, double semiMajorAxis, double inverseFlattening,
                                              const CS_LinearUnit* unit) override;
    // An equal system already held is returned and takes the requested name. In projection-file
    // mode an equal projection already held replaces the given one, and the first unit setting
    // rescales false easting and northing.
    const CS_ProjectedCoordinateSystem*
    CreateProjectedCoordinateSystem(const wchar_t* name, const CS_GeographicCoordinateSystem* geographic,
                                    const CS_Projection* projection, const CS_LinearUnit* unit,
                                    const CS_AxisInfo& axis0, const CS_AxisInfo& axis1) override;
    // Parameters first, then the class name through the projection's setter; a Transverse_Mercator_34
    // without negative_easting gets negative_easting = 0 appended (when there is room).
    const CS_Projection* CreateProjection(const wchar_t* name, const wchar_t* className,
                                          const CBASEParameterSequence& parameters) override;
    // In projection-file mode an all-zero TOWGS84 record is filled in from the datum name.
    const CS_HorizontalDatum* CreateHorizontalDatum(const wchar_t* name, int datumType, const CS_Ellipsoid* ellipsoid,
                                                    const CS_WGS84ConversionInfo& toWGS84,
                                                    const CS_3DIMInfo& threeDim) override;
    // With a unit the longitude is first converted to radians.
    const CS_PrimeMeridian* CreatePrimeMeridian(const wchar_t* name, const CS_AngularUnit* unit,
                                                double longitude) override;
    const CS_GeographicCoordinateSystem*
    CreateGeographicCoordinateSystem(const wchar_t* name, const CS_AngularUnit* unit, const CS_HorizontalDatum* datum,
                                     const CS_PrimeMeridian* primeMeridian, const CS_AxisInfo& axis0,
                                     const CS_AxisInfo& axis1) override;
    const CS_LocalDatum* CreateLocalDatum(const wchar_t* name, int datumType) override;
    const CS_VerticalDatum* CreateVerticalDatum(const wchar_t* name, int datumType) override;
    const CS_VerticalCoordinateSystem* CreateVerticalCoordinateSystem(const wchar_t* name,
                                                                      const CS_VerticalDatum* datum,
                                                                      const CS_LinearUnit* unit,
                                                                      const CS_AxisInfo& axis) override;

    // Frees every object it holds, then the reader and the lists.
    virtual ~CTULMCoordinateSystemFactory();

    // Local_Grid values; Beta in radians.
    virtual const CS_FittedCoordinateSystem* CreateFittedHorizontalCoordinateSystem(const wchar_t* name,
                                                                                    const CS_CoordinateSystem* base,
                                                                                    double E0, double N0, double K,
                                                                                    double DE, double DN, double Beta);
    // Linear_Correction values; L0 and G0 in radians.
    virtual const CS_FittedCoordinateSystem* CreateFittedVerticalCoordinateSystem(const wchar_t* name,
                                                                                  const CS_CoordinateSystem* base,
                                                                                  double dH, double Gl, double Gg,
                                                                                  double L0, double G0);
    // While in projection-file mode an angular unit named exactly "Degree" is named "Degrees".
    virtual const CS_LinearUnit* CreateLinearUnit(const wchar_t* name, double metersPerUnit);
    virtual const CS_AngularUnit* CreateAngularUnit(const wchar_t* name, double radiansPerUnit);
    // Takes ownership and appends to the kind's list (names made unique, projections excepted);
    // the index in the list, or -1 for a null object or a type outside 0 to 15.
    virtual int AddItem(int objectType, CS_Info* object);
    // GetUniqueName of the kind's list (shared buffer, copy at once); the name itself for a type
    // outside 0 to 15.
    virtual const wchar_t* GetUniqueName(int objectType, const wchar_t* name);

    const CS_GeocentricCoordinateSystem*
    CreateGeocentricCoordinateSystem(const wchar_t* name, const CS_LinearUnit* unit, const CS_HorizontalDatum* datum,
                                     const CS_PrimeMeridian* primeMeridian, const CS_AxisInfo& axis0,
                                     const CS_AxisInfo& axis1, const CS_AxisInfo& axis2);
    // The list of one kind; an empty list for a type outside 0 to 15.
    const CTULMInfoArray& GetProductLine(int objectType) const;
    // Frees the object when it is in its own kind's list (searched from the end); else nothing.
    void DeleteItem(const CS_Info* object);
    // Frees every object of every kind and empties all lists.
    void RemoveAll();
    // The first held projection that is another object than the argument and equal to it; null
    // when none.
    const CS_Projection* FindEqualProjection(const CS_Projection* projection) const;

private:
    template <class T> const T* Register(T* object);
    // A new object of the class, named and filled by fill, then registered; null when memory runs out.
    template <class T, class Fill> const T* Build(const wchar_t* name, Fill fill);

    CTULMInfoArray m_Lists[TULM_OBJECT_TYPE_COUNT];
    CTULMWktReader* m_Reader;
};

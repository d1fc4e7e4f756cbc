// The transformation runtime: started on one coordinate-system object, it converts single
// positions between WGS 84 (geographic or geocentric, in the WGS 84 realisation set library-wide)
// and that system through the datum shift, the map projection, a fitted local grid and the
// vertical model (ellipsoidal heights, a ".geo" geoid grid, the coarse world geoid, the Romanian
// geoid, and a fitted linear correction).
//
// Naming: LGWGS84 is WGS 84 geographic (latitude, longitude, ellipsoidal height), WGS84 alone is
// WGS 84 geocentric; From goes from WGS 84 into the system, Into the other way; IUnit means
// radians and metres on both sides, without it the system's own axis units on its side. Every
// conversion returns 1 on success and 0 on failure, and 0 at once when the runtime is not started.
// A grid that is missing or does not cover a point is no failure: the conversion falls back and
// says so in intermediate results 21, 22 and 23.
//
// The coordinate-system objects belong to their factory and must outlive the started runtime.
// Each call holds the library lock, so runtimes may be used from several threads; one runtime
// object is used by one thread at a time.
#pragma once

#include "coordinates/transform/engine/geo_pos.h"
#include "coordinates/transform/engine/geoid_grid.h"
#include "krav_export.h"

class CS_CoordinateSystem;
class CS_Unit;
class CKRAVProjection;

class KRAV_API CKRAVCoordinateSystem {
public:
    CKRAVCoordinateSystem();
    // A copy would share the owned projection object with this one; refused.
    CKRAVCoordinateSystem(const CKRAVCoordinateSystem&) = delete;
    CKRAVCoordinateSystem& operator=(const CKRAVCoordinateSystem&) = delete;
    virtual ~CKRAVCoordinateSystem();

    // Prepares the conversions for a system (stopping a started one first); 1 on success. Returns
    // 0 with the projection kept when only the ".geo" geoid file did not open.
    int StartTransfo(const CS_CoordinateSystem* system);
    void StopTransfo();

    const CS_CoordinateSystem* GetSystem() const { return m_system; }
    const CS_CoordinateSystem* GetHorizontalSystem() const { return m_horizontal; }
    const CS_CoordinateSystem* GetVerticalSystem() const { return m_vertical; }

    // 1 when the horizontal system is a fitted local grid over a projected system.
    int GotGrid() const;
    // Projected easting/northing to local-grid coordinates and back (x and y only).
    int ENToGrid(CKRAVGeoPos& grid, CKRAVGeoPos& local);
    int GridToEN(CKRAVGeoPos& local, CKRAVGeoPos& grid);
    // The height correction of a fitted vertical system at (latitude, longitude) in radians; 0 otherwise.
    double LocalCorrection(double latitude, double longitude);
    // Geoid height (m) from the ".geo" grid; the coarse model with coarse = 1 where the grid has none.
    double MSL_USER(double latitude, double longitude, int& coarse);
    // Geoid height (m) of the coarse world model.
    double MSL_STANAG(double latitude, double longitude);
    // 1 when the datum uses a NADCON, GR3DF97A or HPGN grid.
    int UseDatumGridFile() const;
    double ConvertIUnitToLocal(double value, int axis);
    double ConvertLocalToIUnit(double value, int axis);

    int TransFromLGWGS84IUnit(CKRAVGeoPos& wgs, CKRAVGeoPosTrans& out);
    int TransIntoLGWGS84IUnit(CKRAVGeoPos& in, CKRAVGeoPos& wgs);
    int TransIntoLGWGS84IUnit(CKRAVGeoPos& in, CKRAVGeoPosTrans& wgs);
    int TransFromWGS84IUnit(CKRAVGeoPos& xyz, CKRAVGeoPosTrans& out);
    int TransIntoWGS84IUnit(CKRAVGeoPos& in, CKRAVGeoPos& xyz);
    int TransIntoWGS84IUnit(CKRAVGeoPos& in, CKRAVGeoPosTrans& xyz);

    // As the IUnit forms with the system's own units on its side. The Into forms convert the
    // caller's input record into internal units in place.
    int TransFromLGWGS84(CKRAVGeoPos& wgs, CKRAVGeoPosTrans& out);
    int TransIntoLGWGS84(CKRAVGeoPos& in, CKRAVGeoPos& wgs);
    int TransIntoLGWGS84(CKRAVGeoPos& in, CKRAVGeoPosTrans& wgs);
    int TransFromWGS84(CKRAVGeoPos& xyz, CKRAVGeoPosTrans& out);
    int TransIntoWGS84(CKRAVGeoPos& in, CKRAVGeoPos& xyz);
    int TransIntoWGS84(CKRAVGeoPos& in, CKRAVGeoPosTrans& xyz);

    CKRAVProjection* GetProjection() const { return m_projection; }

private:
    // The vertical model of the vertical part, read from the objects at each call.
    enum VerticalModel { V_NONE, V_ELLIPSOIDAL, V_WGS84, V_COARSE, V_ROMANIAN, V_GRID, V_UNSUPPORTED };
    VerticalModel GetVerticalModel(bool& fitted) const;
    int Start(const CS_CoordinateSystem* system);
    // The conversions proper; the caller holds the library lock where the system needs it.
    int FromLGWGS84Held(CKRAVGeoPos& wgs, CKRAVGeoPosTrans& out);
    int IntoLGWGS84Held(CKRAVGeoPos& in, CKRAVGeoPos& wgs);
    int IntoLGWGS84Held(CKRAVGeoPos& in, CKRAVGeoPosTrans& wgs);
    int FromWGS84Held(CKRAVGeoPos& xyz, CKRAVGeoPosTrans& out);
    int IntoWGS84Held(CKRAVGeoPos& in, CKRAVGeoPos& xyz);
    int IntoWGS84Held(CKRAVGeoPos& in, CKRAVGeoPosTrans& xyz);
    // The unit of an axis of the started system, or null where values pass unchanged.
    const CS_Unit* AxisUnit(int axis) const;
    int XAxis() const;
    int YAxis() const;
    // Internal units per unit of the x, y and z values of the started system (1 where values pass).
    struct AxisFactors {
        double x = 1.0, y = 1.0, z = 1.0;
    };
    AxisFactors ReadAxisFactors() const;
    // Reads the factor of one axis's unit (1 without a unit); the unit's class is told at start.
    struct FactorReader {
        enum Kind { kNone, kLinear, kAngular, kOther };
        const CS_Unit* unit = nullptr;
        Kind kind = kNone;
        static FactorReader Of(const CS_Unit* unit);
        double Read() const;
    };
    struct FactorReaders {
        FactorReader x, y, z;
    };
    // The position and results 11 to 17 into the system's units, and a position into internal units.
    void ToLocal(CKRAVGeoPosTrans& record, const AxisFactors& factors);
    void ResultsToLocal(CKRAVGeoPosTrans& record, const AxisFactors& factors);
    void ToIUnit(CKRAVGeoPos& position, const AxisFactors& factors);
    int OpenGeoidFile(const wchar_t* datumName);

    const CS_CoordinateSystem* m_system;
    const CS_CoordinateSystem* m_horizontal;
    const CS_CoordinateSystem* m_vertical;
    CKRAVProjection* m_projection;
    CKRAVGeoidGrid m_geoid;
    int m_geoidLoaded;
    // Read from the system by StartTransfo.
    int m_systemType;
    int m_dimension;
    const CS_Unit* m_units[3];
    int m_horizontalType;
    FactorReaders m_factorReaders;
    // Set by StartTransfo when conversions touch nothing library-wide: they then run without the
    // library lock, so converters on several threads do not wait for one another.
    bool m_lockFree;
};
